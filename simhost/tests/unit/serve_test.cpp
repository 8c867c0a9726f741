// The browser session's gate and server, and the file box's folder.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "front_ends/serve/connections.h"
#include "front_ends/serve/file_box.h"
#include "front_ends/serve/gate.h"
#include "front_ends/serve/server.h"

using namespace serve;

TEST(Gate, TokensAreLongRandomAndUrlSafe)
{
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        std::string t = new_token();
        EXPECT_GE(t.size() * 6, 128u) << t;
        EXPECT_EQ(t.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos)
            << t;
        seen.insert(t);
    }
    EXPECT_EQ(seen.size(), 20u);
}

TEST(Gate, HostHeader)
{
    struct Row {
        const char *host;
        bool allowed;
    } rows[] = {
        {"127.0.0.1:8123", true},      {"localhost:8123", true},       {"127.0.0.1", false},
        {"localhost", false},          {"127.0.0.1:81234", false},     {"127.0.0.1:812", false},
        {"evil.example:8123", false},  {"localhost.evil:8123", false}, {"LOCALHOST:8123", false},
        {"[::1]:8123", false},         {"", false},                    {" 127.0.0.1:8123", false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(host_allowed(r.host, 8123), r.allowed) << "Host: " << r.host;
}

TEST(Gate, TokenMatchesOnlyItself)
{
    EXPECT_TRUE(token_matches("abc-_123", "abc-_123"));
    EXPECT_FALSE(token_matches("abc-_124", "abc-_123"));
    EXPECT_FALSE(token_matches("abc-_12", "abc-_123"));
    EXPECT_FALSE(token_matches("abc-_1234", "abc-_123"));
    EXPECT_FALSE(token_matches("", "abc"));
    EXPECT_FALSE(token_matches("", "")); // no token made: nothing passes
}

TEST(Gate, Judge)
{
    const int port = 8123;
    const std::string token = "Tok3n-_abcdefghijklmnopqrstuvwxyz0123456789";
    const std::string page = "http://127.0.0.1:8123";
    const std::string longer = token + "x";
    struct Row {
        const char *name;
        std::string method, path, host, origin, fetch_site, header;
        const char *query; // null: none in the address
        bool body;
        std::string type, coding;
        Verdict verdict;
    } rows[] = {
        // The page's own requests.
        {"state, as the page fetches it", "GET", "/api/state", "127.0.0.1:8123", "", "same-origin", token, nullptr,
         false, "", "", PASS},
        {"an action, as the page posts it", "POST", "/api/act", "127.0.0.1:8123", page, "same-origin", token, nullptr,
         true, "application/json", "", PASS},
        {"from localhost", "POST", "/api/act", "localhost:8123", "http://localhost:8123", "same-origin", token,
         nullptr, true, "application/json; charset=utf-8", "", PASS},
        {"no Origin or Sec-Fetch-Site (not a browser)", "POST", "/api/quit", "127.0.0.1:8123", "", "", token,
         nullptr, false, "", "", PASS},
        {"the page, opened with its token", "GET", "/", "127.0.0.1:8123", "", "none", "", token.c_str(), false, "",
         "", PASS},
        {"the page, reloaded once the token left the address", "GET", "/", "127.0.0.1:8123", "", "none", "",
         nullptr, false, "", "", PASS},
        {"the page's script", "GET", "/page.js", "127.0.0.1:8123", "", "same-origin", "", nullptr, false, "", "", PASS},
        // The token: in the header, exactly.
        {"no token", "GET", "/api/state", "127.0.0.1:8123", "", "", "", nullptr, false, "", "", REFUSE_FORBIDDEN},
        {"the token in the address only", "GET", "/api/state", "127.0.0.1:8123", "", "", "", token.c_str(), false,
         "", "", REFUSE_FORBIDDEN},
        {"one letter off", "GET", "/api/state", "127.0.0.1:8123", "", "", "U" + token.substr(1), nullptr, false, "",
         "", REFUSE_FORBIDDEN},
        {"the token and more", "GET", "/api/state", "127.0.0.1:8123", "", "", token + "x", nullptr, false, "",
         "", REFUSE_FORBIDDEN},
        {"the token cut short", "GET", "/api/state", "127.0.0.1:8123", "", "", token.substr(0, 42), nullptr, false,
         "", "", REFUSE_FORBIDDEN},
        {"the page with a wrong token", "GET", "/", "127.0.0.1:8123", "", "none", "", "wrong", false, "",
         "", REFUSE_FORBIDDEN},
        {"the page with the token and more", "GET", "/", "127.0.0.1:8123", "", "none", "", longer.c_str(),
         false, "", "", REFUSE_FORBIDDEN},
        // Where it comes from.
        {"another port of 127.0.0.1", "POST", "/api/act", "127.0.0.1:8123", "http://127.0.0.1:9000", "same-site",
         token, nullptr, true, "application/json", "", REFUSE_FORBIDDEN},
        {"another Origin only", "POST", "/api/act", "127.0.0.1:8123", "http://127.0.0.1:9000", "", token, nullptr,
         true, "application/json", "", REFUSE_FORBIDDEN},
        {"Sec-Fetch-Site same-site only", "POST", "/api/act", "127.0.0.1:8123", "", "same-site", token, nullptr,
         true, "application/json", "", REFUSE_FORBIDDEN},
        {"Sec-Fetch-Site cross-site", "GET", "/api/state", "127.0.0.1:8123", "", "cross-site", token, nullptr,
         false, "", "", REFUSE_FORBIDDEN},
        {"Sec-Fetch-Site none (typed in the address bar)", "GET", "/api/state", "127.0.0.1:8123", "", "none",
         token, nullptr, false, "", "", REFUSE_FORBIDDEN},
        {"Origin null (a sandboxed frame, a file)", "POST", "/api/act", "127.0.0.1:8123", "null", "", token,
         nullptr, true, "application/json", "", REFUSE_FORBIDDEN},
        {"Origin of the other name of this server", "POST", "/api/act", "127.0.0.1:8123", "http://localhost:8123",
         "", token, nullptr, true, "application/json", "", REFUSE_FORBIDDEN},
        {"Origin over https", "POST", "/api/act", "127.0.0.1:8123", "https://127.0.0.1:8123", "", token, nullptr,
         true, "application/json", "", REFUSE_FORBIDDEN},
        {"another Host", "GET", "/api/state", "evil.example:8123", "", "", token, nullptr, false, "",
         "", REFUSE_FORBIDDEN},
        {"the page at another Host", "GET", "/", "evil.example:8123", "", "", "", nullptr, false, "",
         "", REFUSE_FORBIDDEN},
        // Methods and bodies.
        {"PUT", "PUT", "/api/act", "127.0.0.1:8123", "", "", token, nullptr, true, "application/json",
         "", REFUSE_METHOD},
        {"a POST nothing takes", "POST", "/api/state", "127.0.0.1:8123", "", "", token, nullptr, true,
         "application/json", "", REFUSE_NOT_FOUND},
        {"a POST to the page", "POST", "/", "127.0.0.1:8123", "", "", "", nullptr, true, "text/plain",
         "", REFUSE_NOT_FOUND},
        {"a GET with a body", "GET", "/api/state", "127.0.0.1:8123", "", "", token, nullptr, true, "", "", REFUSE_BODY},
        {"the page asked for with a body", "GET", "/", "127.0.0.1:8123", "", "", "", nullptr, true, "",
         "", REFUSE_BODY},
        {"a plain-text body", "POST", "/api/act", "127.0.0.1:8123", "", "", token, nullptr, true, "text/plain",
         "", REFUSE_TYPE},
        {"a form's body", "POST", "/api/act", "127.0.0.1:8123", "", "", token, nullptr, true,
         "multipart/form-data; boundary=x", "", REFUSE_TYPE},
        {"a body with no type", "POST", "/api/answer", "127.0.0.1:8123", "", "", token, nullptr, true, "",
         "", REFUSE_TYPE},
        // No content coding.
        {"Content-Encoding: none, type in capitals", "POST", "/api/act", "127.0.0.1:8123", "", "", token, nullptr,
         true, "Application/JSON", "", PASS},
        {"Content-Encoding: identity", "POST", "/api/act", "127.0.0.1:8123", "", "", token, nullptr, true,
         "Application/JSON", "identity", PASS},
        {"Content-Encoding: gzip", "POST", "/api/act", "127.0.0.1:8123", "", "", token, nullptr, true,
         "Application/JSON", "gzip", REFUSE_TYPE},
        {"Content-Encoding: deflate", "POST", "/api/act", "127.0.0.1:8123", "", "", token, nullptr, true,
         "Application/JSON", "deflate", REFUSE_TYPE},
        {"Content-Encoding: br", "POST", "/api/act", "127.0.0.1:8123", "", "", token, nullptr, true,
         "Application/JSON", "br", REFUSE_TYPE},
        {"Content-Encoding: gzip, identity", "POST", "/api/act", "127.0.0.1:8123", "", "", token, nullptr, true,
         "Application/JSON", "gzip, identity", REFUSE_TYPE},
    };
    for (const Row &r : rows) {
        Asked asked;
        asked.method = r.method;
        asked.path = r.path;
        asked.host = r.host;
        asked.origin = r.origin;
        asked.fetch_site = r.fetch_site;
        asked.token_header = r.header;
        asked.query_token = r.query != nullptr;
        asked.token_in_query = r.query ? r.query : "";
        asked.body = r.body;
        asked.content_type = r.type;
        asked.content_encoding = r.coding;
        EXPECT_EQ(status_of(judge(asked, port, token)), status_of(r.verdict)) << r.name;
        // The same request with its Host or token given twice.
        asked.repeated = true;
        EXPECT_EQ(judge(asked, port, token), REFUSE_FORBIDDEN) << r.name << ", Host or token repeated";
    }
}

class Folder : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/simhost-serve-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
        root = base + "/files";
        ASSERT_EQ(system(("mkdir -p " + root + "/sub/deeper " + base + "/outside").c_str()), 0);
        std::ofstream(root + "/a.txt") << "a";
        std::ofstream(root + "/sub/b.txt") << "b";
        std::ofstream(base + "/outside/secret.txt") << "s";
        ASSERT_EQ(symlink((base + "/outside").c_str(), (root + "/out-link").c_str()), 0);
        ASSERT_EQ(symlink((root + "/sub").c_str(), (root + "/sub-link").c_str()), 0);
        ASSERT_EQ(symlink((base + "/outside/new.txt").c_str(), (root + "/dangling-out").c_str()), 0);
        ASSERT_EQ(symlink("nothing.txt", (root + "/dangling-in").c_str()), 0);
        ASSERT_EQ(symlink("loop", (root + "/loop").c_str()), 0);
        ASSERT_EQ(symlink("../../files/sub", (root + "/sub/back").c_str()), 0);
        std::string problem;
        ASSERT_TRUE(folder.open(root, problem)) << problem;
    }
    void TearDown() override { (void)system(("rm -rf " + base).c_str()); }

    std::string base, root;
    FileFolder folder;
};

