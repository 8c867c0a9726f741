// The operation navigator: its view and the nodes selected in it.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host_calls.h"

namespace {

struct navigator_state {
    std::vector<host_tag> selection;
    int view = 0;
};

navigator_state &navigator()
{
    static navigator_state state;
    return state;
}

// The selection as the navigator hands it out: a node selected twice comes
// twice, or once by the reading of node-repeats.
std::vector<host_tag> selected_nodes()
{
    const std::vector<host_tag> &selection = navigator().selection;
    if (sim_reading(SIM_NODE_REPEATS) == SIM_NODE_REPEATS_KEPT)
        return selection;
    std::vector<host_tag> unique;
    for (host_tag tag : selection)
        if (std::find(unique.begin(), unique.end(), tag) == unique.end())
            unique.push_back(tag);
    return unique;
}

} // namespace

extern "C" {

HOSTUI_API int UF_UI_ONT_switch_view(int view)
{
    if (int code = host_enter("UF_UI_ONT_switch_view"))
        return code;
    navigator().view = view;
    return 0;
}

HOSTUI_API int UF_UI_ONT_ask_selected_nodes(int *count, host_tag **nodes)
{
    static const char op[] = "UF_UI_ONT_ask_selected_nodes";
    if (int code = host_enter(op)) {
        if (count)
            *count = 0;
        if (nodes)
            *nodes = nullptr;
        return code;
    }
    if (!count || !nodes)
        return host_refuse(op, HOST_ERR_NULL_ARGUMENT, "count or nodes is null");
    std::vector<host_tag> selection = selected_nodes();
    *count = static_cast<int>(selection.size());
    *nodes = nullptr;
    int nothing = sim_reading(SIM_NOTHING_SELECTED);
    if (selection.empty() && nothing == SIM_NOTHING_SELECTED_REFUSED)
        return host_refuse(op, HOST_ERR_FAILED, "nothing is selected in the navigator (reading nothing-selected=refused)");
    if (selection.empty() && nothing == SIM_NOTHING_SELECTED_NO_ARRAY)
        return 0;
    // An empty selection still hands out an array to give back (nothing-selected=empty-array).
    size_t size = selection.size() * sizeof(host_tag);
    auto *array = static_cast<host_tag *>(sim_memory_hand_out(size > 0 ? size : sizeof(host_tag), SIM_MEMORY_NODES));
    if (size > 0)
        std::memcpy(array, selection.data(), size);
    std::string what = "the array of " + std::to_string(selection.size()) +
                       (selection.size() == 1 ? " selected node" : " selected nodes");
    sim_memory_describe(array, what.c_str(), 0);
    *nodes = array;
    return 0;
}

SIMUI_API void sim_select(const host_tag *tags, int count)
{
    std::vector<host_tag> &selection = navigator().selection;
    selection.clear();
    for (int i = 0; tags && i < count; ++i)
        selection.push_back(tags[i]);
}

SIMUI_API int sim_selection_count(void)
{
    return static_cast<int>(navigator().selection.size());
}

SIMUI_API host_tag sim_selection_get(int index)
{
    const std::vector<host_tag> &selection = navigator().selection;
    if (index < 0 || static_cast<size_t>(index) >= selection.size())
        return 0;
    return selection[index];
}

SIMUI_API int sim_navigator_view(void)
{
    return navigator().view;
}

} // extern "C"
