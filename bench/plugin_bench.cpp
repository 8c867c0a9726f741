// The plug-in's work that grows with the part or the list: Apply over N
// selected nodes, the merge from a part of N members with ten attributes
// each, loading and saving an N-line template file. Each floor makes the
// host calls the plug-in makes for the same result, from a bare callback
// table: the same dialog, callbacks, host contexts, answers and files; the
// merge's floor writes the same listing to the same null device.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

const char description[] = "ROUGH POCKET Z-12.0 D16 STEP 9.6";
enum { REWRITE = 1, APPEND = 2, CANCEL = 3 };

// A record that holds nothing of the host's any more goes back empty:
// UF_STYLER_free_value frees whatever its value points at.
void release_empty(struct host_item_value *record)
{
    std::memset(&record->value, 0, sizeof record->value);
    record->count = 0;
    UF_STYLER_free_value(record);
}

struct host_item_value item(const char *id, int attr, int subitem)
{
    struct host_item_value record;
    std::memset(&record, 0, sizeof record);
    record.item_id = id;
    record.item_attr = attr;
    record.subitem_index = subitem;
    return record;
}

int ask_rewrite_append_cancel(const char *title, int line_count)
{
    static const char *const lines[] = {"", "", ""};
    struct host_button_set buttons = {{1, 1, 1}, 0, {"Rewrite", "Append", "Cancel"}, {REWRITE, APPEND, CANCEL}};
    int response = 0;
    UF_UI_message_dialog(title, HOST_MESSAGE_QUESTION, lines, line_count, 1, &buttons, &response);
    return response;
}

std::vector<bench::attribute_text> ten_attributes(int i)
{
    return {{"DESC1", HOST_ATTR_STRING, 0, 0, "ROUGH POCKET " + std::to_string(i)},
            {"TOOL_NUMBER", HOST_ATTR_INTEGER, i % 40, 0, ""},
            {"TOOL_DIAMETER", HOST_ATTR_REAL, 0, 16.0, ""},
            {"STEPOVER", HOST_ATTR_REAL, 0, 9.6, ""},
            {"SPINDLE_RPM", HOST_ATTR_INTEGER, 1200, 0, ""},
            {"MATERIAL", HOST_ATTR_REFERENCE, 0, 0, "AL6061"},
            {"NOTE", HOST_ATTR_NULL, 0, 0, ""},
            {"CHECKED", HOST_ATTR_TIME, 0, 0, "2007-05-15 08:45"},
            {"PROGRAMMER", HOST_ATTR_STRING, 0, 0, "PETROV I.S."},
            {"STOCK_Z", HOST_ATTR_REAL, 0, 0.5, ""}};
}

// An N-line template file, made once for each N.
std::string template_file(int n)
{
    static std::map<int, std::string> made;
    auto known = made.find(n);
    if (known != made.end())
        return known->second;
    std::string path = bench::temporary_file("templates-" + std::to_string(n) + ".txt");
    std::FILE *file = std::fopen(path.c_str(), "w");
    for (int i = 0; i < n; ++i)
        std::fprintf(file, "FINISH CONTOUR Z-2.0 D10 R2 %06d\n", i);
    std::fclose(file);
    return made[n] = path;
}

std::string existing_file(const char *name)
{
    std::string path = bench::temporary_file(name);
    std::fclose(std::fopen(path.c_str(), "w"));
    return path;
}

// ---- The floor's handlers ----

