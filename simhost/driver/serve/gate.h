// Who may talk to a browser session: the run's token and the Host header.
// A page on another site cannot read the token, and a name that resolves to
// 127.0.0.1 by a trick (DNS rebinding) still sends its own Host.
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

// The value of cookie NAME in a Cookie header; empty when it has none.
std::string cookie_value(const std::string &header, const std::string &name);

} // namespace serve

#endif
