// The page's actions, as the session lines a script would hold.
#ifndef SIMHOST_SERVE_PAGE_ACTION_H
#define SIMHOST_SERVE_PAGE_ACTION_H

#include <string>

#include <nlohmann/json.hpp>

namespace serve {

// One action of the page as its line; false with what is wrong.
bool line_of(const nlohmann::json &action, std::string &line, std::string &problem);
// A path's bytes as the page names a file box entry (letters, digits and
// "-._~/" as they are, every other byte as %XX), and back; false when the
// id is not of that form.
std::string byte_id(const std::string &bytes);
bool from_byte_id(const std::string &id, std::string &bytes);

} // namespace serve

#endif
