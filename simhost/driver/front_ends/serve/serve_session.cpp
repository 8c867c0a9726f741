#include "serve_session.h"

#include <memory>

#include "platform/platform.h"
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

// A request to stop (SIGINT, SIGTERM; Ctrl-C on Windows) ends the session the
// way the page's Quit does. Watched from before the address is printed:
// whoever has read it may end the session at once, while the part is still
// loading, and is owed the closing line. A request that comes before the
// session runs ends it as soon as it does.
void stop_requested()
{
    if (serving)
        serving->front->interrupt();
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
    on_stop_request(stop_requested);
    // Scripts that start a session wait for this line.
    std::fprintf(out, "simhost: serving %s\n", s.server->url().c_str());
    std::string why;
    if (options.open && !open_in_browser(s.server->url(), why))
        std::fprintf(out, "simhost: cannot open the address in a web browser (%s): open it by hand\n", why.c_str());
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
