// How the browser session's server holds its connections, so that no slow
// client can keep the page waiting: each connection on a thread of its own
// (up to CONNECTION_THREADS at once), and each request's head and body read
// within REQUEST_SECONDS of its first byte, however the client dribbles it.
// A connection past the deadline is closed unanswered.
#ifndef SIMHOST_SERVE_CONNECTIONS_H
#define SIMHOST_SERVE_CONNECTIONS_H

#include <httplib.h>

namespace serve {

enum {
    REQUEST_SECONDS = 10,
    // More than a process has descriptors by default (1024); past it a
    // connection waits for a thread to come free.
    CONNECTION_THREADS = 2048,
};

class Http : public httplib::Server {
public:
    Http();
    // Once bound: room for a burst of connections before they are accepted.
    void widen_backlog();

private:
    bool process_and_close_socket(socket_t sock) override;
};

} // namespace serve

#endif
