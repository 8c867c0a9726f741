// Where the session's command lines come from. The executor only pulls lines,
// so a script file, standard input or a person at a terminal can feed it.
#ifndef SIMHOST_LINE_SOURCE_H
#define SIMHOST_LINE_SOURCE_H

#include <cstdio>
#include <string>

struct ScriptLine {
    std::string file; // UTF-8, as errors name it
    int number = 0;
    std::string text; // without its line end
};

class LineSource {
public:
    virtual ~LineSource() = default;
    // False at the end of the input.
    virtual bool next(ScriptLine &line) = 0;
    // Relative paths in the lines are taken from this folder (UTF-8, absolute).
    virtual const std::string &folder() const = 0;
    // After next() said false: why the input ended early (a read failed, a
    // line too long), or empty at a true end.
    virtual std::string problem() const { return std::string(); }
};

// The longest script line read; past it the script is refused rather than
// held in memory (standard input may be an endless stream of bytes).
enum { SCRIPT_LINE_MAX = 1 << 20 };

// Lines of a script file or of standard input.
class StreamLineSource : public LineSource {
public:
    // Takes the stream over when owned is set.
    StreamLineSource(std::FILE *stream, bool owned, std::string label, std::string folder);
    ~StreamLineSource() override;
    StreamLineSource(const StreamLineSource &) = delete;
    StreamLineSource &operator=(const StreamLineSource &) = delete;

    bool next(ScriptLine &line) override;
    const std::string &folder() const override { return folder_; }
    void set_folder(const std::string &folder) { folder_ = folder; }
    std::string problem() const override { return problem_; }

private:
    std::FILE *stream_;
    bool owned_;
    std::string label_, folder_, problem_;
    int number_ = 0;
};

#endif