TEST_F(Folder, ResolvesInsideAndRefusesOutside)
{
    struct Row {
        const char *typed;
        const char *inside; // from the root; null: refused
    } rows[] = {
        {"a.txt", "a.txt"},
        {"new.txt", "new.txt"},
        {"sub/b.txt", "sub/b.txt"},
        {"sub/deeper/../b.txt", "sub/b.txt"},
        {"sub/new/more.txt", "sub/new/more.txt"},
        {"sub-link/b.txt", "sub-link/b.txt"},
        {"./a.txt", "a.txt"},
        {"../outside/secret.txt", nullptr},
        {"..", nullptr},
        {"sub/../../outside", nullptr},
        {"/etc/passwd", nullptr},
        {"out-link/secret.txt", nullptr},
        {"out-link/new.txt", nullptr},
        {"sub/back/b.txt", "sub/back/b.txt"}, // out and back in by a relative link
        {"dangling-out", nullptr},          // would make base/outside/new.txt
        {"dangling-in", nullptr},           // where it leads may change once checked
        {"sub/../dangling-out", nullptr},
        {"loop", nullptr},
        {"loop/x", nullptr},
        {"", nullptr},
    };
    for (const Row &r : rows) {
        std::string absolute, problem;
        bool ok = folder.resolve(r.typed, absolute, problem);
        if (r.inside) {
            EXPECT_TRUE(ok) << "typed " << r.typed << ": " << problem;
            EXPECT_EQ(absolute, folder.root() + "/" + r.inside) << "typed " << r.typed;
        } else {
            EXPECT_FALSE(ok) << "typed " << r.typed << " gave " << absolute;
            EXPECT_FALSE(problem.empty()) << "typed " << r.typed;
        }
    }
    std::string absolute, problem;
    folder.resolve("/etc/passwd", absolute, problem);
    EXPECT_NE(problem.find("is outside"), std::string::npos) << problem;
    folder.resolve("dangling-out", absolute, problem);
    EXPECT_NE(problem.find("dangling-out is a symbolic link that leads to nothing"), std::string::npos) << problem;
    folder.resolve("loop/x", absolute, problem);
    EXPECT_NE(problem.find("cannot follow " + root + "/loop"), std::string::npos) << problem;
}

