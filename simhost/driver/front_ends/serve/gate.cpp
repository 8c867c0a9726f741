#include "gate.h"

#include <cctype>
#include <cstdio>

#include "platform/platform.h"

namespace serve {

std::string new_token()
{
    unsigned char bytes[32];
    if (!random_bytes(bytes, sizeof bytes))
        return std::string();
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string token;
    unsigned bits = 0, have = 0;
    for (unsigned char b : bytes) {
        bits = (bits << 8) | b;
        have += 8;
        while (have >= 6) {
            have -= 6;
            token += digits[(bits >> have) & 63];
        }
    }
    if (have > 0)
        token += digits[(bits << (6 - have)) & 63];
    return token;
}

bool host_allowed(const std::string &host, int port)
{
    std::string suffix = ":" + std::to_string(port);
    return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
}

bool token_matches(const std::string &given, const std::string &token)
{
    if (token.empty() || given.size() != token.size())
        return false;
    unsigned char differ = 0;
    for (size_t i = 0; i < token.size(); ++i)
        differ |= static_cast<unsigned char>(given[i] ^ token[i]);
    return differ == 0;
}

namespace {

bool is_api(const std::string &path)
{
    return path.compare(0, 5, "/api/") == 0;
}

// The requests whose body the server reads (and counts) itself.
bool takes_body(const std::string &method, const std::string &path)
{
    return method == "POST" && (path == "/api/act" || path == "/api/answer" || path == "/api/quit");
}

} // namespace

bool plain_coding(const std::string &content_encoding)
{
    return content_encoding.empty() || content_encoding == "identity";
}

std::string media_type(const std::string &content_type)
{
    std::string type = content_type.substr(0, content_type.find(';'));
    while (!type.empty() && type.back() == ' ')
        type.pop_back();
    for (char &c : type)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return type;
}

Verdict judge(const Asked &asked, int port, const std::string &token)
{
    if (asked.repeated || !host_allowed(asked.host, port))
        return REFUSE_FORBIDDEN;
    if (asked.method != "GET" && asked.method != "HEAD" && asked.method != "POST")
        return REFUSE_METHOD;
    if (is_api(asked.path)) {
        if (!token_matches(asked.token_header, token))
            return REFUSE_FORBIDDEN;
        // The page's origin is the address it was loaded from, which the
        // Host of its own requests names.
        if (!asked.origin.empty() && asked.origin != "http://" + asked.host)
            return REFUSE_FORBIDDEN;
        if (!asked.fetch_site.empty() && asked.fetch_site != "same-origin")
            return REFUSE_FORBIDDEN;
    } else if (asked.query_token && !token_matches(asked.token_in_query, token)) {
        return REFUSE_FORBIDDEN;
    }
    if (takes_body(asked.method, asked.path)) {
        if (!asked.body)
            return PASS;
        bool json = media_type(asked.content_type) == "application/json";
        return json && plain_coding(asked.content_encoding) ? PASS : REFUSE_TYPE;
    }
    // Anything else would have its body read whole, however long.
    if (asked.method == "POST")
        return REFUSE_NOT_FOUND;
    return asked.body ? REFUSE_BODY : PASS;
}

int status_of(Verdict verdict)
{
    switch (verdict) {
    case PASS:
        return 200;
    case REFUSE_FORBIDDEN:
        return 403;
    case REFUSE_NOT_FOUND:
        return 404;
    case REFUSE_METHOD:
        return 405;
    case REFUSE_BODY:
        return 413;
    case REFUSE_TYPE:
        return 415;
    }
    return 403;
}

} // namespace serve
