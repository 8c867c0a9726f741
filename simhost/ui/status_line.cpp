// The window's status line and its busy light.
#include <string>

#include "host_calls.h"

namespace {

std::string &status_line()
{
    static std::string text;
    return text;
}

} // namespace

extern "C" {

HOSTUI_API int UF_UI_set_status(const char *text)
{
    static const char op[] = "UF_UI_set_status";
    if (int code = host_enter(op))
        return code;
    if (!text)
        return host_refuse(op, HOST_ERR_NULL_ARGUMENT, "the text is null");
    status_line() = text;
    const struct sim_hooks *hooks = sim_hooks();
    if (hooks->status)
        hooks->status(status_line().c_str());
    return 0;
}

HOSTUI_API int UF_UI_toggle_stoplight(int on)
{
    if (int code = host_enter("UF_UI_toggle_stoplight"))
        return code;
    const struct sim_hooks *hooks = sim_hooks();
    if (hooks->busy)
        hooks->busy(on);
    return 0;
}

SIMUI_API const char *sim_status(void)
{
    return status_line().c_str();
}

} // extern "C"