TEST_F(Folder, ListsFoldersFirstAndNoLinkOut)
{
    std::vector<FileFolder::Entry> entries;
    std::string problem;
    ASSERT_TRUE(folder.list("", entries, problem)) << problem;
    std::string names;
    for (const auto &e : entries)
        names += (e.folder ? "[" + e.name + "]" : e.name) + " ";
    EXPECT_EQ(names, "[sub] [sub-link] a.txt ");
    ASSERT_TRUE(folder.list("sub", entries, problem)) << problem;
    ASSERT_EQ(entries.size(), 3u); // back, deeper, b.txt
    EXPECT_FALSE(folder.list("..", entries, problem));
    EXPECT_FALSE(folder.list("out-link", entries, problem));
}

// The server itself, with a back end that only counts what reaches it.
namespace {

struct CountingBackend : Backend {
    std::atomic<int> calls{0};
    std::mutex mutex;
    std::string last_body;
    Reply ok()
    {
        ++calls;
        Reply r;
        r.body = "{}";
        return r;
    }
    Reply state() override { return ok(); }
    Reply act(const std::string &body) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        last_body = body;
        return ok();
    }
    Reply answer(const std::string &) override { return ok(); }
    Reply rows(const std::string &, const std::string &) override { return ok(); }
    Reply files(const std::string &) override { return ok(); }
    Reply quit() override { return ok(); }
};

