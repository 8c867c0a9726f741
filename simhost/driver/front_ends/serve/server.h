// The HTTP side of a browser session: 127.0.0.1 only, every request judged
// by the gate (gate.h) before its body is read, bodies counted and capped,
// the page served from the binary, and each API request handed to the front
// end. A request the gate refuses never reaches the front end.
#ifndef SIMHOST_SERVE_SERVER_H
#define SIMHOST_SERVE_SERVER_H

#include <memory>
#include <string>
#include <thread>

namespace serve {

struct Reply {
    int status = 200;
    std::string body; // JSON
};

// What the page asks for; called on the server's threads.
class Backend {
public:
    virtual ~Backend() = default;
    virtual Reply state() = 0;
    virtual Reply act(const std::string &body) = 0;
    virtual Reply answer(const std::string &body) = 0;
    virtual Reply rows(const std::string &from, const std::string &count) = 0;
    virtual Reply files(const std::string &folder) = 0;
    virtual Reply quit() = 0;
};

// Request bodies over this get 413.
enum { BODY_LIMIT = 64 * 1024 };

class Server {
public:
    explicit Server(Backend &backend);
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // Binds 127.0.0.1:port (0: a free port) and makes the token; false with
    // why.
    bool bind(int port, std::string &problem);
    int port() const { return port_; }
    // The address a person opens, token and all.
    std::string url() const;
    // Serves on a thread of its own until stop().
    void start();
    void stop();

private:
    // bind's steps.
    void gate_requests();
    void route_reads();
    void route_posts();
    bool listen_on(int port, std::string &problem);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    Backend &backend_;
    std::string token_;
    int port_ = 0;
    std::thread thread_;
};

} // namespace serve

#endif
