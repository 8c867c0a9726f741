#include "serve_session.h"

#include <csignal>
#include <memory>
#include <thread>

#include <pthread.h>

#include "session/session.h"
#include "browser_front.h"
#include "server.h"

namespace {

struct Serving {
    serve::FileFolder files;
    std::unique_ptr<serve::BrowserFront> front;
    std::unique_ptr<serve::Server> server;
};
Serving *serving = nullptr;

// SIGINT and SIGTERM are taken by a thread of their own, which ends the
// session the way the page's Quit does. Watched from before the address is
// printed: whoever has read it may end the session at once, while the part
// is still loading, and is owed the closing line. A signal that comes before
// the session runs ends it as soon as it does.
void watch_signals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals] {
        int got = 0;
        if (sigwait(&signals, &got) == 0 && serving)
            serving->front->interrupt();
    }).detach();
}

} // namespace

bool serve_bind(const ServeOptions &options, std::FILE *out, std::string &problem)
{
    static Serving s;
    if (!s.files.open(options.files, problem)) {
        problem = "--files: " + problem;
        return false;
    }
    s.front.reset(new serve::BrowserFront(s.files, options.part));
    s.server.reset(new serve::Server(*s.front));
    if (!s.server->bind(options.port, problem))
        return false;
    serving = &s;
    watch_signals();
    // Scripts that start a session wait for this line.
    std::fprintf(out, "simhost: serving %s\n", s.server->url().c_str());
    std::fflush(out);
    return true;
}

int serve_run(Session &session)
{
    serving->server->start();
    int status = session.run(*serving->front);
    serving->front->ended();
    serving->server->stop();
    return status;
}