// Whether a TCP connection to address:port is taken.
bool connects(int family, const char *address, int port)
{
    int fd = socket(family, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    bool taken = false;
    if (family == AF_INET) {
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        inet_pton(AF_INET, address, &a.sin_addr);
        taken = connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    } else {
        sockaddr_in6 a = {};
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(uint16_t(port));
        inet_pton(AF_INET6, address, &a.sin6_addr);
        taken = connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    }
    close(fd);
    return taken;
}

// Sends a raw request and reads what comes back until the server closes
// the connection (or 5 s pass).
std::string exchange(int port, const std::string &request)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        if (fd >= 0)
            close(fd);
        return "(no connection)";
    }
    timeval patience = {5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    for (size_t sent = 0; sent < request.size();) {
        ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += size_t(n);
    }
    std::string reply;
    char buffer[4096];
    for (;;) {
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        reply.append(buffer, size_t(n));
    }
    close(fd);
    return reply;
}

int status_in(const std::string &reply)
{
    if (reply.compare(0, 9, "HTTP/1.1 ") != 0)
        return 0;
    return std::atoi(reply.c_str() + 9);
}

std::string header_in(const std::string &reply, const std::string &name)
{
    size_t end = reply.find("\r\n\r\n");
    std::string head = reply.substr(0, end);
    std::string lower_head = head, lower_name = name;
    for (char &c : lower_head)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (char &c : lower_name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    size_t at = lower_head.find("\r\n" + lower_name + ": ");
    if (at == std::string::npos)
        return std::string();
    at += name.size() + 4;
    return head.substr(at, head.find("\r\n", at) - at);
}

std::string chunk(const std::string &data)
{
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + data + "\r\n";
}

class Serving : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string problem;
        ASSERT_TRUE(server.bind(0, problem)) << problem;
        std::string url = server.url();
        token = url.substr(url.find("token=") + 6);
        server.start();
    }
    void TearDown() override { server.stop(); }

    // A request from the page's own origin, with the token.
    std::string head(const std::string &method, const std::string &path, const std::string &more = "")
    {
        std::string host = "127.0.0.1:" + std::to_string(server.port());
        return method + " " + path + " HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://" + host +
               "\r\nSec-Fetch-Site: same-origin\r\nX-Simhost-Token: " + token + "\r\nConnection: close\r\n" + more;
    }

    CountingBackend backend;
    Server server{backend};
    std::string token;
};

} // namespace

