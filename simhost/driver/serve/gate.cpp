#include "gate.h"

#include <cstdio>

#include <sys/random.h>

namespace serve {

std::string new_token()
{
    unsigned char bytes[32];
    size_t got = 0;
    while (got < sizeof bytes) {
        // getrandom may give fewer bytes than asked, so the loop goes on from got until all 32 are
        // there.
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0)
            return std::string();
        got += size_t(n);
    }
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
    // 32 bytes are 256 bits: 42 characters take 252, and the 4 left over are shifted up by 2 to
    // make the 43rd.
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
    // An empty token matches nothing, not even an empty header, so a failed new_token() opens no
    // /api/ path.
    if (token.empty() || given.size() != token.size())
        return false;
    unsigned char differ = 0;
    for (size_t i = 0; i < token.size(); ++i)
        differ |= static_cast<unsigned char>(given[i] ^ token[i]);
    return differ == 0;
}

std::string cookie_value(const std::string &header, const std::string &name)
{
    size_t at = 0;
    while (at < header.size()) {
        size_t end = header.find(';', at);
        if (end == std::string::npos)
            end = header.size();
        size_t first = header.find_first_not_of(' ', at);
        if (first < end) {
            size_t equals = header.find('=', first);
            if (equals < end && header.compare(first, equals - first, name) == 0)
                return header.substr(equals + 1, end - equals - 1);
        }
        at = end + 1;
    }
    return std::string();
}

} // namespace serve
