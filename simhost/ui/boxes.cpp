// Message boxes and file boxes.
#include <cstring>
#include <string>
#include <vector>

#include "host_calls.h"
#include "text/name_filter.h"

namespace {

// Room for a path well past the host's limit, so an overlong choice is
// refused whole instead of cut.
enum { CHOSEN_PATH_ROOM = 4096 };

} // namespace

extern "C" {

// A box closed by its window: no button was pressed, and the host's reading
// says what the caller is told (the Cancel button's code only where one is shown).
static int closed_response(const sim_message_dialog &shown)
{
    int reading = sim_reading(SIM_DIALOG_CLOSED);
    if (reading == SIM_DIALOG_CLOSED_MINUS_ONE)
        return -1;
    if (reading == SIM_DIALOG_CLOSED_CANCEL)
        for (int i = 0; i < 3; ++i)
            if (shown.show[i] && std::strcmp(shown.label[i], "Cancel") == 0)
                return shown.response[i];
    return 0;
}

HOSTUI_API int UF_UI_message_dialog(const char *title, int type, const char *const *lines, int line_count, int flag,
                                    struct host_button_set *buttons, int *response)
{
    static const char op[] = "UF_UI_message_dialog";
    (void)type;
    (void)flag;
    if (int code = host_enter(op)) {
        // The harshest reading of a failed call: it wrote its response first,
        // that of the first button shown, so only a caller that looks at the
        // result knows no one answered.
        if (response && buttons && sim_reading(SIM_FAILED_OUTPUTS) == SIM_FAILED_OUTPUTS_WRITTEN)
            for (int i = 2; i >= 0; --i)
                if (buttons->show[i])
                    *response = buttons->response[i];
        return code;
    }
    if (!buttons || !response)
        return host_refuse(op, HOST_ERR_NULL_ARGUMENT, "button set or response is null");
    if (line_count < 0 || (line_count > 0 && !lines))
        return host_refuse(op, HOST_ERR_BAD_ARGUMENT,
                           std::to_string(line_count) + " lines asked for" + (lines ? "" : " with a null line array"));
    for (int i = 0; i < line_count; ++i)
        if (!lines[i])
            return host_refuse(op, HOST_ERR_NULL_ARGUMENT,
                               "line " + std::to_string(i + 1) + " of " + std::to_string(line_count) + " is null");
    sim_message_dialog shown = {};
    shown.title = title ? title : "";
    shown.lines = lines;
    shown.line_count = line_count;
    int first_shown = -1;
    for (int i = 0; i < 3; ++i) {
        shown.show[i] = buttons->show[i];
        shown.response[i] = buttons->response[i];
        if (!buttons->show[i])
            continue;
        if (!buttons->label[i])
            return host_refuse(op, HOST_ERR_NULL_ARGUMENT,
                               "button " + std::to_string(i + 1) + " is shown but has no label");
        shown.label[i] = buttons->label[i];
        ++shown.shown;
        if (first_shown < 0)
            first_shown = i;
    }
    if (shown.shown == 0)
        return host_refuse(op, HOST_ERR_BAD_ARGUMENT, "no button is shown");
    const struct sim_hooks *hooks = sim_hooks();
    *response = hooks->message_dialog ? hooks->message_dialog(&shown) : buttons->response[first_shown];
    if (*response == SIM_CLOSED_WITHOUT_BUTTON) {
        *response = closed_response(shown);
        host_note("a message dialog closed without a button: response " + std::to_string(*response));
    }
    return 0;
}

// Without a hook the text goes nowhere and the call still succeeds.
HOSTUI_API int uc1601(const char *text, int mode)
{
    static const char op[] = "uc1601";
    (void)mode;
    if (int code = host_enter(op))
        return code;
    if (!text)
        return host_refuse(op, HOST_ERR_NULL_ARGUMENT, "the text is null");
    const struct sim_hooks *hooks = sim_hooks();
    if (hooks->message_box)
        hooks->message_box(text);
    return 0;
}

HOSTUI_API int UF_UI_create_filebox(const char *prompt, const char *title, const char *filter,
                                    const char *default_name, char *path, int *response)
{
    static const char op[] = "UF_UI_create_filebox";
    if (int code = host_enter(op))
        return code;
    if (!path || !response)
        return host_refuse(op, HOST_ERR_NULL_ARGUMENT, "path buffer or response is null");
    // A box that lists every file has no need to read its filter.
    bool matching = sim_reading(SIM_FILEBOX_FILTER) == SIM_FILEBOX_FILTER_MATCHING;
    std::string unreadable = matching ? simtext::filter_problem(filter ? filter : "") : std::string();
    if (!unreadable.empty()) {
        *response = HOST_RESPONSE_CANCEL;
        return host_refuse(op, HOST_ERR_BAD_ARGUMENT, unreadable);
    }
    sim_filebox box = {prompt ? prompt : "", title ? title : "", filter ? filter : "",
                       default_name ? default_name : "", matching && filter ? filter : ""};
    std::vector<char> chosen(CHOSEN_PATH_ROOM, '\0');
    const struct sim_hooks *hooks = sim_hooks();
    int picked = hooks->filebox ? hooks->filebox(&box, chosen.data(), chosen.size()) : 0;
    chosen.back() = '\0';
    if (!picked) {
        *response = HOST_RESPONSE_CANCEL;
        return 0;
    }
    size_t length = std::strlen(chosen.data());
    if (length > HOST_PATH_MAX) {
        *response = HOST_RESPONSE_CANCEL;
        return host_refuse(op, HOST_ERR_TEXT_TOO_LONG,
                           "the chosen path is " + std::to_string(length) + " bytes; a file box writes at most " +
                               std::to_string(HOST_PATH_MAX));
    }
    std::memcpy(path, chosen.data(), length + 1);
    *response = HOST_FILEBOX_CHOSEN;
    return 0;
}

} // extern "C"