TEST_F(Serving, ListensOn127001Only)
{
    EXPECT_TRUE(connects(AF_INET, "127.0.0.1", server.port()));
    // All of 127.0.0.0/8 is this machine's: only a server on every address
    // takes this one.
    EXPECT_FALSE(connects(AF_INET, "127.0.0.2", server.port()));
    EXPECT_FALSE(connects(AF_INET6, "::1", server.port()));
}

TEST_F(Serving, BodiesAreCappedHoweverSent)
{
    const std::string json = "{\"actions\":[{\"do\":\"run\"}]}";
    const std::string type = "Content-Type: application/json\r\n";
    std::string many; // 65 chunks of 1 KiB: over the limit by the last one
    for (int i = 0; i < 65; ++i)
        many += chunk(std::string(1024, ' '));
    many.resize(many.size() - 2); // the server stops inside the last chunk
    struct Row {
        const char *name;
        std::string request;
        int status;
        bool reaches;
    } rows[] = {
        {"a body with its length", head("POST", "/api/act", type) + "Content-Length: " +
                                       std::to_string(json.size()) + "\r\n\r\n" + json,
         200, true},
        {"a chunked body", head("POST", "/api/act", type + "Transfer-Encoding: chunked\r\n\r\n") +
                               chunk(json.substr(0, 5)) + chunk(json.substr(5)) + "0\r\n\r\n",
         200, true},
        {"a length over 64 KiB", head("POST", "/api/act", type + "Content-Length: 65537\r\n\r\n") +
                                     std::string(65537, ' '),
         413, false},
        {"one chunk over 64 KiB", head("POST", "/api/act", type + "Transfer-Encoding: chunked\r\n\r\n") +
                                      "10001\r\n" + std::string(65537, ' '),
         413, false},
        {"many chunks over 64 KiB", head("POST", "/api/act", type + "Transfer-Encoding: chunked\r\n\r\n") + many,
         413, false},
        {"a chunked body where none is taken", head("GET", "/api/state", "Transfer-Encoding: chunked\r\n\r\n") +
                                                   "10001\r\n" + std::string(65537, ' '),
         413, false},
        {"a chunked body to the page", head("GET", "/", "Transfer-Encoding: chunked\r\n\r\n") + "5\r\nhello",
         413, false},
        {"a compressed body", head("POST", "/api/act", type + "Content-Encoding: gzip\r\nContent-Length: 4\r\n\r\n") +
                                  "abcd",
         415, false},
    };
    for (const Row &r : rows) {
        int before = backend.calls;
        std::string reply = exchange(server.port(), r.request);
        EXPECT_EQ(status_in(reply), r.status) << r.name << "\n" << reply.substr(0, 300);
        EXPECT_EQ(backend.calls > before, r.reaches) << r.name;
        if (std::string(r.name).find("over 64 KiB") != std::string::npos) {
            EXPECT_NE(reply.find("{\"error\":\"the request is over 64 KiB\"}"), std::string::npos)
                << r.name << "\n" << reply;
        }
    }
    std::lock_guard<std::mutex> lock(backend.mutex);
    EXPECT_EQ(backend.last_body, json) << "the chunked body, put together";
}

