#include "server.h"

#include <atomic>
#include <chrono>
#include <cstdio>

#include <httplib.h>

#include "connections.h"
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
    Http http;
};

namespace {

const char json_type[] = "application/json; charset=utf-8";
const char not_plain_json[] = "a request's body is JSON (application/json), not encoded";

void refuse(httplib::Response &res, int status, const char *what)
{
    res.status = status;
    res.set_content(std::string("{\"error\":\"") + what + "\"}", json_type);
}

void refuse(httplib::Response &res, Verdict verdict)
{
    static const struct {
        Verdict verdict;
        const char *what;
    } whys[] = {
        {REFUSE_FORBIDDEN, "this session takes requests from its own page only: its token and its own address "
                           "(127.0.0.1 or localhost)"},
        {REFUSE_NOT_FOUND, "no such page"},
        {REFUSE_METHOD, "this server takes GET and POST only"},
        {REFUSE_BODY, "this request takes no body"},
        {REFUSE_TYPE, not_plain_json},
        {PASS, nullptr},
    };
    const char *what = "the request was refused";
    for (int i = 0; whys[i].what; ++i)
        if (whys[i].verdict == verdict)
            what = whys[i].what;
    refuse(res, status_of(verdict), what);
}

Asked asked_of(const httplib::Request &req)
{
    Asked asked;
    asked.method = req.method;
    asked.path = req.path;
    asked.host = req.get_header_value("Host");
    asked.origin = req.get_header_value("Origin");
    asked.fetch_site = req.get_header_value("Sec-Fetch-Site");
    asked.token_header = req.get_header_value("X-Simhost-Token");
    asked.query_token = req.has_param("token");
    asked.token_in_query = req.get_param_value("token");
    std::string length = req.get_header_value("Content-Length");
    asked.body = req.has_header("Transfer-Encoding") || (!length.empty() && length != "0");
    asked.content_type = req.get_header_value("Content-Type");
    asked.content_encoding = req.get_header_value("Content-Encoding");
    asked.repeated = req.get_header_value_count("Host") > 1 || req.get_header_value_count("X-Simhost-Token") > 1;
    return asked;
}

// Nothing the page loads may come from anywhere but this server.
void common_headers(httplib::Response &res)
{
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("Cross-Origin-Resource-Policy", "same-origin");
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
                   "connect-src 'self'; form-action 'none'; frame-ancestors 'none'; base-uri 'none'");
}

const std::string &over_limit()
{
    static const std::string what = "the request is over " + std::to_string(BODY_LIMIT / 1024) + " KiB";
    return what;
}

// How long the connections may take, and how they are sent.
void set_limits(Http &http)
{
    http.set_payload_max_length(BODY_LIMIT);
    // A kept-alive connection must not hold the end of the session up.
    http.set_keep_alive_timeout(1);
    http.set_write_timeout(10, 0);
    // The page sends a POST in two writes; with Nagle's algorithm the answer
    // would wait for the browser's delayed acknowledgement (about 40 ms).
    // Accepted sockets take the option from the listening one.
    http.set_tcp_nodelay(true);
    http.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
        refuse(res, 500, "the server could not answer this request");
    });
    http.set_error_handler([](const httplib::Request &, httplib::Response &res) {
        if (res.body.empty()) {
            std::string what = res.status == 413   ? over_limit()
                               : res.status == 404 ? "no such page"
                                                   : "the request was refused";
            refuse(res, res.status, what.c_str());
        }
    });
}

void serve_page(Http &http)
{
    for (const PageFile *file = page_files; file->path; ++file) {
        http.Get(file->path, [file](const httplib::Request &, httplib::Response &res) {
            res.set_content(reinterpret_cast<const char *>(file->data), file->size, file->type);
        });
    }
}

// Each answer says how long the front end took, for the benchmark.
void answer(httplib::Response &res, const std::function<Reply()> &work)
{
    auto began = std::chrono::steady_clock::now();
    Reply reply = work();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    char timing[64];
    std::snprintf(timing, sizeof timing, "session;dur=%.3f", ms);
    res.set_header("Server-Timing", timing);
    res.status = reply.status;
    res.set_content(reply.body, json_type);
}