// Writes the first count / share nodes of the selection: with share 2, a
// selection that names every object twice, in two runs, is written once.
void floor_apply_share(int dialog_id, int share)
{
    int count = 0;
    host_tag *nodes = nullptr;
    UF_UI_ONT_ask_selected_nodes(&count, &nodes);
    count /= share;
    UF_UI_toggle_stoplight(1);
    struct host_item_value text = item("WIDE_S_DESC", HOST_ITEM_VALUE, 0);
    UF_STYLER_ask_value(dialog_id, &text);
    char name[100];
    std::snprintf(name, sizeof name, "velmora: DESC1 = \"%.40s\" on %d objects", text.value.string, count);
    int mark = 0;
    UF_UNDO_set_mark(HOST_UNDO_VISIBLE, name, &mark);
    struct host_attr_value value;
    std::memset(&value, 0, sizeof value);
    value.type = HOST_ATTR_STRING;
    value.value.text = text.value.string;
    for (int i = 0; i < count; ++i)
        UF_ATTR_assign(nodes[i], "DESC1", value);
    UF_free(nodes);
    UF_UI_toggle_stoplight(0);
    UF_UI_set_status(text.value.string);
    UF_STYLER_free_value(&text);
}

void floor_apply(int dialog_id)
{
    floor_apply_share(dialog_id, 1);
}

void floor_apply_twice_named(int dialog_id)
{
    floor_apply_share(dialog_id, 2);
}

void print_attribute(const char *title, const struct host_attr_value &value)
{
    switch (value.type) {
    case HOST_ATTR_INTEGER: std::printf("%s = %d (INTEGER)\n", title, value.value.integer); break;
    case HOST_ATTR_REAL: std::printf("%s = %f (FLOATING POINT)\n", title, value.value.real); break;
    case HOST_ATTR_NULL: std::printf("%s = (NULL)\n", title); break;
    case HOST_ATTR_STRING: std::printf("%s = %s (STRING)\n", title, value.value.text); break;
    case HOST_ATTR_REFERENCE: std::printf("%s = %s (REFERENCE)\n", title, value.value.text); break;
    default: break;
    }
}

// The members presented so far, each cycled in its turn after the root's
// cycling, as the plug-in reaches a program's members whatever the host's
// cycling of the root presents.
struct floor_walk {
    int dialog_id;
    std::vector<host_tag> members;
};

host_logical floor_visit(host_tag member, void *data)
{
    floor_walk &walk = *static_cast<floor_walk *>(data);
    walk.members.push_back(member);
    int dialog_id = walk.dialog_id;
    int index = 0;
    for (;;) {
        char title[HOST_ATTR_TITLE_SIZE];
        struct host_attr_value value;
        if (UF_ATTR_cycle(member, &index, HOST_ATTR_ANY, title, &value) != 0 || index == 0)
            break;
        print_attribute(title, value);
        if (value.type == HOST_ATTR_STRING && std::strcmp(title, "DESC1") == 0) {
            struct host_item_value record = item("LIST_DESCR", HOST_ITEM_LIST_INSERT, 0);
            record.value.string = value.value.text;
            UF_STYLER_set_value(dialog_id, &record);
            record = item("LIST_DESCR", HOST_ITEM_VALUE, 0);
            record.value.string = value.value.text;
            UF_STYLER_set_value(dialog_id, &record);
            release_empty(&record);
        }
        if (value.type == HOST_ATTR_STRING || value.type == HOST_ATTR_REFERENCE)
            UF_free(value.value.text);
    }
    return 1;
}

void clear_list(int dialog_id)
{
    struct host_item_value record = item("LIST_DESCR", HOST_ITEM_LIST_DELETE, -1);
    UF_STYLER_set_value(dialog_id, &record);
    release_empty(&record);
}

void floor_merge(int dialog_id)
{
    if (ask_rewrite_append_cancel("Merge List with PRT..?", 3) == REWRITE)
        clear_list(dialog_id);
    host_tag setup = 0, root = 0;
    UF_SETUP_ask_setup(&setup);
    UF_SETUP_ask_program_root(setup, &root);
    floor_walk walk{dialog_id, {}};
    UF_NCGROUP_cycle_members(root, floor_visit, &walk);
    for (size_t i = 0; i < walk.members.size(); ++i)
        UF_NCGROUP_cycle_members(walk.members[i], floor_visit, &walk);
}