TEST_F(Serving, TheGateBeforeTheBackEnd)
{
    std::string host = "127.0.0.1:" + std::to_string(server.port());
    std::string own = head("GET", "/api/state");
    struct Row {
        const char *name;
        std::string request;
        int status;
    } rows[] = {
        {"the page's own", head("GET", "/api/state") + "\r\n", 200},
        {"no token", "GET /api/state HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n", 403},
        {"a longer token", "GET /api/state HTTP/1.1\r\nHost: " + host + "\r\nX-Simhost-Token: " + token +
                               "x\r\nConnection: close\r\n\r\n",
         403},
        {"the token in a cookie", "GET /api/state HTTP/1.1\r\nHost: " + host + "\r\nCookie: simhost_token_" +
                                      std::to_string(server.port()) + "=" + token + "\r\nConnection: close\r\n\r\n",
         403},
        {"the token in the address", "GET /api/state?token=" + token + " HTTP/1.1\r\nHost: " + host +
                                         "\r\nConnection: close\r\n\r\n",
         403},
        {"two Host headers, the first its own", head("GET", "/api/state") + "Host: evil.example:80\r\n\r\n", 403},
        {"two Host headers, the second its own", "GET /api/state HTTP/1.1\r\nHost: evil.example:80\r\n" +
                                                     own.substr(own.find("\r\n") + 2) + "\r\n",
         403},
        {"two tokens, the first right", head("GET", "/api/state") + "X-Simhost-Token: wrong\r\n\r\n", 403},
        {"the token twice", head("GET", "/api/state") + "X-Simhost-Token: " + token + "\r\n\r\n", 403},
        {"another port's page", "POST /api/act HTTP/1.1\r\nHost: " + host +
                                    "\r\nOrigin: http://127.0.0.1:1\r\nSec-Fetch-Site: same-site\r\nX-Simhost-Token: " +
                                    token + "\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                                            "Connection: close\r\n\r\n{}",
         403},
    };
    for (const Row &r : rows) {
        int before = backend.calls;
        std::string reply = exchange(server.port(), r.request);
        EXPECT_EQ(status_in(reply), r.status) << r.name << "\n" << reply.substr(0, 300);
        EXPECT_EQ(backend.calls > before, r.status == 200) << r.name;
        EXPECT_EQ(header_in(reply, "Set-Cookie"), "") << r.name;
    }
}

TEST_F(Serving, ThePageLoadsNothingFromElsewhere)
{
    for (const std::string &path : {std::string("/?token=") + token, std::string("/page.js"), std::string("/api/state"),
                                    std::string("/api/nothing")}) {
        std::string reply = exchange(server.port(), head("GET", path) + "\r\n");
        std::string policy = header_in(reply, "Content-Security-Policy");
        for (const char *part : {"default-src 'none'", "script-src 'self'", "connect-src 'self'",
                                 "form-action 'none'", "frame-ancestors 'none'", "base-uri 'none'"})
            EXPECT_NE(policy.find(part), std::string::npos) << path << ": " << part << " in\n" << policy;
        EXPECT_EQ(policy.find("unsafe"), std::string::npos) << path << ": " << policy;
        EXPECT_EQ(header_in(reply, "Set-Cookie"), "") << path;
        EXPECT_EQ(header_in(reply, "Referrer-Policy"), "no-referrer") << path;
    }
}

namespace {

// The server's side of a connection held open by this process: the socket
// whose local end is the server's port and that does not listen.
int accepted_socket(int port)
{
    for (int fd = 0; fd < 1024; ++fd) {
        sockaddr_in local = {};
        socklen_t size = sizeof local;
        int listening = 0;
        socklen_t flag_size = sizeof listening;
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &size) != 0 || local.sin_family != AF_INET ||
            ntohs(local.sin_port) != port)
            continue;
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &flag_size) == 0 && !listening)
            return fd;
    }
    return -1;
}

} // namespace

