// The plug-in in-process on the stand-in host, driven by arbitrary bytes. The
// bytes set the scene (application, a small part, the dialog file and its
// list, the navigator's selection, host failures queued ahead), then act as
// the user while the dialog is open (picks, double-clicks, typed texts,
// buttons, any BLO_FILE entry, OK, Apply, Cancel, more failures, a new
// selection, the host's Undo) and answer whatever the plug-in asks (message dialogs, file
// boxes). Up to three runs an input; after each the host's accounting must
// hold.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

const int MAX_RUNS = 3, MAX_ACTIONS = 200, MAX_MEMBERS = 6, MAX_DEPTH = 2, MAX_ITEMS = 60;

FuzzedDataProvider *in = nullptr;
std::vector<host_tag> objects; // the part's, for selections
int file_entry = -1;           // the BLO_FILE entry running, for the file box

// The failable host operations the plug-in calls; checked against the host
// once, so a renamed operation cannot silently drop out.
const char *const failable_operations[] = {
    "UF_initialize",         "UF_ask_application_module", "UF_PART_ask_display_part",
    "UF_get_fail_message",   "UF_CFI_ask_file_exist",     "UF_SETUP_ask_setup",
    "UF_SETUP_ask_program_root", "UF_NCGROUP_cycle_members", "UF_ATTR_cycle",
    "UF_ATTR_assign",        "UF_UNDO_set_mark",          "UF_STYLER_create_dialog",   "UF_STYLER_ask_value",
    "UF_STYLER_set_value",   "UF_UI_message_dialog",      "UF_UI_create_filebox",
    "UF_UI_set_status",      "UF_UI_toggle_stoplight",    "UF_UI_ONT_ask_selected_nodes",
    "UF_UI_ONT_switch_view", "uc1601",                    nullptr};

const char *const buttons[] = {"ACTION_ABOUT", "ACTION_ADD_TEMPLATE", "ACTION_DEL", "NO_SUCH_BUTTON", nullptr};

const char *const titles[] = {"DESC1", "desc1", "DESC1 ", "TOOL_NUMBER", nullptr};

const int attribute_types[] = {HOST_ATTR_STRING, HOST_ATTR_INTEGER, HOST_ATTR_REAL,      HOST_ATTR_TIME,
                               HOST_ATTR_NULL,   HOST_ATTR_REFERENCE, HOST_ATTR_ANY, 0};

template <typename T> int rows(const T *table)
{
    int n = 0;
    while (table[n])
        ++n;
    return n;
}

template <typename T> T pick(const T *table)
{
    return table[in->ConsumeIntegralInRange(0, rows(table) - 1)];
}

void queue_failures(int count)
{
    for (int i = 0; i < count; ++i) {
        const char *operation = pick(failable_operations);
        int code = in->ConsumeBool() ? in->ConsumeIntegral<int>() : 1;
        sim_fail_queue(operation, code ? code : 1);
    }
}

// Attributes the host refuses (titles over 50 characters, texts over 132,
// a title twice, the filter type 6) are a part it cannot hold: left out.
void add_attributes(host_tag object)
{
    int count = in->ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < count; ++i) {
        std::string title = in->ConsumeBool() ? in->ConsumeRandomLengthString(60) : pick(titles);
        std::string text = in->ConsumeRandomLengthString(140);
        struct sim_attribute a = {};
        a.title = title.c_str();
        a.type = pick(attribute_types);
        a.integer = in->ConsumeIntegral<int>();
        a.real = in->ConsumeFloatingPoint<double>();
        a.text = text.c_str();
        sim_attribute_add(object, &a);
    }
}

void add_members(host_tag group, int depth)
{
    int count = in->ConsumeIntegralInRange(0, MAX_MEMBERS);
    for (int i = 0; i < count; ++i) {
        bool is_group = depth < MAX_DEPTH && in->ConsumeBool();
        std::string name = "OBJECT_" + std::to_string(objects.size());
        host_tag tag = sim_object_add(group, name.c_str(), is_group);
        objects.push_back(tag);
        add_attributes(tag);
        if (is_group)
            add_members(tag, depth + 1);
    }
}

