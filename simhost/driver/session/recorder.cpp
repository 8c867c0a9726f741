#include "recorder.h"

#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "text/wide.h"

Recorder::~Recorder()
{
    std::string ignored;
    close(ignored);
}

bool Recorder::open(const std::string &path, std::string &problem)
{
    file_ = simtext::open_file(path, "wb");
    if (!file_) {
        problem = "cannot write " + path_for_display(path) + ": " + std::strerror(errno);
        return false;
    }
    folder_ = folder_of(path);
    path_ = path;
    return true;
}

std::string Recorder::path_word(const std::string &absolute) const
{
    return path_from(folder_, absolute);
}

void Recorder::failed(int error)
{
    if (why_.empty()) {
        why_ = std::strerror(error);
        // Said at once, so the person knows before going on for an hour.
        std::fflush(nullptr);
        std::fprintf(stderr, "simhost: --record %s: cannot write the recording (%s); what follows is not kept\n",
                     path_for_display(path_).c_str(), why_.c_str());
    }
    lost_ += unflushed_;
    unflushed_ = 0;
}

void Recorder::write(const std::string &line)
{
    if (!why_.empty()) {
        ++lost_;
        return;
    }
    ++unflushed_;
    if (std::fprintf(file_, "%s\n", line.c_str()) < 0)
        failed(errno);
}

void Recorder::head(const std::string &line)
{
    write(line);
    if (why_.empty() && std::fflush(file_) != 0)
        failed(errno);
    written_ += unflushed_;
    unflushed_ = 0;
}

void Recorder::begin(const std::string &line)
{
    running_.push_back(lines_.size());
    lines_.push_back(line);
}

void Recorder::answer(const std::string &line)
{
    if (running_.empty()) {
        lines_.push_back(line);
        return;
    }
    // The running line moves down by one; lines around it stay where they are.
    lines_.insert(lines_.begin() + long(running_.back()), line);
    ++running_.back();
}

void Recorder::end()
{
    if (!running_.empty())
        running_.pop_back();
    if (running_.empty())
        flush();
}

void Recorder::refuse_to(size_t depth)
{
    while (running_.size() > depth) {
        lines_.erase(lines_.begin() + long(running_.back()), lines_.end());
        running_.pop_back();
    }
    if (running_.empty())
        flush();
}

void Recorder::flush()
{
    if (!file_)
        return;
    for (const std::string &line : lines_)
        write(line);
    lines_.clear();
    for (size_t &at : running_)
        at = 0;
    if (why_.empty() && std::fflush(file_) != 0)
        failed(errno);
    written_ += unflushed_;
    unflushed_ = 0;
}

bool Recorder::close(std::string &problem)
{
    if (!file_)
        return true;
    flush();
    if (std::fclose(file_) != 0 && why_.empty()) {
        // The stream's last bytes went with the close.
        int error = errno;
        unflushed_ = 0;
        why_ = std::strerror(error);
        lost_ = lost_ ? lost_ : 1;
    }
    file_ = nullptr;
    if (why_.empty())
        return true;
    problem = "--record " + path_for_display(path_) + ": the recording is incomplete (" + why_ + "): " +
              std::to_string(lost_) + (lost_ == 1 ? " line was" : " lines were") + " lost, " +
              std::to_string(written_) + " kept; it does not replay the session";
    return false;
}

int end_recording(Recorder *recorder, int status)
{
    std::string lost;
    if (!recorder || recorder->close(lost))
        return status;
    std::fflush(nullptr);
    put_text(stderr, "simhost: " + lost + "\n");
    return 2;
}
