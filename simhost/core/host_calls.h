// What every failable host operation of both libraries does on entry, and how
// it refuses. Header-only and built on the C surface alone, so libhostui uses
// it across the library boundary.
#ifndef SIMHOST_HOST_CALLS_H
#define SIMHOST_HOST_CALLS_H

#include <string>

#include "sim_control.h"

// The host's own error codes; their texts are the table in surface.cpp.
enum host_error_code {
    HOST_ERR_FAILED = 1,
    HOST_ERR_NULL_ARGUMENT = 1001,
    HOST_ERR_INVALID_TAG,
    HOST_ERR_NOT_A_GROUP,
    HOST_ERR_NO_PROGRAM_ROOT,
    HOST_ERR_BAD_TITLE,
    HOST_ERR_BAD_ATTR_TYPE,
    HOST_ERR_TEXT_TOO_LONG,
    HOST_ERR_NO_CONTEXT,
    HOST_ERR_NO_DIALOG,
    HOST_ERR_DIALOG_OPEN,
    HOST_ERR_BAD_TABLE,
    HOST_ERR_UNKNOWN_ITEM,
    HOST_ERR_BAD_ITEM_ATTR,
    HOST_ERR_INDEX_RANGE,
    HOST_ERR_BAD_ARGUMENT,
    HOST_ERR_FOREIGN_MEMORY,
    HOST_ERR_TOO_MANY_MARKS
};

inline void host_note(const std::string &utf8)
{
    const struct sim_hooks *hooks = sim_hooks();
    if (hooks && hooks->note)
        hooks->note(utf8.c_str());
}

// Passes on what the plug-in printed so far, then takes a failure queued for
// the operation: its code, or 0 to go on. An operation that returns no code
// says what it returns instead (UF_PART_ask_display_part: "tag 0").
inline int host_enter(const char *operation, const char *returns_instead = nullptr)
{
    sim_capture_drain(0);
    int code = 0;
    if (!sim_fail_take(operation, &code))
        return 0;
    std::string note = std::string("injected failure: ") + operation + " returns ";
    if (returns_instead)
        note += std::string(returns_instead) + " (code " + std::to_string(code) + ")";
    else
        note += std::to_string(code);
    host_note(note);
    return code;
}

// A refusal: the note names the operation and what is wrong (UTF-8).
inline int host_refuse(const char *operation, int code, const std::string &what)
{
    host_note(std::string(operation) + ": " + what + " (code " + std::to_string(code) + ")");
    return code;
}

#endif