bool choose(char *path)
{
    int response = 0;
    UF_UI_create_filebox("Specify file name", "File", "*.txt", "", path, &response);
    return response == HOST_FILEBOX_CHOSEN;
}

void floor_load(int dialog_id)
{
    char path[HOST_PATH_SIZE];
    int status = 1;
    if (!choose(path) || UF_CFI_ask_file_exist(path, &status) != 0 || status != 0)
        return;
    int answer = ask_rewrite_append_cancel("Merge List with file..?", 1);
    std::FILE *file = std::fopen(path, "r");
    if (!file)
        return;
    // The whole file at once, then a line at a time: lines of the benchmark's
    // file are short and end in LF. Read before the list is cleared, as the
    // plug-in reads its first block, and into a buffer kept from run to run,
    // as the plug-in's is: a buffer taken from the heap between the clear and
    // the inserts changes how glibc hands out the host's freed list strings,
    // which made the inserts a fifth slower at 1,000 items and a quarter
    // faster at 100,000, with nothing of the plug-in's work in it.
    static std::string text;
    text.clear();
    char block[65536];
    for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
        text.append(block, got);
    std::fclose(file);
    if (answer == REWRITE)
        clear_list(dialog_id);
    struct host_item_value all = item("LIST_DESCR", HOST_ITEM_LIST_ALL, 0);
    UF_STYLER_ask_value(dialog_id, &all);
    int position = all.count;
    UF_free_string_array(all.count, all.value.strings);
    release_empty(&all);
    struct host_item_value insert = item("LIST_DESCR", HOST_ITEM_LIST_INSERT, 0);
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        text[end] = '\0';
        insert.subitem_index = position++;
        insert.value.string = &text[start];
        UF_STYLER_set_value(dialog_id, &insert);
    }
    release_empty(&insert);
}

void floor_save(int dialog_id)
{
    char path[HOST_PATH_SIZE];
    int status = 1;
    if (!choose(path))
        return;
    UF_CFI_ask_file_exist(path, &status);
    if (status == 0 && ask_rewrite_append_cancel("Merge List with file..?", 1) == CANCEL)
        return;
    // The same result as the plug-in's save: the whole new list takes the
    // old file's place in one rename, on the disk before and after it. The
    // temporary is made new each time beside the file, as the plug-in's is.
    std::string temporary = std::string(path) + ".floor~";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    std::FILE *file = fdopen(fd, "w");
    if (!file) {
        close(fd);
        return;
    }
    struct host_item_value all = item("LIST_DESCR", HOST_ITEM_LIST_ALL, 0);
    if (UF_STYLER_ask_value(dialog_id, &all) == 0 && all.value.strings) {
        for (int i = 0; i < all.count; ++i) {
            std::fputs(all.value.strings[i], file);
            std::putc('\n', file);
        }
        UF_free_string_array(all.count, all.value.strings);
    }
    std::fflush(file);
    fsync(fileno(file));
    std::fclose(file);
    std::rename(temporary.c_str(), path);
    std::string folder(path);
    folder.erase(folder.find_last_of('/') + 1);
    int folder_fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd >= 0) {
        fsync(folder_fd);
        close(folder_fd);
    }
    release_empty(&all);
}

void floor_file_entry(int dialog_id, int entry)
{
    switch (entry) {
    case 0: floor_load(dialog_id); break;
    case 1: floor_save(dialog_id); break;
    case 4: floor_merge(dialog_id); break;
    default: break;
    }
}

const bench::floor_handlers floor = {floor_apply, floor_file_entry};
const bench::floor_handlers floor_twice_named = {floor_apply_twice_named, floor_file_entry};

// ---- The cases ----

