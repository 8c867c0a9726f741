#include "recorder.h"

#include <cerrno>
#include <cstring>

#include "platform.h"

Recorder::~Recorder()
{
    if (file_) {
        flush();
        std::fclose(file_);
    }
}

bool Recorder::open(const std::string &path, std::string &problem)
{
    file_ = open_file(path, "wb");
    if (!file_) {
        problem = "cannot write " + path_for_display(path) + ": " + std::strerror(errno);
        return false;
    }
    folder_ = folder_of(path);
    return true;
}

std::string Recorder::path_word(const std::string &absolute) const
{
    return path_from(folder_, absolute);
}

void Recorder::write(const std::string &line)
{
    std::fprintf(file_, "%s\n", line.c_str());
}

void Recorder::head(const std::string &line)
{
    write(line);
    std::fflush(file_);
}

void Recorder::begin(const std::string &line)
{
    running_.push_back(lines_.size());
    lines_.push_back(line);
}

// An answer must stand before the command that asked for it. With lines_ {"run"} and running_ {0},
// a first answer gives {answer, "run"} and running_ {1}; a second goes in at 1, after the first,
// so their order holds.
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
        // Inner commands have higher indexes, so working from the back erases only lines from the
        // refused command onwards and leaves outer indexes valid.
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
    std::fflush(file_);
}
