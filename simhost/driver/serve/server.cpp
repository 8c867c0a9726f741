#include "server.h"

#include <chrono>
#include <cstdio>

#include <httplib.h>

#include "gate.h"

// The page's files, built into the binary (page_files.cpp, generated).
namespace serve {
struct PageFile {
    const char *path;
    const char *type;
    const unsigned char *data;
    size_t size;
};
extern const PageFile page_files[];
} // namespace serve

namespace serve {

struct Server::Impl {
    httplib::Server http;
};

namespace {

const char json_type[] = "application/json; charset=utf-8";

void refuse(httplib::Response &res, int status, const char *what)
{
    res.status = status;
    res.set_content(std::string("{\"error\":\"") + what + "\"}", json_type);
}

// Nothing the page loads may come from anywhere but this server.
void common_headers(httplib::Response &res)
{
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
                   "connect-src 'self'; form-action 'none'; frame-ancestors 'none'; base-uri 'none'");
}

} // namespace

Server::Server(Backend &backend) : impl_(new Impl), backend_(backend) {}

Server::~Server()
{
    stop();
}

bool Server::bind(int port, std::string &problem)
{
    token_ = new_token();
    if (token_.empty()) {
        problem = "the system gives no random numbers for the session's token";
        return false;
    }
    httplib::Server &http = impl_->http;
    http.set_payload_max_length(BODY_LIMIT);
    http.set_read_timeout(10, 0);
    // A kept-alive connection must not hold the end of the session up.
    http.set_keep_alive_timeout(1);
    http.set_write_timeout(10, 0);
    http.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        common_headers(res);
        std::string cookie_name = "simhost_token_" + std::to_string(port_);
        std::string given = req.get_header_value("X-Simhost-Token");
        if (given.empty())
            given = cookie_value(req.get_header_value("Cookie"), cookie_name);
        bool from_query = false;
        if (given.empty() && req.has_param("token")) {
            given = req.get_param_value("token");
            from_query = true;
        }
        if (!host_allowed(req.get_header_value("Host"), port_) || !token_matches(given, token_)) {
            refuse(res, 403, "this session needs its token and its own address (127.0.0.1 or localhost)");
            return httplib::Server::HandlerResponse::Handled;
        }
        // The page's own requests then carry the token without showing it.
        if (from_query)
            res.set_header("Set-Cookie", cookie_name + "=" + token_ + "; Path=/; HttpOnly; SameSite=Strict");
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
        refuse(res, 500, "the server could not answer this request");
    });
    http.set_error_handler([](const httplib::Request &, httplib::Response &res) {
        if (res.body.empty()) {
            const char *what = res.status == 413   ? "the request is over 64 KiB"
                               : res.status == 404 ? "no such page"
                                                   : "the request was refused";
            refuse(res, res.status, what);
        }
    });

    for (const PageFile *file = page_files; file->path; ++file) {
        http.Get(file->path, [file](const httplib::Request &, httplib::Response &res) {
            res.set_content(reinterpret_cast<const char *>(file->data), file->size, file->type);
        });
    }

    // Each answer says how long the front end took, for the benchmark.
    auto answer = [](httplib::Response &res, const std::function<Reply()> &work) {
        auto began = std::chrono::steady_clock::now();
        Reply reply = work();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
        char timing[64];
        std::snprintf(timing, sizeof timing, "session;dur=%.3f", ms);
        res.set_header("Server-Timing", timing);
        res.status = reply.status;
        res.set_content(reply.body, json_type);
    };
    http.Get("/api/state", [this, answer](const httplib::Request &, httplib::Response &res) {
        answer(res, [this] { return backend_.state(); });
    });
    http.Get("/api/list", [this, answer](const httplib::Request &req, httplib::Response &res) {
        answer(res, [&] { return backend_.rows(req.get_param_value("from"), req.get_param_value("count")); });
    });
    http.Get("/api/files", [this, answer](const httplib::Request &req, httplib::Response &res) {
        answer(res, [&] { return backend_.files(req.get_param_value("folder")); });
    });
    http.Post("/api/act", [this, answer](const httplib::Request &req, httplib::Response &res) {
        answer(res, [&] { return backend_.act(req.body); });
    });
    http.Post("/api/answer", [this, answer](const httplib::Request &req, httplib::Response &res) {
        answer(res, [&] { return backend_.answer(req.body); });
    });
    http.Post("/api/quit", [this, answer](const httplib::Request &, httplib::Response &res) {
        answer(res, [this] { return backend_.quit(); });
    });

    if (port == 0) {
        port_ = http.bind_to_any_port("127.0.0.1");
    } else if (port > 0 && port < 65536 && http.bind_to_port("127.0.0.1", port)) {
        port_ = port;
    } else {
        port_ = 0;
    }
    if (port_ <= 0) {
        problem = port == 0 ? "cannot listen on 127.0.0.1"
                            : "cannot listen on 127.0.0.1:" + std::to_string(port) + " (taken, or not a port)";
        return false;
    }
    return true;
}

std::string Server::url() const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_;
}

void Server::start()
{
    thread_ = std::thread([this] { impl_->http.listen_after_bind(); });
}

void Server::stop()
{
    if (thread_.joinable()) {
        impl_->http.stop();
        thread_.join();
    }
}

} // namespace serve