void each_item(benchmark::State &state)
{
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void apply_scene(benchmark::State &state)
{
    std::vector<host_tag> nodes = bench::flat_part(static_cast<int>(state.range(0)), nullptr);
    sim_select(nodes.data(), static_cast<int>(nodes.size()));
}

// Each Apply sets an undo mark and journals what it replaces; the host's
// undo state starts afresh each time, as a session could set no more.
void apply_loop(benchmark::State &state)
{
    sim_text_type(description);
    for (auto _ : state) {
        bench::act(state, SIM_APPLY, 0);
        sim_undo_reset();
    }
}

void apply_measured(benchmark::State &state)
{
    apply_scene(state);
    bench::in_plugin_dialog(state, [&] { apply_loop(state); });
    each_item(state);
}

void apply_floor(benchmark::State &state)
{
    apply_scene(state);
    bench::in_floor_dialog(state, floor, [&] { apply_loop(state); });
    each_item(state);
}

// The navigator's array names each of the N operations twice: all of them,
// then all again.
void repeated_scene(benchmark::State &state)
{
    std::vector<host_tag> nodes = bench::flat_part(static_cast<int>(state.range(0)), nullptr);
    std::vector<host_tag> twice(nodes);
    twice.insert(twice.end(), nodes.begin(), nodes.end());
    sim_select(twice.data(), static_cast<int>(twice.size()));
}

void apply_repeated_measured(benchmark::State &state)
{
    repeated_scene(state);
    bench::in_plugin_dialog(state, [&] { apply_loop(state); });
    each_item(state);
}

void apply_repeated_floor(benchmark::State &state)
{
    repeated_scene(state);
    bench::in_floor_dialog(state, floor_twice_named, [&] { apply_loop(state); });
    each_item(state);
}

void merge_loop(benchmark::State &state)
{
    bench::answer_with("Rewrite", "");
    bench::output_to_null quiet;
    for (auto _ : state)
        bench::act(state, SIM_FILE_ENTRY, 4);
}

void merge_measured(benchmark::State &state)
{
    bench::flat_part(static_cast<int>(state.range(0)), ten_attributes);
    bench::in_plugin_dialog(state, [&] { merge_loop(state); });
    each_item(state);
}

void merge_floor(benchmark::State &state)
{
    bench::flat_part(static_cast<int>(state.range(0)), ten_attributes);
    bench::in_floor_dialog(state, floor, [&] { merge_loop(state); });
    each_item(state);
}

void load_loop(benchmark::State &state)
{
    bench::answer_with("Rewrite", template_file(static_cast<int>(state.range(0))));
    for (auto _ : state)
        bench::act(state, SIM_FILE_ENTRY, 0);
}

void load_measured(benchmark::State &state)
{
    bench::in_plugin_dialog(state, [&] { load_loop(state); });
    each_item(state);
}

void load_floor(benchmark::State &state)
{
    bench::in_floor_dialog(state, floor, [&] { load_loop(state); });
    each_item(state);
}

// The list is filled from the N-line file first, by the same side.
void save_loop(benchmark::State &state)
{
    bench::answer_with("Rewrite", template_file(static_cast<int>(state.range(0))));
    bench::act(state, SIM_FILE_ENTRY, 0);
    bench::answer_with("Rewrite", existing_file("saved.txt"));
    for (auto _ : state)
        bench::act(state, SIM_FILE_ENTRY, 1);
}

void save_measured(benchmark::State &state)
{
    bench::in_plugin_dialog(state, [&] { save_loop(state); });
    each_item(state);
}

void save_floor(benchmark::State &state)
{
    bench::in_floor_dialog(state, floor, [&] { save_loop(state); });
    each_item(state);
}

} // namespace

const bench::bench_case bench::plugin_cases[] = {
    {"apply", apply_measured, apply_floor},
    {"apply-repeated", apply_repeated_measured, apply_repeated_floor},
    {"merge", merge_measured, merge_floor},
    {"template-load", load_measured, load_floor},
    {"template-save", save_measured, save_floor},
    {nullptr, nullptr, nullptr},
};