// The body, never more than BODY_LIMIT; false once a refusal is in res.
bool read_counted(const httplib::ContentReader &reader, std::string &body, httplib::Response &res)
{
    bool over = false;
    bool read = reader([&](const char *data, size_t length) {
        over = length > size_t(BODY_LIMIT) - body.size();
        if (over)
            return false;
        body.append(data, length);
        return true;
    });
    if (read)
        return true;
    int status = over ? 413 : res.status == 413 || res.status == 415 ? res.status : 400;
    std::string what = status == 413 ? over_limit() : status == 415 ? not_plain_json : "the request's body is broken";
    refuse(res, status, what.c_str());
    res.set_header("Connection", "close");
    return false;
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
    set_limits(impl_->http);
    gate_requests();
    serve_page(impl_->http);
    route_reads();
    route_posts();
    return listen_on(port, problem);
}

void Server::gate_requests()
{
    // A POST is judged once its body is read (counted, and never more than
    // the limit), so that even a refusal is answered whole: a browser told
    // nothing but a closed connection says only that the server is gone.
    impl_->http.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        common_headers(res);
        Asked asked = asked_of(req);
        // A compressed body would be inflated before it is counted, and the
        // library's reader of a form's parts is not the counted one: neither
        // is read.
        bool form = media_type(asked.content_type).compare(0, 10, "multipart/") == 0;
        if (req.method == "POST" && !form && plain_coding(asked.content_encoding))
            return httplib::Server::HandlerResponse::Unhandled;
        Verdict verdict = judge(asked, port_, token_);
        if (verdict == PASS)
            return httplib::Server::HandlerResponse::Unhandled;
        refuse(res, verdict);
        // A body left unread must not be taken for the next request.
        if (asked.body || req.method == "POST")
            res.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Handled;
    });
}

void Server::route_reads()
{
    httplib::Server &http = impl_->http;
    http.Get("/api/state", [this](const httplib::Request &, httplib::Response &res) {
        answer(res, [this] { return backend_.state(); });
    });
    http.Get("/api/list", [this](const httplib::Request &req, httplib::Response &res) {
        answer(res, [&] { return backend_.rows(req.get_param_value("from"), req.get_param_value("count")); });
    });
    http.Get("/api/files", [this](const httplib::Request &req, httplib::Response &res) {
        answer(res, [&] { return backend_.files(req.get_param_value("folder")); });
    });
}

void Server::route_posts()
{
    // The body is counted as it comes, however it is sent: the library's
    // length limit holds for a Content-Length only, not for a chunked body.
    auto post = [this](const char *path, std::function<Reply(const std::string &)> work) {
        impl_->http.Post(path, [this, work](const httplib::Request &req, httplib::Response &res,
                                            const httplib::ContentReader &reader) {
            std::string body;
            if (!read_counted(reader, body, res))
                return;
            Verdict verdict = judge(asked_of(req), port_, token_);
            if (verdict != PASS || !work)
                refuse(res, verdict != PASS ? verdict : REFUSE_NOT_FOUND);
            else
                answer(res, [&] { return work(body); });
        });
    };
    post("/api/act", [this](const std::string &body) { return backend_.act(body); });
    post("/api/answer", [this](const std::string &body) { return backend_.answer(body); });
    post("/api/quit", [this](const std::string &) { return backend_.quit(); });
    // Any other POST: refused by the gate once its body is read.
    post(R"(.*)", nullptr);
}

bool Server::listen_on(int port, std::string &problem)
{
    Http &http = impl_->http;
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
    http.widen_backlog();
    return true;
}

std::string Server::url() const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_;
}

void Server::start()
{
    // A stop() before the thread is listening would be missed, and the
    // thread then listen for ever: start() returns once it listens.
    auto over = std::make_shared<std::atomic<bool>>(false);
    thread_ = std::thread([this, over] {
        impl_->http.listen_after_bind();
        *over = true;
    });
    while (!impl_->http.is_running() && !*over)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Server::stop()
{
    if (thread_.joinable()) {
        impl_->http.stop();
        thread_.join();
    }
}

} // namespace serve