void build_part()
{
    objects.clear();
    int kind = in->ConsumeIntegralInRange(0, 15);
    if (kind == 15) {
        sim_part_reset(0, 0); // no displayed part
        return;
    }
    sim_part_reset(1, 0);
    if (kind == 14)
        return; // a part without CAM setup
    host_tag root = sim_object_add(0, "NC_PROGRAM", 1);
    objects.push_back(root);
    add_attributes(root);
    add_members(root, 0);
}

// The velmora layout with fuzzed texts and list. Now and then one of the
// items the callback table names is left out, and UF_STYLER_create_dialog
// refuses the table.
void write_dialog_file()
{
    static const char *const menu_labels[] = {"Load", "Save", "Clear", "Restore", "From part", nullptr};
    int left_out = in->ConsumeIntegralInRange(0, 31); // 0 to 5: that line is missing
    std::string text = "dialog " + fuzz::dialog_word(in->ConsumeRandomLengthString(60)) + "\n";
    if (left_out != 0)
        text += "button ACTION_ABOUT \"About\"\n";
    if (left_out != 1) {
        text += "menu BLO_FILE";
        for (const char *const *label = menu_labels; *label; ++label)
            text += std::string(" ") + *label;
        text += "\n";
    }
    if (left_out != 2) {
        text += "list LIST_DESCR \"Templates\"\n";
        int items = in->ConsumeIntegralInRange(0, MAX_ITEMS);
        for (int i = 0; i < items; ++i)
            text += "item " + fuzz::dialog_word(in->ConsumeRandomLengthString(150)) + "\n";
    }
    if (left_out != 3)
        text += "text WIDE_S_DESC \"Description\"\n";
    if (left_out != 4)
        text += "button ACTION_ADD_TEMPLATE \"Add\"\n";
    if (left_out != 5)
        text += "button ACTION_DEL \"Clear\"\n";
    fuzz::write_file(fuzz::in_sandbox("velmora.dlg"), text);
}

// Mostly objects of the part; now and then a tag no object has.
void select_objects()
{
    std::vector<host_tag> tags;
    int count = in->ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < count; ++i) {
        if (!objects.empty() && in->ConsumeIntegralInRange(0, 7) != 7)
            tags.push_back(objects[in->ConsumeIntegralInRange<size_t>(0, objects.size() - 1)]);
        else
            tags.push_back(in->ConsumeIntegral<host_tag>());
    }
    sim_select(tags.data(), static_cast<int>(tags.size()));
}

void set_scene()
{
    int application = in->ConsumeIntegralInRange(0, 15);
    sim_set_application(application == 15 ? in->ConsumeIntegral<int>() : HOST_APPLICATION_CAM);
    build_part();
    write_dialog_file();
    select_objects();
    queue_failures(in->ConsumeIntegralInRange(0, 2));
}

int list_index()
{
    return in->ConsumeIntegralInRange(-1, sim_list_count());
}

void act(int action, int arg, const char *id)
{
    char refused[256];
    if (action == SIM_FILE_ENTRY)
        file_entry = arg;
    sim_dialog_action(action, arg, id, refused, sizeof refused); // a refused action is just not done
    file_entry = -1;
}

