// Inside libhostcore: how the part and the undo journal meet.
#ifndef SIMHOST_UNDO_H
#define SIMHOST_UNDO_H

#include <string>

#include "sim_control.h"

// An attribute as it was before a change (existed false: there was none).
struct undo_value {
    bool existed = false;
    int type = 0;
    int integer = 0;
    double real = 0;
    std::string text; // 1251
};

// part.cpp, before UF_ATTR_assign changes an attribute: keeps what it was
// (existed false: there was none) while any mark could take it back; while
// none is set it keeps nothing.
void undo_journal(host_tag object, const char *title, bool existed, int type, int integer, double real,
                  const std::string &text);
// A new part: its marks and journal go (the count of marks set stays).
void undo_forget();
// undo.cpp, taking a change back: the attribute as it was, or gone.
void part_put_back(host_tag object, const std::string &title, const undo_value &before);

#endif
