// simhost --serve: a session driven from a web page.
#ifndef SIMHOST_SERVE_SESSION_H
#define SIMHOST_SERVE_SESSION_H

#include <cstdio>
#include <string>

class Session;

struct ServeOptions {
    int port = 0;      // 0: a free port
    std::string files; // the file box's folder, UTF-8, absolute
    std::string part;  // how the page names the displayed part
    bool open = false; // the address opened in the PC's web browser
};

// Binds the server and writes the address as the first line of out; false
// with why (nothing written) when it cannot serve.
bool serve_bind(const ServeOptions &options, std::FILE *out, std::string &problem);
// Runs the prepared session until SIGINT, SIGTERM or the page's Quit;
// returns the session's exit status.
int serve_run(Session &session);

#endif
