// libhostui through its C surface: the dialog file, the callback table, the
// user's actions, item values and what their asks hand out, the boxes.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "host_test.h"

namespace {

// Dialog items are 1251 on the host side; these tests use ASCII texts.
const char small_dialog[] =
    "dialog \"Test dialog\"\n"
    "button ACTION_ABOUT \"About\"\n"
    "menu BLO_FILE \"Load\" \"Save\" \"Clear\"\n"
    "list LIST_DESCR \"Templates\"\n"
    "item \"A\"\n"
    "item \"B\"\n"
    "item \"C\"\n"
    "text WIDE_S_DESC \"Description\"\n"
    "button ACTION_ADD_TEMPLATE \"Add\"\n"
    "button ACTION_DEL \"Clear\"\n";

// The id is copied into a string, so an event can be compared after the dialog and its callback
// data are gone.
struct event_seen {
    int kind;
    std::string item;
    int value;
};

// The plug-in's side: every row calls this with its kind.
using handler = std::function<int(int kind, int dialog_id, host_item_value *event)>;

// The host's callback signature does not say which kind fired, so the kind is built into the
// function as a template argument. The data pointer must be the address of a handler, because the
// cast back from void * is not checked.
template <int Kind>
int trampoline(int dialog_id, void *data, host_item_value *event)
{
    return (*static_cast<handler *>(data))(Kind, dialog_id, event);
}

// Three rows belong to the dialog itself and the others to its items. An item may have a row for
// each kind, as LIST_DESCR has for activate and double-click. The last row, with the terminator
// kind, ends the table.
const host_callback_row full_table[] = {
    {"UF_STYLER_DIALOG_INDEX", HOST_CB_CONSTRUCT, 0, trampoline<HOST_CB_CONSTRUCT>},
    {"UF_STYLER_DIALOG_INDEX", HOST_CB_OK, 0, trampoline<HOST_CB_OK>},
    {"UF_STYLER_DIALOG_INDEX", HOST_CB_APPLY, 0, trampoline<HOST_CB_APPLY>},
    {"ACTION_ABOUT", HOST_CB_ACTIVATE, 0, trampoline<HOST_CB_ACTIVATE>},
    {"BLO_FILE", HOST_CB_ACTIVATE, 0, trampoline<HOST_CB_ACTIVATE>},
    {"LIST_DESCR", HOST_CB_ACTIVATE, 0, trampoline<HOST_CB_ACTIVATE>},
    {"LIST_DESCR", HOST_CB_DOUBLE_CLICK, 0, trampoline<HOST_CB_DOUBLE_CLICK>},
    {"WIDE_S_DESC", HOST_CB_ACTIVATE, 0, trampoline<HOST_CB_ACTIVATE>},
    {"ACTION_ADD_TEMPLATE", HOST_CB_ACTIVATE, 0, trampoline<HOST_CB_ACTIVATE>},
    {"ACTION_DEL", HOST_CB_ACTIVATE, 0, trampoline<HOST_CB_ACTIVATE>},
    {"UF_STYLER_NULL_OBJECT", HOST_CB_TERMINATOR, 0, nullptr}};
// The terminator is counted too, so this is 11.
const int full_rows = sizeof full_table / sizeof full_table[0];

// A test passes its user actions to run(), which hands them to the run_dialog hook; the host calls
// that hook while the dialog is open. Callbacks triggered by those actions go through the
// trampolines to `plugin`, which logs them in `events`. The log keeps growing over several runs,
// so a test that loops clears it.
class UiTest : public HostTest {
protected:
    std::filesystem::path folder;
    std::vector<event_seen> events;
    // Set by the construct callback and kept after the dialog closes, which lets a test try a
    // stale id. A table without a construct row leaves it as it was.
    int dialog_id = 0;
    // What the OK callback answers; every other callback answers 0.
    int ok_result = 1;
    handler plugin = [this](int kind, int id, host_item_value *event) {
        // Construct comes first, so the id learned here is the one later callbacks are compared
        // with.
        if (kind == HOST_CB_CONSTRUCT)
            dialog_id = id;
        EXPECT_EQ(id, dialog_id) << "every callback gets the open dialog's id";
        EXPECT_EQ(event->reason, kind) << "the callback data names the kind that fired";
        events.push_back({kind, event->item_id, event->value.integer});
        // Only OK has a settable answer: 1 lets the dialog close, 0 keeps it open.
        return kind == HOST_CB_OK ? ok_result : 0;
    };

