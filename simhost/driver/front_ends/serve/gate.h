// Who may talk to a browser session. The page keeps the run's token in its
// tab and sends it in a header of its own, which no other page can make a
// browser send: a form or a plain fetch from another origin carries cookies
// but never a custom header, and this session sets no cookie. The browser's
// own word on where a request comes from (Origin, Sec-Fetch-Site) must name
// the page's origin whenever it is given. A name that resolves to 127.0.0.1
// by a trick (DNS rebinding) still sends its own Host.
#ifndef SIMHOST_SERVE_GATE_H
#define SIMHOST_SERVE_GATE_H

#include <string>

namespace serve {

// 256 random bits from the system, in base64url (43 letters, digits, '-'
// and '_'); empty when the system has no randomness to give.
std::string new_token();

// Host is 127.0.0.1:PORT or localhost:PORT, nothing else.
bool host_allowed(const std::string &host, int port);

// Compares in time independent of where the texts differ.
bool token_matches(const std::string &given, const std::string &token);

// What the gate looks at in a request; absent headers are empty.
struct Asked {
    std::string method, path;
    std::string host, origin, fetch_site; // Host, Origin, Sec-Fetch-Site
    std::string token_header;             // X-Simhost-Token
    bool query_token = false;             // ?token= in the address
    std::string token_in_query;
    bool body = false; // a Content-Length above 0, or a Transfer-Encoding
    std::string content_type, content_encoding;
    // Host or X-Simhost-Token given more than once: which one a proxy or the
    // library takes is not ours to guess.
    bool repeated = false;
};

enum Verdict {
    PASS,
    REFUSE_FORBIDDEN, // 403: not this session's page
    REFUSE_NOT_FOUND, // 404, before any body is read
    REFUSE_METHOD,    // 405
    REFUSE_BODY,      // 413: a body where none is taken
    REFUSE_TYPE,      // 415: a body that is not plain JSON
};

// A request that repeats its Host or its token is refused whatever they say.
// The page's own files are served to any request to this server's address
// (they hold nothing of the session); an address with a wrong token is
// refused. Everything under /api/ needs the token in X-Simhost-Token, and an
// Origin and Sec-Fetch-Site, where given, of the page's own origin. Bodies
// are taken only by the POSTs to /api/act, /api/answer and /api/quit, which
// count them, and only as JSON with no content coding (a compressed body would grow
// past any count of what was sent).
Verdict judge(const Asked &asked, int port, const std::string &token);

// No content coding: none given, or "identity".
bool plain_coding(const std::string &content_encoding);

// A Content-Type's media type: what comes before any ';', with trailing
// blanks removed, in lower case.
std::string media_type(const std::string &content_type);

// The HTTP status of a refusal.
int status_of(Verdict verdict);

} // namespace serve

#endif