void run_dialog()
{
    for (int step = 0; step < MAX_ACTIONS && sim_dialog_is_open() && in->remaining_bytes() > 0; ++step) {
        switch (in->ConsumeIntegralInRange(0, 11)) {
        case 0: act(SIM_PICK, list_index(), nullptr); break;
        case 1: act(SIM_DOUBLE_CLICK, list_index(), nullptr); break;
        case 2: sim_text_type(in->ConsumeRandomLengthString(300).c_str()); break;
        case 3: act(SIM_ENTER, 0, nullptr); break;
        case 4: act(SIM_PRESS, 0, pick(buttons)); break;
        case 5: act(SIM_FILE_ENTRY, in->ConsumeBool() ? in->ConsumeIntegral<int>() : in->ConsumeIntegralInRange(0, 5),
                    nullptr);
            break;
        case 6: act(SIM_APPLY, 0, nullptr); break;
        case 7: act(SIM_OK, 0, nullptr); break;
        case 8: select_objects(); break;
        case 9: queue_failures(1); break;
        case 10: act(SIM_CANCEL, 0, nullptr); break;
        case 11: sim_undo(nullptr, nullptr); break; // the host's Undo, between callbacks
        }
    }
}

// Any shown button; the host refuses a message dialog that shows none.
int answer_message(const struct sim_message_dialog *dialog)
{
    int first = in->ConsumeIntegralInRange(0, 2);
    for (int i = 0; i < 3; ++i) {
        int button = (first + i) % 3;
        if (dialog->show[button])
            return dialog->response[button];
    }
    fuzz::finding("a message dialog with no button shown reached the user");
}

int answer_filebox(const struct sim_filebox *, char *path, size_t path_size)
{
    std::string chosen;
    switch (in->ConsumeIntegralInRange(0, 8)) {
    case 0: return 0; // closed without a choice
    case 1:
        chosen = fuzz::in_sandbox("list.txt");
        fuzz::write_file(chosen, in->ConsumeRandomLengthString(3000));
        break;
    case 2: chosen = fuzz::in_sandbox("list.txt"); break;  // as an earlier box left it, or missing
    case 3: chosen = fuzz::in_sandbox("saved.txt"); break; // what a save wrote, or missing
    case 4: chosen = fuzz::in_sandbox("no-such-folder/list.txt"); break;
    case 5: chosen = fuzz::sandbox(); break; // a folder
    case 6:
        // A device for saving, refused as no file; loading gets a missing file.
        chosen = file_entry == 1 ? "/dev/full" : fuzz::in_sandbox("missing.txt");
        break;
    case 7: chosen = fuzz::in_sandbox(std::string(300, 'a')); break; // past the host's path buffer
    case 8: chosen = fuzz::in_sandbox("шаблоны операций.txt"); break;
    }
    if (chosen.size() >= path_size)
        return 0;
    std::memcpy(path, chosen.c_str(), chosen.size() + 1);
    return 1;
}

void refused_dialog_file(const char *file, int line, const char *what)
{
    fuzz::finding(std::string("the host refused the dialog file the target wrote: ") + (file ? file : "?") + ":" +
                  std::to_string(line) + ": " + (what ? what : ""));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The merge lists attributes on standard output; libFuzzer reports on standard error.
    if (!std::freopen("/dev/null", "w", stdout))
        fuzz::finding("cannot send standard output to /dev/null");
    for (const char *const *operation = failable_operations; *operation; ++operation) {
        int failable = 0;
        if (!sim_operation_known(*operation, &failable) || !failable)
            fuzz::finding(std::string("the host has no failable operation ") + *operation);
    }
    struct sim_hooks &hooks = fuzz::hooks();
    hooks.message_dialog = answer_message;
    hooks.filebox = answer_filebox;
    hooks.run_dialog = run_dialog;
    hooks.input_error = refused_dialog_file;
    fuzz::install_hooks();
    sim_dialog_file_set(fuzz::in_sandbox("velmora.dlg").c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    in = &provider;
    fuzz::clear_sandbox();
    sim_fail_clear();
    for (int run = 0; run < MAX_RUNS && (run == 0 || provider.remaining_bytes() > 0); ++run) {
        set_scene();
        fuzz::run_plugin_checked();
    }
    sim_fail_clear();
    in = nullptr;
    return 0;
}