    void SetUp() override
    {
        // The base goes first, since it installs the hooks and resets the scene that the dialog
        // file is then set for.
        HostTest::SetUp();
        // The process id and the test name keep tests that run at the same time in separate
        // processes out of each other's folders.
        folder = std::filesystem::temp_directory_path() /
                 ("simhost-ui-test-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        use_dialog_file(small_dialog);
    }

    void TearDown() override
    {
        std::filesystem::remove_all(folder);
        HostTest::TearDown();
    }

    void use_dialog_file(const std::string &content, const char *name = "velmora.dlg")
    {
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before the path is handed over. Binary mode keeps the line ends as written. Using the
        // same name again replaces the old content.
        std::ofstream(folder / name, std::ios::binary) << content;
        sim_dialog_file_set((folder / name).string().c_str());
    }

    // Opens the dialog, runs `inside` while it is open, returns create's result.
    int run(std::function<void()> inside, const host_callback_row *table = full_table, int rows = full_rows,
            const char *name = "velmora.dlg")
    {
        // This has to be stored before the create call, which does not return until the dialog is
        // closed and runs the actions on the way.
        record.run_dialog = std::move(inside);
        // Preset so that a create call that writes no response shows up as -7 in last_response.
        int response = -7;
        // The address of `plugin` is the data pointer that the trampolines cast back to a handler.
        int code = UF_STYLER_create_dialog(name, table, rows, &plugin, &response);
        last_response = response;
        return code;
    }
    int last_response = 0;

    // A record for one item value, as the plug-in fills it.
    static host_item_value item(const char *id, int attr, int subitem = 0, const char *text = nullptr)
    {
        host_item_value v;
        // Zeroing everything leaves count at 0 and the pointers null, so a record that has not
        // been through an ask holds nothing to release.
        std::memset(&v, 0, sizeof v);
        v.item_id = id;
        v.item_attr = attr;
        v.subitem_index = subitem;
        // The record merely points at the caller's text. That text does not come from the host, so
        // the pointer must be cleared before the record is released.
        v.value.string = const_cast<char *>(text);
        return v;
    }

    static std::vector<std::string> list()
    {
        // The texts are copied out one by one, so the result can be compared after the list has
        // changed.
        std::vector<std::string> items;
        for (int i = 0; i < sim_list_count(); ++i)
            items.push_back(sim_list_item(i));
        return items;
    }

    std::string fail_text(int code) const { return sim_fail_text(code); }
};

TEST_F(UiTest, DialogRunsConstructThenActionsThenOk)
{
    int code = run([&] {
        // It starts empty, so printing it in a failure message is valid even when the action wrote
        // nothing.
        char error[200] = "";
        EXPECT_TRUE(sim_dialog_is_open());
        EXPECT_EQ(list(), (std::vector<std::string>{"A", "B", "C"}));
        EXPECT_EQ(sim_list_selected(), -1) << "no item selected at first";
        EXPECT_STREQ(sim_text(), "");
        // Positions count from 0, so this picks "B", the second item.
        EXPECT_EQ(sim_dialog_action(SIM_PICK, 1, nullptr, error, sizeof error), 0) << error;
        EXPECT_EQ(sim_list_selected(), 1);
        EXPECT_EQ(sim_dialog_action(SIM_DOUBLE_CLICK, 2, nullptr, error, sizeof error), 0) << error;
        EXPECT_EQ(sim_dialog_action(SIM_PRESS, 0, "ACTION_DEL", error, sizeof error), 0) << error;
        // Entry numbers are passed on as they are: the menu has three entries, yet both -1 and 5
        // reach the callback.
        EXPECT_EQ(sim_dialog_action(SIM_FILE_ENTRY, -1, nullptr, error, sizeof error), 0) << error;
        EXPECT_EQ(sim_dialog_action(SIM_FILE_ENTRY, 5, nullptr, error, sizeof error), 0) << error;
        EXPECT_EQ(sim_dialog_action(SIM_ENTER, 0, nullptr, error, sizeof error), 0) << error;
        EXPECT_EQ(sim_dialog_action(SIM_APPLY, 0, nullptr, error, sizeof error), 0) << error;
        EXPECT_TRUE(sim_dialog_is_open()) << "Apply returning 0 keeps the dialog";
        EXPECT_EQ(sim_dialog_action(SIM_OK, 0, nullptr, error, sizeof error), 0) << error;
        // OK closes the dialog within the action itself, not later when the run_dialog hook
        // returns.
        EXPECT_FALSE(sim_dialog_is_open());
    });
    ASSERT_EQ(code, 0) << lines(record.notes);
    EXPECT_EQ(last_response, HOST_RESPONSE_OK) << "closed by OK";
    // One callback is expected per step, in the order of the actions above with construct in
    // front. A pick arrives as activate on the list, a file entry as activate on the menu, and
    // Enter as activate on the text item.
    const std::vector<std::pair<int, std::string>> wanted = {
        {HOST_CB_CONSTRUCT, "UF_STYLER_DIALOG_INDEX"}, {HOST_CB_ACTIVATE, "LIST_DESCR"},
        {HOST_CB_DOUBLE_CLICK, "LIST_DESCR"},          {HOST_CB_ACTIVATE, "ACTION_DEL"},
        {HOST_CB_ACTIVATE, "BLO_FILE"},                {HOST_CB_ACTIVATE, "BLO_FILE"},
        {HOST_CB_ACTIVATE, "WIDE_S_DESC"},             {HOST_CB_APPLY, "UF_STYLER_DIALOG_INDEX"},
        {HOST_CB_OK, "UF_STYLER_DIALOG_INDEX"}};
    // This must stop the test on a mismatch, because the lines below index `events` directly.
    ASSERT_EQ(events.size(), wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i) {
        EXPECT_EQ(events[i].kind, wanted[i].first) << "event " << i;
        EXPECT_EQ(events[i].item, wanted[i].second) << "event " << i;
    }
    EXPECT_EQ(events[1].value, 1) << "the list event carries the index";
    EXPECT_EQ(events[4].value, -1) << "a menu entry is any int";
    EXPECT_EQ(events[5].value, 5);
    EXPECT_EQ(record.opened.size(), 1u);
    EXPECT_EQ(record.closed, (std::vector<std::string>{"OK"}));
}

TEST_F(UiTest, ClosingWaysAndTheirResponses)
{
    struct row {
        const char *name;
        std::function<void()> inside;
        int ok_result;
        const char *how;
        int response;
    };
    // In the last row the callback answers 0, so OK leaves the dialog open. When the run_dialog
    // hook then returns, the host closes it as a cancel, just as in the first row where the user
    // does nothing.
    const row rows[] = {
        {"left open by the user", [] {}, 1, "cancel", HOST_RESPONSE_CANCEL},
        {"cancel runs no callback", [] { sim_dialog_action(SIM_CANCEL, 0, nullptr, nullptr, 0); }, 1, "cancel",
         HOST_RESPONSE_CANCEL},
        {"OK refused by its callback",
         [] { sim_dialog_action(SIM_OK, 0, nullptr, nullptr, 0); }, 0, "cancel", HOST_RESPONSE_CANCEL},
    };
    for (const row &r : rows) {
        // Both logs grow from run to run, so they are emptied to make the checks below speak for
        // one row.
        events.clear();
        record.closed.clear();
        ok_result = r.ok_result;
        ASSERT_EQ(run(r.inside), 0) << r.name;
        EXPECT_EQ(record.closed, std::vector<std::string>{r.how}) << r.name;
        EXPECT_EQ(last_response, r.response) << r.name;
        // Cancelling has no callback of its own, so nothing beyond construct and OK may turn up.
        for (const auto &e : events)
            EXPECT_TRUE(e.kind == HOST_CB_CONSTRUCT || e.kind == HOST_CB_OK) << r.name << ": kind " << e.kind;
    }
}

TEST_F(UiTest, CallbackResultOtherThanZeroOrOneIsAFailedCheck)
{
    ok_result = 7;
    ASSERT_EQ(run([] { sim_dialog_action(SIM_OK, 0, nullptr, nullptr, 0); }), 0);
    ASSERT_EQ(record.checks.size(), 1u) << lines(record.checks);
    // The message gives the kind as a number, and 4 is the OK callback's. The odd answer is
    // reported once and then treated like a refusal, so the dialog ends as a cancel.
    EXPECT_NE(record.checks[0].find("callback UF_STYLER_DIALOG_INDEX kind 4 returned 7, expected 0 or 1"),
              std::string::npos)
        << record.checks[0];
    EXPECT_EQ(record.closed, std::vector<std::string>{"cancel"}) << "7 does not close the dialog";
}

TEST_F(UiTest, ActionsThatCannotHappenAreRefusedWithAReason)
{
    char error[200];
    // No dialog has been created yet, so this one is refused before the action itself matters.
    EXPECT_EQ(sim_dialog_action(SIM_APPLY, 0, nullptr, error, sizeof error), -1);
    EXPECT_STREQ(error, "no dialog is open");
    struct row {
        int action, arg;
        const char *id, *reason;
    };
    // The argument counts from 0 but the message counts from 1: argument 3 is reported as item 4,
    // and -1 as item 0. BLO_FILE exists but is a menu, so it is not among the buttons listed. A
    // null id is shown as an empty name.
    const row rows[] = {
        {SIM_PICK, 3, nullptr, "there is no list item 4: the list holds 3 items"},
        {SIM_DOUBLE_CLICK, -1, nullptr, "there is no list item 0"},
        {SIM_PRESS, 0, "BLO_FILE", "no button 'BLO_FILE'; its buttons are ACTION_ABOUT, ACTION_ADD_TEMPLATE, ACTION_DEL"},
        {SIM_PRESS, 0, nullptr, "no button ''"},
        {99, 0, nullptr, "unknown action 99"},
    };
    ASSERT_EQ(run([&] {
                  for (const row &r : rows) {
                      // Clearing the buffer keeps the reason of the row before from passing for
                      // this one.
                      std::memset(error, 0, sizeof error);
                      EXPECT_EQ(sim_dialog_action(r.action, r.arg, r.id, error, sizeof error), -1) << r.reason;
                      EXPECT_NE(std::string(error).find(r.reason), std::string::npos) << error;
                  }
              }),
              0);
    EXPECT_EQ(events.size(), 1u) << "only the construct callback ran";
}

TEST_F(UiTest, MissingCallbackIsANoteAndOkStillCloses)
{
    // With no row for construct, OK or double-click, the host has nobody to ask. The double-click
    // turns into a note, and OK closes the dialog as if it had been accepted.
    const host_callback_row table[] = {{"LIST_DESCR", HOST_CB_ACTIVATE, 0, trampoline<HOST_CB_ACTIVATE>},
                                       {"UF_STYLER_NULL_OBJECT", HOST_CB_TERMINATOR, 0, nullptr}};
    ASSERT_EQ(run([] {
                  sim_dialog_action(SIM_DOUBLE_CLICK, 0, nullptr, nullptr, 0);
                  sim_dialog_action(SIM_OK, 0, nullptr, nullptr, 0);
              },
                  table, 2),
              0);
    EXPECT_TRUE(noted("no callback for LIST_DESCR kind 3 (double-click): nothing runs")) << lines(record.notes);
    EXPECT_EQ(record.closed, std::vector<std::string>{"OK"});
    // The one handler in the table is for activate, which neither action triggers.
    EXPECT_TRUE(events.empty());
}

TEST_F(UiTest, DialogFileErrorsReachTheInputErrorHookWithTheirLine)
{
    struct row {
        const char *name, *content;
        int line;
        const char *what;
    };
    const row rows[] = {
        {"unknown keyword", "dialog \"x\"\nlabel A \"b\"\n", 2, "unknown line `label`"},
        {"missing words", "button ACTION_ABOUT\n", 1, "`button ID LABEL` takes 3 words, found 2"},
        {"extra words", "\n\nlist LIST_DESCR \"a\" \"b\"\n", 3, "takes 3 words, found 4"},
        {"menu without entries", "menu BLO_FILE\n", 1, "takes at least 3 words"},
        {"item before list", "# comment\nitem \"A\"\nlist LIST_DESCR \"T\"\n", 2, "`item` before any `list`"},
        {"duplicate id", "button ACTION_DEL \"a\"\nbutton ACTION_DEL \"b\"\n", 2, "already defined on line 1"},
        {"two lists", "list L1 \"a\"\nlist L2 \"b\"\n", 2, "at most one `list`"},
        {"two dialogs", "dialog a\ndialog b\n", 2, "at most one `dialog`"},
        {"text outside 1251", "list L \"a\"\nitem \"\xC3\xA4\"\n", 2, "(U+00E4) is not in code page 1251"},
        {"bad quoting", "dialog \"abc\n", 1, "unterminated quote (column 8)"},
        {"odd id", "button ACTION-X \"a\"\n", 1, "must be letters, digits and '_'"},
        {"dialog index as an id", "button UF_STYLER_DIALOG_INDEX \"a\"\n", 1, "is the dialog itself"},
    };
    for (const row &r : rows) {
        // Emptied before the new content is set, so the single error expected below belongs to
        // this row.
        record.input_errors.clear();
        use_dialog_file(r.content);
        // The body runs only if the dialog opens, so reaching it is the failure.
        int code = run([] { ADD_FAILURE() << "a bad dialog file must not open"; });
        ASSERT_EQ(record.input_errors.size(), 1u) << r.name;
        const auto &e = record.input_errors[0];
        EXPECT_EQ(e.line, r.line) << r.name << ": " << e.what;
        EXPECT_NE(e.what.find(r.what), std::string::npos) << r.name << ": " << e.what;
        EXPECT_EQ(e.file, (folder / "velmora.dlg").string()) << r.name;
        EXPECT_GE(code, 100000) << r.name << ": the hook returned, so creation fails";
        // The position is reported twice: to the hook as a number, and in the text behind the
        // returned code.
        EXPECT_NE(fail_text(code).find("line " + std::to_string(r.line)), std::string::npos) << fail_text(code);
    }
    EXPECT_FALSE(sim_dialog_is_open());
}

TEST_F(UiTest, CreationFailsWithATextThatSaysWhy)
{
    struct row {
        const char *name;
        const char *file_name;
        const host_callback_row *table;
        int rows;
        const char *text;
    };
    // The table is well formed, but small_dialog defines no ACTION_X, so creation has to fail on
    // the name alone.
    const host_callback_row extra[] = {{"ACTION_X", HOST_CB_ACTIVATE, 0, trampoline<HOST_CB_ACTIVATE>},
                                       {"UF_STYLER_NULL_OBJECT", HOST_CB_TERMINATOR, 0, nullptr}};
    const row rows[] = {
        {"undefined item", "velmora.dlg", extra, 2,
         "velmora.dlg: callback table names ACTION_X, which the file does not define"},
        {"another file name", "other.dlg", full_table, full_rows, "other.dlg: no such dialog file"},
    };
    for (const row &r : rows) {
        int code = run([] { ADD_FAILURE() << "must not open"; }, r.table, r.rows, r.file_name);
        ASSERT_GE(code, 100000) << r.name;
        char message[HOST_FAIL_MESSAGE_SIZE];
        // The text is fetched here through the plug-in's own call, and further down through
        // sim_fail_text.
        ASSERT_EQ(UF_get_fail_message(code, message), 0);
        EXPECT_NE(std::string(message).find(r.text), std::string::npos) << r.name << ": " << message;
    }

    // Here the requested name matches the configured file, so creation gets past the name and
    // fails on reading it. In the "other.dlg" row above, the name itself is what does not match.
    sim_dialog_file_set((folder / "missing.dlg").string().c_str());
    int code = run([] { ADD_FAILURE() << "must not open"; }, full_table, full_rows, "missing.dlg");
    ASSERT_GE(code, 100000);
    EXPECT_NE(fail_text(code).find("cannot read dialog file"), std::string::npos) << fail_text(code);
    EXPECT_TRUE(record.input_errors.empty()) << "a missing file is no bad input";

    use_dialog_file(small_dialog, "custom.dlg");
    EXPECT_EQ(run([] {}, full_table, full_rows, "velmora.dlg"), 0) << "velmora.dlg names the configured file";
    // The folder is dropped at the backslash and case is ignored, so CUSTOM.DLG finds custom.dlg.
    EXPECT_EQ(run([] {}, full_table, full_rows, "C:\\ug\\CUSTOM.DLG"), 0) << "its base name too";
}

TEST_F(UiTest, TableRefusals)
{
    const host_callback_row unterminated[] = {
        {"LIST_DESCR", HOST_CB_ACTIVATE, 0, trampoline<HOST_CB_ACTIVATE>},
        {"UF_STYLER_NULL_OBJECT", HOST_CB_TERMINATOR, 0, nullptr}};
    // The array does end with a terminator, but the call announces one row, so the search has to
    // stop before reaching it.
    EXPECT_NE(run([] {}, unterminated, 1), 0);
    EXPECT_TRUE(noted("no terminator row (kind -1) within its 1 rows")) << lines(record.notes);

    const host_callback_row no_handler[] = {{"LIST_DESCR", HOST_CB_ACTIVATE, 0, nullptr},
                                            {"UF_STYLER_NULL_OBJECT", HOST_CB_TERMINATOR, 0, nullptr}};
    EXPECT_NE(run([] {}, no_handler, 2), 0);
    // Rows are counted from 1 in the note, so the first entry of the array is row 1.
    EXPECT_TRUE(noted("row 1 (LIST_DESCR kind 0 (activate)) has no handler")) << lines(record.notes);

    int inner = 0;
    ASSERT_EQ(run([&] {
        int response = 0;
        // This calls the host directly, because run() would replace record.run_dialog, the very
        // function that is executing at this point.
        inner = UF_STYLER_create_dialog("velmora.dlg", full_table, full_rows, &plugin, &response);
    }),
              0);
    EXPECT_NE(inner, 0) << "one dialog at a time";
    EXPECT_TRUE(noted("is already open")) << lines(record.notes);
}

// The list's values as the plug-in's handlers use them.
TEST_F(UiTest, ListInsertPositionsMoveTheSelection)
{
    struct row {
        const char *name;
        int select; // -1: none
        int position;
        std::vector<std::string> items;
        int selected;
    };
    // An insert at or above the selected position pushes the selection down by one, so it stays on
    // the same item. With "B" selected at 1, inserting at 0 or 1 moves it to 2, and inserting at 2
    // leaves it at 1. Position 3, the item count, appends.
    const row rows[] = {
        {"top, above the selection", 1, 0, {"N", "A", "B", "C"}, 2},
        {"at the selection", 1, 1, {"A", "N", "B", "C"}, 2},
        {"below the selection", 1, 2, {"A", "B", "N", "C"}, 1},
        {"end", 0, 3, {"A", "B", "C", "N"}, 0},
        {"nothing selected", -1, 0, {"N", "A", "B", "C"}, -1},
    };
    for (const row &r : rows) {
        // Opening the dialog again builds the list anew from the file, so each row starts from A,
        // B, C with nothing selected.
        ASSERT_EQ(run([&] {
                      if (r.select >= 0) {
                          host_item_value select = item("LIST_DESCR", HOST_ITEM_VALUE, r.select);
                          // A failed ASSERT leaves just this lambda; the dialog then closes and
                          // the loop goes on.
                          ASSERT_EQ(UF_STYLER_set_value(dialog_id, &select), 0);
                      }
                      host_item_value insert = item("LIST_DESCR", HOST_ITEM_LIST_INSERT, r.position, "N");
                      ASSERT_EQ(UF_STYLER_set_value(dialog_id, &insert), 0) << r.name << lines(record.notes);
                      EXPECT_EQ(list(), r.items) << r.name;
                      EXPECT_EQ(sim_list_selected(), r.selected) << r.name;
                      UF_STYLER_free_value(&insert);
                  }),
                  0);
    }
}

TEST_F(UiTest, ItemValueRefusalsNameItemAndCode)
{
    struct row {
        const char *name;
        // Chooses the call under test: ask_value when true, set_value when false.
        bool ask;
        const char *item;
        int attr, subitem;
        const char *text, *note;
    };
    // The limits for three items differ: an insert may go to 0 through 3, while a selection must
    // be 0 through 2, so 4 and 3 are the first values refused. Deleting takes the whole list and
    // wants sub-item -1. Some codes work in one direction: 6 can be asked but not set, 13 set but
    // not asked.
    const row rows[] = {
        {"unknown code", false, "LIST_DESCR", 7, 0, "x", "UF_STYLER_set_value: LIST_DESCR has no attribute code 7 (code "},
        {"insert past the end", false, "LIST_DESCR", HOST_ITEM_LIST_INSERT, 4, "x", "cannot insert at sub-item 4, the list holds 3 items"},
        {"insert before the top", false, "LIST_DESCR", HOST_ITEM_LIST_INSERT, -1, "x", "cannot insert at sub-item -1"},
        {"insert null", false, "LIST_DESCR", HOST_ITEM_LIST_INSERT, 0, nullptr, "is null"},
        {"delete one", false, "LIST_DESCR", HOST_ITEM_LIST_DELETE, 0, nullptr, "with sub-item -1, not 0"},
        {"select out of range", false, "LIST_DESCR", HOST_ITEM_VALUE, 3, nullptr, "cannot select sub-item 3"},
        {"set all items", false, "LIST_DESCR", HOST_ITEM_LIST_ALL, 0, nullptr, "code 6 can be asked, not set"},
        {"null text", false, "WIDE_S_DESC", HOST_ITEM_VALUE, 0, nullptr, "the text for WIDE_S_DESC is null"},
        {"unknown item", false, "LIST_X", HOST_ITEM_VALUE, 0, "x", "the dialog has no item LIST_X"},
        {"button value", true, "ACTION_ABOUT", HOST_ITEM_VALUE, 0, nullptr, "ACTION_ABOUT has no attribute code 2"},
        {"ask an insert", true, "LIST_DESCR", HOST_ITEM_LIST_INSERT, 0, nullptr, "code 13 can be set, not asked"},
        {"ask text code 6", true, "WIDE_S_DESC", HOST_ITEM_LIST_ALL, 0, nullptr, "WIDE_S_DESC has no attribute code 6"},
    };
    ASSERT_EQ(run([&] {
                  for (const row &r : rows) {
                      // Without this, a note left by an earlier row could satisfy the search
                      // below.
                      record.notes.clear();
                      host_item_value v = item(r.item, r.attr, r.subitem, r.text);
                      int code = r.ask ? UF_STYLER_ask_value(dialog_id, &v) : UF_STYLER_set_value(dialog_id, &v);
                      EXPECT_NE(code, 0) << r.name;
                      EXPECT_TRUE(noted(r.note)) << r.name << ":\n" << lines(record.notes);
                  }
                  host_item_value v = item("LIST_DESCR", HOST_ITEM_VALUE);
                  // One past the current id names no open dialog, which the host tells apart from
                  // having none open at all.
                  EXPECT_NE(UF_STYLER_ask_value(dialog_id + 1, &v), 0);
                  EXPECT_TRUE(noted("is not open; the open dialog is")) << lines(record.notes);
                  EXPECT_EQ(list(), (std::vector<std::string>{"A", "B", "C"})) << "nothing refused changed the list";
              }),
              0);
    // dialog_id still holds the id of the dialog that has just closed.
    host_item_value v = item("LIST_DESCR", HOST_ITEM_VALUE);
    EXPECT_NE(UF_STYLER_ask_value(dialog_id, &v), 0) << "the dialog is closed";
    EXPECT_EQ(end_run().handed_out, 0) << "no refusal hands anything out";
}

// The rules the plug-in follows: UF_STYLER_free_value frees what the value
// holds, so a set's record and one whose array went back already are
// emptied first.
TEST_F(UiTest, AsksHandOutWhatTheRightCallsGiveBack)
{
    ASSERT_EQ(run([&] {
                  host_item_value text = item("WIDE_S_DESC", HOST_ITEM_VALUE, 0, "composed");
                  ASSERT_EQ(UF_STYLER_set_value(dialog_id, &text), 0);
                  text.value.string = nullptr;
                  EXPECT_EQ(UF_STYLER_free_value(&text), 0) << "a record that holds nothing";
                  ASSERT_EQ(UF_STYLER_ask_value(dialog_id, &text), 0);
                  EXPECT_EQ(text.indicator, HOST_VALUE_TEXT);
                  EXPECT_STREQ(text.value.string, "composed");
                  UF_STYLER_free_value(&text);

                  host_item_value selected = item("LIST_DESCR", HOST_ITEM_VALUE);
                  EXPECT_NE(UF_STYLER_ask_value(dialog_id, &selected), 0) << "nothing selected: refused";
                  EXPECT_EQ(selected.value.string, nullptr) << "a refused ask hands nothing out";
                  UF_STYLER_free_value(&selected);
                  ASSERT_EQ(sim_reading_set("list-unselected=empty", nullptr, 0), 0);
                  ASSERT_EQ(UF_STYLER_ask_value(dialog_id, &selected), 0);
                  EXPECT_STREQ(selected.value.string, "") << "nothing selected, list-unselected=empty: an empty text";
                  UF_STYLER_free_value(&selected);

                  host_item_value all = item("LIST_DESCR", HOST_ITEM_LIST_ALL);
                  ASSERT_EQ(UF_STYLER_ask_value(dialog_id, &all), 0);
                  ASSERT_EQ(all.count, 3);
                  EXPECT_EQ(all.indicator, HOST_VALUE_TEXTS);
                  EXPECT_STREQ(all.value.strings[2], "C");
                  UF_free_string_array(all.count, all.value.strings);
                  all.value.strings = nullptr;
                  all.count = 0;
                  UF_STYLER_free_value(&all);

                  ASSERT_EQ(UF_STYLER_ask_value(dialog_id, &all), 0);
                  UF_STYLER_free_value(&all); // the array with its texts, in one call

                  host_item_value clear = item("LIST_DESCR", HOST_ITEM_LIST_DELETE, -1);
                  ASSERT_EQ(UF_STYLER_set_value(dialog_id, &clear), 0);
                  EXPECT_EQ(sim_list_count(), 0);
                  EXPECT_EQ(sim_list_selected(), -1);
                  ASSERT_EQ(UF_STYLER_ask_value(dialog_id, &all), 0);
                  EXPECT_EQ(all.count, 0);
                  EXPECT_EQ(all.value.strings, nullptr) << "an empty list hands out no array";
                  UF_free_string_array(all.count, all.value.strings);
                  UF_STYLER_free_value(&all);
              }),
              0);
    sim_balance b = end_run();
    EXPECT_TRUE(record.checks.empty()) << lines(record.checks);
    EXPECT_EQ(b.handed_out, 4);
    EXPECT_EQ(b.given_back, 4);
    EXPECT_EQ(record.notes.back(), "host memory: 4 handed out, 4 given back; contexts balanced");
}

TEST_F(UiTest, ReleaseMistakesAreCaught)
{
    struct row {
        const char *name;
        std::function<void(int)> act;
        std::vector<const char *> checks;
    };
    const row rows[] = {
        {"ask never released",
         [](int id) {
             sim_reading_set("list-unselected=empty", nullptr, 0);
             host_item_value v = item("LIST_DESCR", HOST_ITEM_VALUE);
             UF_STYLER_ask_value(id, &v);
         },
         {"leak: the text of an ask of LIST_DESCR (code 2) was never given back"}},
        {"released twice",
         [](int id) {
             host_item_value v = item("WIDE_S_DESC", HOST_ITEM_VALUE);
             UF_STYLER_ask_value(id, &v);
             UF_STYLER_free_value(&v);
             UF_STYLER_free_value(&v);
         },
         {"UF_STYLER_free_value of the WIDE_S_DESC record (code 2): the text of an ask of WIDE_S_DESC (code 2) was "
          "already given back with UF_STYLER_free_value of the WIDE_S_DESC record (code 2)"}},
        {"array given back, then the record still pointing at it",
         [](int id) {
             host_item_value v = item("LIST_DESCR", HOST_ITEM_LIST_ALL);
             UF_STYLER_ask_value(id, &v);
             UF_free_string_array(v.count, v.value.strings);
             UF_STYLER_free_value(&v);
         },
         {"UF_STYLER_free_value of the LIST_DESCR record (code 6): the array of an ask of LIST_DESCR (code 6) was "
          "already given back with UF_free_string_array"}},
        {"a set's record with the plug-in's text",
         [](int id) {
             host_item_value v = item("LIST_DESCR", HOST_ITEM_LIST_INSERT, 0, "mine");
             UF_STYLER_set_value(id, &v);
             UF_STYLER_free_value(&v);
         },
         {"UF_STYLER_free_value of the LIST_DESCR record (code 13): pointer ", "was never handed out by the host"}},
        {"record reused for a set after its release",
         [](int id) {
             host_item_value v = item("WIDE_S_DESC", HOST_ITEM_VALUE);
             UF_STYLER_ask_value(id, &v);
             UF_STYLER_free_value(&v);
             v.value.string = const_cast<char *>("new");
             UF_STYLER_set_value(id, &v);
             v.value.string = nullptr;
             UF_STYLER_free_value(&v);
         },
         {}},
        {"record reused for a set before its release",
         [](int id) {
             host_item_value v = item("WIDE_S_DESC", HOST_ITEM_VALUE);
             UF_STYLER_ask_value(id, &v);
             v.value.string = const_cast<char *>("new");
             UF_STYLER_set_value(id, &v);
             v.value.string = nullptr;
             UF_STYLER_free_value(&v);
         },
         {"leak: the text of an ask of WIDE_S_DESC (code 2) was never given back"}},
        {"array by UF_free",
         [](int id) {
             host_item_value v = item("LIST_DESCR", HOST_ITEM_LIST_ALL);
             UF_STYLER_ask_value(id, &v);
             UF_free(v.value.strings);
         },
         {"UF_free: the array of an ask of LIST_DESCR (code 6) was given back by the wrong call"}},
        {"text by UF_free",
         [](int id) {
             host_item_value v = item("WIDE_S_DESC", HOST_ITEM_VALUE);
             UF_STYLER_ask_value(id, &v);
             UF_free(v.value.string);
         },
         {"UF_free: the text of an ask of WIDE_S_DESC (code 2) was given back by the wrong call"}},
        {"a second ask on an unreleased record",
         [](int id) {
             host_item_value v = item("WIDE_S_DESC", HOST_ITEM_VALUE);
             UF_STYLER_ask_value(id, &v);
             UF_STYLER_ask_value(id, &v);
             UF_STYLER_free_value(&v);
         },
         {"leak: the text of an ask of WIDE_S_DESC (code 2) was never given back"}},
        {"an indicator that names no value type",
         [](int) {
             host_item_value v = item("WIDE_S_DESC", HOST_ITEM_VALUE);
             v.indicator = 9;
             UF_STYLER_free_value(&v);
         },
         {"UF_STYLER_free_value: the record of WIDE_S_DESC has indicator 9, no value type"}},
    };
    for (const row &r : rows) {
        record.checks.clear();
        sim_run_begin();
        ASSERT_EQ(run([&] { r.act(dialog_id); }), 0) << r.name;
        sim_balance b = end_run();
        size_t wanted_checks = r.checks.empty() ? 0 : 1;
        EXPECT_EQ(record.checks.size(), wanted_checks) << r.name << ":\n" << lines(record.checks);
        for (const char *wanted : r.checks) {
            bool found = false;
            for (const auto &c : record.checks)
                found = found || c.find(wanted) != std::string::npos;
            EXPECT_TRUE(found) << r.name << ": wanted " << wanted << "\n" << lines(record.checks);
        }
        EXPECT_EQ(b.failed, static_cast<int>(wanted_checks)) << r.name;
    }
}

TEST_F(UiTest, InjectedAskFailureLeavesNoValue)
{
    ASSERT_EQ(run([&] {
                  // The failure waits in a queue for the next call of that name, which is the ask
                  // below.
                  sim_fail_queue("UF_STYLER_ask_value", 42);
                  host_item_value v = item("LIST_DESCR", HOST_ITEM_LIST_ALL);
                  // The count and pointer are filled with leftovers to show that a failing ask
                  // empties them. If "stale" stayed in the record, the release below would be
                  // handed a pointer the host does not know.
                  v.count = 9;
                  v.value.string = const_cast<char *>("stale");
                  EXPECT_EQ(UF_STYLER_ask_value(dialog_id, &v), 42);
                  EXPECT_EQ(v.count, 0);
                  EXPECT_EQ(v.value.strings, nullptr);
                  EXPECT_EQ(UF_STYLER_free_value(&v), 0) << "the record holds nothing";
              }),
              0);
    EXPECT_TRUE(noted("injected failure: UF_STYLER_ask_value returns 42")) << lines(record.notes);
    EXPECT_EQ(end_run().handed_out, 0);
}

TEST_F(UiTest, MessageDialogShowsOnlyShownButtonsAndLines)
{
    // The null in fourth place is out of reach while two lines are counted, and is hit when the
    // count is 4.
    const char *body[] = {"first", "second", "third", nullptr};
    // The first group says which buttons are shown, so "Append" is hidden although it has a label.
    // The last group holds the response for each position.
    host_button_set buttons = {{1, 0, 1}, 0, {"Rewrite", "Append", "Cancel"}, {1, 2, 3}};
    // Answers as if the third button was pressed, whose response is 3.
    record.message_dialog = [](const sim_message_dialog *d) { return d->response[2]; };
    int response = 0;
    ASSERT_EQ(UF_UI_message_dialog("Merge?", HOST_MESSAGE_QUESTION, body, 2, 1, &buttons, &response), 0);
    EXPECT_EQ(response, 3);
    ASSERT_EQ(record.dialogs.size(), 1u);
    EXPECT_EQ(record.dialogs[0], (std::vector<std::string>{"Merge?", "first", "second", "[Rewrite]", "[Cancel]"}));

    // With no button shown the user could not answer, so the dialog is refused.
    host_button_set none = {{0, 0, 0}, 0, {nullptr, nullptr, nullptr}, {1, 2, 3}};
    EXPECT_NE(UF_UI_message_dialog("x", HOST_MESSAGE_QUESTION, body, 1, 1, &none, &response), 0);
    EXPECT_NE(UF_UI_message_dialog("x", HOST_MESSAGE_QUESTION, body, 4, 1, &buttons, &response), 0)
        << "a null among the shown lines";
    EXPECT_NE(UF_UI_message_dialog("x", HOST_MESSAGE_QUESTION, body, -1, 1, &buttons, &response), 0)
        << "a negative count of lines";
    EXPECT_NE(UF_UI_message_dialog("x", HOST_MESSAGE_QUESTION, nullptr, 2, 1, &buttons, &response), 0)
        << "lines counted, but no array of them";
    EXPECT_EQ(record.dialogs.size(), 1u) << "a refused dialog is not shown";

    ASSERT_EQ(uc1601("File not exists !!!\n break ..", 1), 0);
    // The text reaches the hook unchanged, including its line break.
    EXPECT_EQ(record.boxes, (std::vector<std::string>{"File not exists !!!\n break .."}));
}

TEST_F(UiTest, FileboxCopiesAChosenPathThatFits)
{
    struct row {
        const char *name;
        int picked;
        std::string path;
        // code_zero is 1 where the call must return 0. Closing the box is no error: it returns 0
        // with the cancel response, while a path that is too long gives the same response with a
        // nonzero code.
        int code_zero, response;
    };
    // The limit is 256 characters: that many are copied, and one more is refused as a whole, not
    // cut short.
    const row rows[] = {
        {"chosen", 1, "/parts/list.txt", 1, HOST_RESPONSE_OK},
        {"longest that fits", 1, std::string(256, 'p'), 1, HOST_RESPONSE_OK},
        {"too long", 1, std::string(257, 'p'), 0, HOST_RESPONSE_CANCEL},
        {"closed", 0, "", 1, HOST_RESPONSE_CANCEL},
    };
    for (const row &r : rows) {
        record.filebox = [&](const sim_filebox *box, char *path, size_t size) {
            EXPECT_STREQ(box->filter, "*.txt");
            // The 257 characters of the longest row and their terminator fit in 300 bytes, so
            // snprintf does not shorten the path before the host has seen it.
            EXPECT_GE(size, 300u) << "room to see an overlong path";
            std::snprintf(path, size, "%s", r.path.c_str());
            return r.picked;
        };
        char path[HOST_PATH_SIZE];
        // The filler makes any write visible, even that of an empty string, which would turn the
        // first byte into 0.
        std::memset(path, '#', sizeof path);
        int response = 0;
        int code = UF_UI_create_filebox("Specify LOAD file name", "LOAD", "*.txt", "", path, &response);
        EXPECT_EQ(code == 0, r.code_zero == 1) << r.name << ": code " << code;
        EXPECT_EQ(response, r.response) << r.name;
        if (r.response == HOST_RESPONSE_OK) {
            EXPECT_EQ(std::string(path), r.path) << r.name;
        } else {
            EXPECT_EQ(path[0], '#') << r.name << ": nothing copied";
        }
    }
}

// A filter simhost cannot read is the host's refusal, and no box is shown.
TEST_F(UiTest, FileboxRefusesAFilterItCannotRead)
{
    int shown = 0;
    record.filebox = [&](const sim_filebox *, char *, size_t) { return ++shown, 0; };
    const char *const unreadable[] = {"*.txt;*.dat", "*.txt,*.dat", "parts/*.txt", "*.[tT]xt", "*. txt", "*.t\txt",
                                      nullptr};
    for (const char *const *f = unreadable; *f; ++f) {
        char path[HOST_PATH_SIZE] = "";
        int response = 0;
        int code = UF_UI_create_filebox("p", "t", *f, "", path, &response);
        EXPECT_NE(code, 0) << *f;
        EXPECT_EQ(response, HOST_RESPONSE_CANCEL) << *f;
    }
    EXPECT_EQ(shown, 0) << "no refused filter reaches a box";
    char path[HOST_PATH_SIZE] = "";
    int response = 0;
    EXPECT_EQ(UF_UI_create_filebox("p", "t", "", "", path, &response), 0) << "no filter: every file";
    EXPECT_EQ(shown, 1);
}

TEST_F(UiTest, FileboxListsByItsFilterOrEveryFileByTheReading)
{
    std::string listed = "unset";
    record.filebox = [&](const sim_filebox *box, char *, size_t) { return listed = box->listed, 0; };
    char path[HOST_PATH_SIZE] = "";
    int response = 0;
    ASSERT_EQ(UF_UI_create_filebox("p", "t", "*.txt", "", path, &response), 0);
    EXPECT_EQ(listed, "*.txt") << "matching: listed by its filter";
    ASSERT_EQ(sim_reading_set("filebox-filter=everything", nullptr, 0), 0);
    const char *const filters[] = {"*.txt", "*.txt;*.dat", "*.[tT]xt", nullptr};
    for (const char *const *f = filters; *f; ++f) {
        listed = "unset";
        EXPECT_EQ(UF_UI_create_filebox("p", "t", *f, "", path, &response), 0) << *f << ": not read, not refused";
        EXPECT_EQ(listed, "") << *f << ": every file listed";
    }
}

TEST_F(UiTest, MessageDialogClosedWithoutAButtonByEachReading)
{
    const char *body[] = {"line", nullptr};
    host_button_set with_cancel = {{1, 1, 1}, 0, {"Rewrite", "Append", "Cancel"}, {1, 2, 3}};
    host_button_set without = {{1, 1, 0}, 0, {"Clear", "Keep", nullptr}, {1, 2, 0}};
    record.message_dialog = [](const sim_message_dialog *) { return int(SIM_CLOSED_WITHOUT_BUTTON); };
    const struct {
        const char *reading;
        int with_cancel, without;
    } rows[] = {{"dialog-closed=0", 0, 0}, {"dialog-closed=cancel", 3, 0}, {"dialog-closed=-1", -1, -1}, {nullptr, 0, 0}};
    for (int i = 0; rows[i].reading; ++i) {
        ASSERT_EQ(sim_reading_set(rows[i].reading, nullptr, 0), 0) << rows[i].reading;
        int response = 99;
        ASSERT_EQ(UF_UI_message_dialog("t", HOST_MESSAGE_QUESTION, body, 1, 1, &with_cancel, &response), 0);
        EXPECT_EQ(response, rows[i].with_cancel) << rows[i].reading << ", a Cancel button shown";
        response = 99;
        ASSERT_EQ(UF_UI_message_dialog("t", HOST_MESSAGE_QUESTION, body, 1, 1, &without, &response), 0);
        EXPECT_EQ(response, rows[i].without) << rows[i].reading << ", no Cancel button";
    }
}

TEST_F(UiTest, SelectedNodesAndStatus)
{
    // Nothing selected, by each reading: an array of none to give back, no
    // array, or a refusal.
    int count = -1;
    host_tag *nodes = reinterpret_cast<host_tag *>(&count);
    ASSERT_EQ(UF_UI_ONT_ask_selected_nodes(&count, &nodes), 0);
    EXPECT_EQ(count, 0);
    ASSERT_NE(nodes, nullptr) << "nothing-selected=empty-array";
    UF_free(nodes);
    ASSERT_EQ(sim_reading_set("nothing-selected=no-array", nullptr, 0), 0);
    nodes = reinterpret_cast<host_tag *>(&count);
    ASSERT_EQ(UF_UI_ONT_ask_selected_nodes(&count, &nodes), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(nodes, nullptr) << "nothing-selected=no-array";
    ASSERT_EQ(sim_reading_set("nothing-selected=refused", nullptr, 0), 0);
    EXPECT_NE(UF_UI_ONT_ask_selected_nodes(&count, &nodes), 0) << "nothing-selected=refused";
    EXPECT_EQ(nodes, nullptr);

    // A node selected twice: passed on twice, or once.
    const host_tag twice[] = {0x20003, 0x20001, 0x20003};
    sim_select(twice, 3);
    ASSERT_EQ(UF_UI_ONT_ask_selected_nodes(&count, &nodes), 0);
    EXPECT_EQ(count, 3) << "node-repeats=kept";
    UF_free(nodes);
    ASSERT_EQ(sim_reading_set("node-repeats=unique", nullptr, 0), 0);
    ASSERT_EQ(UF_UI_ONT_ask_selected_nodes(&count, &nodes), 0);
    ASSERT_EQ(count, 2) << "node-repeats=unique";
    EXPECT_EQ(nodes[0], 0x20003u);
    EXPECT_EQ(nodes[1], 0x20001u);
    UF_free(nodes);

    const host_tag chosen[] = {0x20003, 0x20001};
    sim_select(chosen, 2);
    ASSERT_EQ(UF_UI_ONT_ask_selected_nodes(&count, &nodes), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(nodes[0], 0x20003u);
    EXPECT_EQ(nodes[1], 0x20001u);
    UF_free(nodes);

    ASSERT_EQ(UF_UI_set_status("ADD PARAM (2)(DESC1)=x"), 0);
    EXPECT_STREQ(sim_status(), "ADD PARAM (2)(DESC1)=x");
    EXPECT_EQ(record.statuses, std::vector<std::string>{"ADD PARAM (2)(DESC1)=x"});
    ASSERT_EQ(UF_UI_ONT_switch_view(0), 0);
    EXPECT_EQ(sim_navigator_view(), 0);

    sim_balance b = end_run();
    EXPECT_EQ(b.handed_out, 4) << "an array of none, two arrays of a selection, and the last";
    EXPECT_EQ(b.given_back, 4);
}

} // namespace