// A page's POST is sent in two writes (head, then body); with Nagle's
// algorithm on the server's socket its answer waits for the browser's
// delayed acknowledgement.
TEST_F(Serving, AnswersWithoutWaitingForAcknowledgements)
{
    int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(server.port()));
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    std::string partial = head("GET", "/api/state");
    ASSERT_EQ(send(client, partial.data(), partial.size(), MSG_NOSIGNAL), ssize_t(partial.size()));
    int fd = -1;
    for (int tries = 0; tries < 500 && fd < 0; ++tries) {
        fd = accepted_socket(server.port());
        if (fd < 0)
            usleep(2000);
    }
    ASSERT_GE(fd, 0) << "the server's end of the connection was not found";
    int nodelay = 0;
    socklen_t size = sizeof nodelay;
    ASSERT_EQ(getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &nodelay, &size), 0);
    EXPECT_NE(nodelay, 0) << "TCP_NODELAY is off on the server's socket";
    close(client);
}

namespace {

// A client that holds a connection with a request it never finishes.
struct Dribbler {
    int fd = -1;
    bool closed_by_server = false;
};

int open_partial(int port, const std::string &start)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        send(fd, start.data(), start.size(), MSG_NOSIGNAL) == ssize_t(start.size()))
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

// Whether the server has closed the connection: an end of file or a reset
// after whatever it sent.
bool closed_by_peer(int fd)
{
    char bytes[512];
    for (;;) {
        ssize_t got = recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
        if (got <= 0)
            return got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
}

// As many dribblers as the process's descriptors allow, up to a thousand:
// each holds two here, its own and the server's.
int dribblers_allowed()
{
    rlimit limit = {};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
    return int(std::min<rlim_t>(1000, (limit.rlim_cur - 100) / 2));
}

} // namespace

// Clients that send part of a request and a header line every 5 s (under
// any per-read timeout) must not keep the page waiting, and each is cut off
// once its request has taken REQUEST_SECONDS.
TEST_F(Serving, AnswersThePageWhileSlowClientsDribble)
{
    using Clock = std::chrono::steady_clock;
    const int count = dribblers_allowed();
    ASSERT_GE(count, 100) << "too few descriptors for the attack";
    const std::string start = "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
    std::vector<Dribbler> dribblers(static_cast<size_t>(count));
    for (Dribbler &d : dribblers) {
        d.fd = open_partial(server.port(), start);
        ASSERT_GE(d.fd, 0) << "could not open a slow connection";
    }
    const Clock::time_point began = Clock::now();
    double worst_ms = 0;
    int answered = 0, asked = 0, first_round_closed = 0;
    for (int second = 1; second <= 32; ++second) {
        std::this_thread::sleep_until(began + std::chrono::seconds(second));
        if (second % 5 == 0) {
            std::string line = "X-Dribble: " + std::to_string(second) + "\r\n";
            for (Dribbler &d : dribblers)
                if (d.fd >= 0 && !closed_by_peer(d.fd))
                    (void)send(d.fd, line.data(), line.size(), MSG_NOSIGNAL);
        }
        // Those cut off come back at once, as an attacker would.
        for (Dribbler &d : dribblers) {
            if (d.fd < 0 || !closed_by_peer(d.fd))
                continue;
            close(d.fd);
            if (!d.closed_by_server && second <= REQUEST_SECONDS + 3)
                ++first_round_closed;
            d.closed_by_server = true;
            d.fd = open_partial(server.port(), start);
        }
        Clock::time_point sent = Clock::now();
        std::string reply = exchange(server.port(), head("GET", "/api/state") + "\r\n");
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
        ++asked;
        answered += status_in(reply) == 200;
        worst_ms = std::max(worst_ms, ms);
    }
    // The session's end must not wait for them either.
    Clock::time_point stopping = Clock::now();
    server.stop();
    double stop_ms = std::chrono::duration<double, std::milli>(Clock::now() - stopping).count();
    for (Dribbler &d : dribblers)
        if (d.fd >= 0)
            close(d.fd);
    EXPECT_LT(stop_ms, 1000) << "ms to stop while " << count << " connections dribbled";
    EXPECT_EQ(answered, asked) << "the page's requests answered while " << count << " connections dribbled";
    EXPECT_LT(worst_ms, 2000) << "the page's slowest answer, in ms, while " << count << " connections dribbled";
    EXPECT_EQ(first_round_closed, count) << "slow connections cut off within " << REQUEST_SECONDS + 3 << " s";
}
