// Writes an interactive session as a session script that replays it: each
// line the person ran, and before each action the answers it was given
// (answer / filebox lines, as a script queues them). Lines run inside other
// lines (the actions while `run` has the dialog open), so a line's answers
// are placed before it and the script is written out whenever no line runs.
#ifndef SIMHOST_RECORDER_H
#define SIMHOST_RECORDER_H

#include <cstdio>
#include <string>
#include <vector>

class Recorder {
public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    // path: UTF-8, absolute. False with the reason when it cannot be written.
    bool open(const std::string &path, std::string &problem);
    // A path (UTF-8, absolute) as the script names it: from the script's
    // folder when it lies below it.
    std::string path_word(const std::string &absolute) const;

    // A line written at once, for the script's head.
    void head(const std::string &line);
    // A line starts running.
    void begin(const std::string &line);
    // An answer given to the innermost running line.
    void answer(const std::string &line);
    // The innermost running line finished.
    void end();
    // How many lines are running; refuse_to drops the lines begun since.
    size_t depth() const { return running_.size(); }
    void refuse_to(size_t depth);
    // Writes everything recorded, running or not (the session stops).
    void flush();
    // Writes the rest and closes the file; false with what was lost when a
    // write or the close failed (a full disk), so the session can say so.
    bool close(std::string &problem);

private:
    void write(const std::string &line);
    void failed(int error);

    std::FILE *file_ = nullptr;
    std::string folder_, path_;
    // Every write is checked: lines taken by the stream are only safe once
    // a flush succeeded.
    int written_ = 0;   // lines known to be in the file
    int unflushed_ = 0; // lines in the stream's buffer
    int lost_ = 0;
    std::string why_; // the first failure
    std::vector<std::string> lines_;  // not yet written
    std::vector<size_t> running_;     // where each running line sits in lines_
};

// Every session's end: closes the recording (none when recorder is null).
// A recording that lost lines is said on standard error and makes the exit
// status 2.
int end_recording(Recorder *recorder, int status);

#endif
