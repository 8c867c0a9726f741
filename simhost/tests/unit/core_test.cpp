// libhostcore through its C surface: contexts, memory, faults, the part.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "host_test.h"

namespace {

using CoreTest = HostTest;

// Searches for a substring over the whole list, so it tells that some entry holds the part but not
// which or how many; tests that care about the number also check the size. An empty list gives
// false.
bool any_contains(const std::vector<std::string> &all, const std::string &part)
{
    for (const auto &line : all)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

// Covers both ways a context can be out of balance. Two enters and one leave give depth 2 - 1 = 1,
// which shows up when the run ends; a leave with nothing entered fails at the call itself.
TEST_F(CoreTest, ContextsMustBeLeftAndNeverOverLeft)
{
    ASSERT_EQ(UF_initialize(), 0);
    ASSERT_EQ(UF_initialize(), 0);
    ASSERT_EQ(UF_terminate(), 0);
    // Ending the run is what turns the context still open into a failed check, so the balance and
    // the recorded checks are read after it.
    sim_balance b = end_run();
    EXPECT_EQ(b.context_depth, 1);
    EXPECT_EQ(b.failed, 1);
    EXPECT_TRUE(any_contains(record.checks, "1 host context entered with UF_initialize was not left"))
        << lines(record.checks);
    EXPECT_EQ(record.notes.back(), "host memory: 0 handed out, 0 given back; 1 context not left");

    // Without this the failure of the first run would still be in the list and break the count of
    // one below.
    record.checks.clear();
    sim_run_begin();
    // The first run ended at depth 1, yet this leave must be refused: a new run does not inherit
    // contexts an earlier one left open.
    EXPECT_NE(UF_terminate(), 0);
    ASSERT_EQ(record.checks.size(), 1u) << lines(record.checks);
    EXPECT_NE(record.checks[0].find("UF_terminate without UF_initialize"), std::string::npos) << record.checks[0];
    b = end_run();
    EXPECT_EQ(b.failed, 1);
    // The refused leave must not take the depth to -1; it stays at 0, so the closing note still
    // says balanced.
    EXPECT_EQ(b.context_depth, 0);
    EXPECT_EQ(record.notes.back(), "host memory: 0 handed out, 0 given back; contexts balanced");
}

// Each row hands pieces out and gives them back some way; the checks that
// fail (during the run or at its end) must name the fault.
struct release_row {
    const char *name;
    // A plain function pointer, so a row's lambda cannot capture: what it needs is made inside it
    // or has static storage.
    void (*act)();
    // Compared with the counts of the run's balance. A piece that goes back by the wrong call or
    // with the wrong count still counts as given back; a second release of the same piece does
    // not.
    int handed_out, given_back;
    const char *check; // nullptr: no check fails
};

// Its address alone matters, as a pointer the host never gave out. It sits at namespace scope so
// that a lambda without captures can name it.
int foreign_piece;

// A faulty row must lead to exactly one failed check, because the test expects a list of one. That
// is why a wrong release also settles the piece: otherwise the run's end would add a leak to the
// same fault.
const release_row release_rows[] = {
    {"right call", [] { UF_free(sim_memory_hand_out(8, SIM_MEMORY_NODES)); }, 1, 1, nullptr},
    {"null pointers are no-ops", [] { UF_free(nullptr); UF_free_string_array(0, nullptr); }, 0, 0, nullptr},
    {"never given back",
     [] { sim_memory_describe(sim_memory_hand_out(8, SIM_MEMORY_NODES), "the array of 2 selected nodes", 0); },
     1, 0, "leak: the array of 2 selected nodes was never given back"},
    {"given back twice",
     [] {
         // The pointer is kept to go back a second time. Nothing describes the piece, so the
         // expected message uses the host's general wording for its kind, "an array of selected
         // nodes".
         void *p = sim_memory_hand_out(8, SIM_MEMORY_NODES);
         UF_free(p);
         UF_free(p);
     },
     1, 1, "UF_free: an array of selected nodes was already given back with UF_free"},
    {"attribute text by UF_free", [] { UF_free(sim_memory_hand_out(8, SIM_MEMORY_ATTR_TEXT)); }, 1, 1, nullptr},
    {"attribute text by UF_free_string_array",
     [] { UF_free_string_array(0, static_cast<char **>(sim_memory_hand_out(8, SIM_MEMORY_ATTR_TEXT))); }, 1, 1,
     "UF_free_string_array: an attribute text handed out by UF_ATTR_cycle was given back by the wrong call"},
    {"never handed out", [] { UF_free(&foreign_piece); }, 0, 0, "was never handed out by the host"},
    {"wrong call",
     [] {
         // The description is what the failed check must quote. The count of 2 plays no part in
         // this row, since UF_free gives no count to compare.
         void *p = sim_memory_hand_out(8, SIM_MEMORY_STRING_ARRAY);
         sim_memory_describe(p, "the array of an ask of LIST_DESCR (code 6)", 2);
         UF_free(p);
     },
     1, 1, "UF_free: the array of an ask of LIST_DESCR (code 6) was given back by the wrong call"},
    {"wrong count",
     [] {
         // The piece is described as holding 2 entries and given back with 3. The call is the
         // right one for its kind, so the count is the single fault reported.
         void *p = sim_memory_hand_out(8, SIM_MEMORY_STRING_ARRAY);
         sim_memory_describe(p, "the array of an ask of LIST_DESCR (code 6)", 2);
         UF_free_string_array(3, static_cast<char **>(p));
     },
     1, 1, "wrong count for the array of an ask of LIST_DESCR (code 6) | expected count 2 | found count 3"},
    {"null array with a count", [] { UF_free_string_array(2, nullptr); }, 0, 0, "a null array with count 2"},
};

// Gives each row of the table a run of its own, so the counts of one row cannot add to those of
// the next.
TEST_F(CoreTest, ReleasesAreCheckedPieceByPiece)
{
    for (const release_row &r : release_rows) {
        record.checks.clear();
        sim_run_begin();
        r.act();
        sim_balance b = end_run();
        EXPECT_EQ(b.handed_out, r.handed_out) << r.name;
        EXPECT_EQ(b.given_back, r.given_back) << r.name;
        if (!r.check) {
            EXPECT_TRUE(record.checks.empty()) << r.name << ":\n" << lines(record.checks);
            EXPECT_EQ(b.failed, 0) << r.name;
        } else {
            // EXPECT rather than ASSERT, so a row that fails does not stop the rows after it;
            // any_contains copes with an empty list.
            EXPECT_EQ(record.checks.size(), 1u) << r.name << ":\n" << lines(record.checks);
            EXPECT_TRUE(any_contains(record.checks, r.check)) << r.name << ":\n" << lines(record.checks);
            EXPECT_EQ(b.failed, 1) << r.name;
        }
    }
}

// Two pieces are left outstanding on purpose, then an empty run follows to show that the leaks are
// not carried over.
TEST_F(CoreTest, LeaksAreReportedOnceInHandOutOrder)
{
    void *first = sim_memory_hand_out(4, SIM_MEMORY_NODES);
    sim_memory_describe(first, "piece one", 0);
    sim_memory_describe(sim_memory_hand_out(4, SIM_MEMORY_NODES), "piece two", 0);
    sim_balance b = end_run();
    EXPECT_EQ(b.outstanding, 2);
    // ASSERT here because the next lines index the list: with fewer than two entries they would
    // read past its end.
    ASSERT_EQ(record.checks.size(), 2u) << lines(record.checks);
    EXPECT_NE(record.checks[0].find("piece one"), std::string::npos);
    EXPECT_NE(record.checks[1].find("piece two"), std::string::npos);

    record.checks.clear();
    // Nothing is handed out in this run. If the end of the first one had kept its leaks on the
    // books, they would be reported here again.
    sim_run_begin();
    b = end_run();
    EXPECT_EQ(b.outstanding, 0) << "a leak is reported by the run it happened in";
    EXPECT_TRUE(record.checks.empty()) << lines(record.checks);
}

// Given-back pieces are held poisoned only while they are recent: memory stays
// flat over any number of releases, and what was just given back is still
// known, so a second release or a write into it is caught.
TEST_F(CoreTest, QuarantineIsBoundedAndKeepsTheRecentReleases)
{
    size_t pieces = 0, bytes = 0;
    // 20000 pieces of 64 bytes are 1,280,000 bytes, less than 4 MiB, so the limit on the number of
    // pieces is the one that takes effect here.
    for (int i = 0; i < 20000; ++i)
        UF_free(sim_memory_hand_out(64, SIM_MEMORY_NODES));
    sim_memory_quarantine(&pieces, &bytes);
    EXPECT_GT(pieces, 0u);
    EXPECT_LE(pieces, 4096u) << "older releases go back to the system";
    // 4 << 20 is 4,194,304 bytes. With 4096 pieces of 64 bytes the quarantine would hold 262,144,
    // far below it.
    EXPECT_LE(bytes, size_t(4) << 20);

    // At 8 MiB this piece is twice the byte bound by itself. Its release pushes out all the small
    // ones, yet it has to stay, or the second release below could not be recognised.
    void *big = sim_memory_hand_out(size_t(8) << 20, SIM_MEMORY_NODES);
    UF_free(big);
    sim_memory_quarantine(&pieces, &bytes);
    EXPECT_EQ(pieces, 1u) << "a piece over the byte bound is kept alone";
    UF_free(big);
    ASSERT_EQ(record.checks.size(), 1u) << lines(record.checks);
    EXPECT_NE(record.checks[0].find("was already given back with UF_free"), std::string::npos) << record.checks[0];

    record.checks.clear();
    // A small piece with a description, so the report can be checked for both the piece's name and
    // the position of the changed byte.
    auto *nodes = static_cast<unsigned char *>(sim_memory_hand_out(16, SIM_MEMORY_NODES));
    sim_memory_describe(nodes, "the array of 4 selected nodes", 0);
    UF_free(nodes);
#if defined(__SANITIZE_ADDRESS__)
    // The death test runs the write in a child process, so the expected abort does not end the
    // test program.
    EXPECT_DEATH(nodes[3] = 7, "use-after-poison") << "with AddressSanitizer the write itself stops the process";
#else
    // The piece is still held by the quarantine, so the write lands in memory the host watches.
    // Nothing is reported until the run ends and the poison is compared; index 3 is the "byte 3"
    // of the message.
    nodes[3] = 7;
    end_run();
    ASSERT_EQ(record.checks.size(), 1u) << lines(record.checks);
    EXPECT_NE(record.checks[0].find("use after release: the array of 4 selected nodes was written after it was "
                                    "given back with UF_free | expected left alone once given back | found byte 3 "
                                    "changed"),
              std::string::npos)
        << record.checks[0];
#endif
}

#if !defined(__SANITIZE_ADDRESS__)
// A piece given back in one run and checked at its end is still watched: a
// write in a later run is found at that run's end, at the unload, or when the
// piece leaves the quarantine, whichever comes first, and is reported once.
TEST_F(CoreTest, WritesIntoPiecesOfEarlierRunsAreFound)
{
    // Leaves out the piece and the byte, so the same text fits all three rows.
    const char *const found = "was written after it was given back with UF_free";
    struct row {
        const char *name;
        // The event that must bring the write to light. It is a function pointer, so the rows use
        // lambdas without captures.
        void (*after_write)();
    };
    // The first row ends the run itself, passing null because it has no use for the balance; the
    // end_run() further down then ends it once more and must add nothing.
    const row rows[] = {
        {"at the next run's end", [] { sim_run_end(nullptr); }},
        {"at the unload", [] { sim_memory_check_released(); }},
        {"when it leaves the quarantine",
         [] {
             // 5000 releases exceed the 4096 pieces the quarantine may hold, so the written piece,
             // older than all of them, is pushed out and checked on its way. Should that bound
             // ever grow past 5000, this loop must grow too.
             for (int i = 0; i < 5000; ++i)
                 UF_free(sim_memory_hand_out(8, SIM_MEMORY_NODES));
         }},
    };
    for (const row &r : rows) {
        record.checks.clear();
        sim_run_begin();
        auto *nodes = static_cast<unsigned char *>(sim_memory_hand_out(16, SIM_MEMORY_NODES));
        UF_free(nodes);
        // Closes the run in which the piece was given back, before anything is written. The empty
        // list after it proves that the later report comes from the write and not from the
        // release.
        end_run();
        ASSERT_TRUE(record.checks.empty()) << r.name << ": " << lines(record.checks);
        sim_run_begin();
        nodes[5] = 1;
        r.after_write();
        EXPECT_EQ(record.checks.size(), 1u) << r.name << ": " << lines(record.checks);
        EXPECT_TRUE(any_contains(record.checks, found)) << r.name << ": " << lines(record.checks);
        // Looks again in both remaining ways, by a run's end and by the unload check. The count
        // must stay at one, so a change once reported is not reported again.
        end_run();
        sim_memory_check_released();
        EXPECT_EQ(record.checks.size(), 1u) << r.name << ": reported once; " << lines(record.checks);
    }
}
#endif

// Failures are queued for three operations in mixed order, to show that one operation's calls take
// its own codes, first in first out, and leave the others waiting.
TEST_F(CoreTest, QueuedFailuresComeInOrderPerOperation)
{
    EXPECT_EQ(sim_fail_queue("UF_ask_application_module", 7), 0);
    EXPECT_EQ(sim_fail_queue("UF_initialize", 3), 0);
    EXPECT_EQ(sim_fail_queue("UF_ask_application_module", 8), 0);
    EXPECT_EQ(sim_fail_queue("UF_PART_ask_display_part", 1), 0);
    EXPECT_EQ(sim_fail_pending(), 4);

    // A value set beforehand, so that a write by the failing call would be noticed.
    int module = -5;
    EXPECT_EQ(UF_ask_application_module(&module), 7);
    EXPECT_EQ(module, -5) << "a failed call leaves its out values alone";
    EXPECT_EQ(UF_ask_application_module(&module), 8);
    // The two failures of this operation, 7 and 8, are used up, so the third call succeeds
    // although two failures of other operations are still queued.
    EXPECT_EQ(UF_ask_application_module(&module), 0);
    EXPECT_EQ(module, HOST_APPLICATION_CAM);
    EXPECT_EQ(UF_initialize(), 3);
    // This operation returns a tag and no code, so an injected failure appears as tag 0; the
    // queued code 1 is seen in the note alone. The next call gives a tag again.
    EXPECT_EQ(UF_PART_ask_display_part(), 0u);
    EXPECT_NE(UF_PART_ask_display_part(), 0u);
    EXPECT_EQ(sim_fail_pending(), 0);
    EXPECT_TRUE(noted("injected failure: UF_ask_application_module returns 7")) << lines(record.notes);
    EXPECT_TRUE(noted("injected failure: UF_PART_ask_display_part returns tag 0 (code 1)")) << lines(record.notes);
    EXPECT_EQ(end_run().context_depth, 0) << "a failed UF_initialize enters no context";
}

TEST_F(CoreTest, APassLetsOneCallThroughBeforeTheFailureAfterIt)
{
    EXPECT_EQ(sim_pass_queue("UF_ask_application_module"), 0);
    EXPECT_EQ(sim_fail_queue("UF_ask_application_module", 9), 0);
    EXPECT_EQ(sim_pass_queue("UF_free"), -1) << "an operation without a result has nothing to pass over";
    EXPECT_EQ(sim_fail_pending(), 2);
    int module = 0;
    EXPECT_EQ(UF_ask_application_module(&module), 0);
    EXPECT_EQ(module, HOST_APPLICATION_CAM);
    EXPECT_EQ(UF_ask_application_module(&module), 9);
    EXPECT_EQ(UF_ask_application_module(&module), 0);
    EXPECT_EQ(sim_fail_pending(), 0);
}

// Checks the table of operations and the queue against each other: a failure can be queued exactly
// where the lookup says the operation is failable.
TEST_F(CoreTest, OnlyFailableOperationsTakeFailures)
{
    struct row {
        const char *name;
        int known, failable;
    };
    const row rows[] = {
        {"UF_initialize", 1, 1},         {"UF_terminate", 1, 0},     {"UF_free", 1, 0},
        {"UF_free_string_array", 1, 0},  {"UF_STYLER_free_value", 1, 0}, {"UF_ATTR_assign", 1, 1},
        {"UF_STYLER_create_dialog", 1, 1}, {"uc1601", 1, 1},              {"UF_ONT_nothing", 0, 0},
        {"", 0, 0},
    };
    for (const row &r : rows) {
        // Starts at -1 because the lookup must write the flag even for a name it does not know;
        // the last two rows expect 0 there.
        int failable = -1;
        EXPECT_EQ(sim_operation_known(r.name, &failable), r.known) << r.name;
        EXPECT_EQ(failable, r.failable) << r.name;
        // Known but not failable and not known at all give the same refusal, -1. The four failable
        // rows each leave one failure in the queue.
        EXPECT_EQ(sim_fail_queue(r.name, 1), r.failable ? 0 : -1) << r.name;
    }
    EXPECT_EQ(sim_fail_queue("UF_initialize", 0), -1) << "code 0 would fake success";
    // Drops the four failures queued by the loop, which no call has taken.
    sim_fail_clear();
    EXPECT_EQ(sim_fail_pending(), 0);
}

TEST_F(CoreTest, FailureTextsForEveryCode)
{
    EXPECT_STREQ(sim_fail_text(77), "host error 77");
    EXPECT_STREQ(sim_fail_text(-3), "host error -3");
    int a = sim_fail_define("velmora.dlg line 3: bad");
    int b = sim_fail_define("second");
    EXPECT_GE(a, 100000);
    EXPECT_NE(a, b);
    EXPECT_STREQ(sim_fail_text(a), "velmora.dlg line 3: bad");

    std::string long_text(200, 'x');
    int c = sim_fail_define(long_text.c_str());
    char message[HOST_FAIL_MESSAGE_SIZE + 10];
    std::memset(message, '#', sizeof message);
    ASSERT_EQ(UF_get_fail_message(c, message), 0);
    EXPECT_EQ(std::string(message, HOST_FAIL_MESSAGE_SIZE), std::string(HOST_FAIL_MESSAGE_SIZE, 'x'))
        << "a longer text fills the 133 bytes, with no terminator";
    EXPECT_EQ(message[133], '#') << "nothing written past the 133 bytes";
    std::string fits(132, 'y');
    std::memset(message, '#', sizeof message);
    ASSERT_EQ(UF_get_fail_message(sim_fail_define(fits.c_str()), message), 0);
    EXPECT_STREQ(message, fits.c_str());
    ASSERT_EQ(sim_reading_set("fail-message=terminated", nullptr, 0), 0);
    std::memset(message, '#', sizeof message);
    ASSERT_EQ(UF_get_fail_message(c, message), 0);
    EXPECT_EQ(std::string(message), std::string(HOST_FAIL_MESSAGE_SIZE - 1, 'x'))
        << "fail-message=terminated: cut to 132 and ended";
    EXPECT_EQ(message[133], '#') << "nothing written past the 133 bytes";
    sim_readings_reset();

    sim_fail_queue("UF_initialize", 5);
    UF_initialize();
    ASSERT_EQ(UF_get_fail_message(5, message), 0);
    EXPECT_GT(std::strlen(message), 0u);
}

// A small part: root with a program holding an operation, and an operation.
struct part_fixture {
    // The tags belong to the part the constructor makes. Another sim_part_reset, or a second
    // part_fixture, empties that part, so they must not be used afterwards.
    host_tag root, program, pocket, drill;
    part_fixture()
    {
        // The reset comes first so that the part has a setup and no root yet; parents are then
        // added before their members, as sim_object_add needs the parent's tag.
        sim_part_reset(1, 1);
        root = sim_object_add(0, "NC_PROGRAM", 1);
        program = sim_object_add(root, "PROGRAM", 1);
        pocket = sim_object_add(program, "ROUGH_POCKET", 0);
        drill = sim_object_add(root, "DRILL_HOLES", 0);
    }
};

// Builds the tree, tries additions that must be refused, then reads it through the plug-in's calls
// with a setup, without one and with no part displayed.
TEST_F(CoreTest, PartTreeAndSetup)
{
    part_fixture part;
    // An operation cannot hold members. This and the next two additions return tag 0 and must
    // leave nothing behind, which the list of the root's members confirms further down.
    EXPECT_EQ(sim_object_add(part.drill, "UNDER_AN_OPERATION", 0), 0u);
    // PROGRAM is taken by a group, and an operation of that name is refused all the same: both
    // kinds share one set of names.
    EXPECT_EQ(sim_object_add(part.root, "PROGRAM", 0), 0u) << "names are unique";
    EXPECT_EQ(sim_object_add(0, "SECOND_ROOT", 1), 0u);
    EXPECT_EQ(sim_object_find("ROUGH_POCKET"), part.pocket);

    host_tag setup = 0, root = 0;
    ASSERT_EQ(UF_SETUP_ask_setup(&setup), 0);
    ASSERT_NE(setup, 0u);
    ASSERT_EQ(UF_SETUP_ask_program_root(setup, &root), 0);
    EXPECT_EQ(root, part.root);
    EXPECT_NE(UF_SETUP_ask_program_root(part.root, &root), 0) << "a group is not the setup";

    // Static because the callbacks below are passed as plain functions and cannot capture a local.
    // It is cleared before use since it outlives a single run of the test.
    static std::vector<host_tag> seen;
    seen.clear();
    // A return of 1 asks for the next member. ROUGH_POCKET must not be seen: it lies in PROGRAM,
    // and the cycle does not go down into groups.
    auto all = [](host_tag member, void *) -> host_logical {
        seen.push_back(member);
        return 1;
    };
    ASSERT_EQ(UF_NCGROUP_cycle_members(part.root, all, nullptr), 0);
    EXPECT_EQ(seen, (std::vector<host_tag>{part.program, part.drill})) << "direct members, in file order";
    seen.clear();
    // A return of 0 stops the cycle after the first of two members. Stopping early is no error, so
    // the call still returns 0.
    auto first_only = [](host_tag member, void *) -> host_logical {
        seen.push_back(member);
        return 0;
    };
    ASSERT_EQ(UF_NCGROUP_cycle_members(part.root, first_only, nullptr), 0);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_NE(UF_NCGROUP_cycle_members(part.drill, all, nullptr), 0);
    EXPECT_TRUE(noted("UF_NCGROUP_cycle_members: DRILL_HOLES")) << lines(record.notes);

    sim_part_reset(1, 0);
    // A part without setup is no failure of the call: the code is 0 and the tag is 0, so callers
    // have to look at both. The tag held the old setup before, which shows that it was written.
    ASSERT_EQ(UF_SETUP_ask_setup(&setup), 0);
    EXPECT_EQ(setup, 0u);
    sim_part_reset(0, 0);
    EXPECT_EQ(UF_PART_ask_display_part(), 0u);
}

// Runs the cycle over one attribute of each kind and a second string, once without a filter and
// once for each of three types, and then balances the texts handed out.
TEST_F(CoreTest, AttributeCycleReportsInOrderAndResetsIndex)
{
    part_fixture part;
    // The order here is the order the cycle must report. The string with bytes above 0x7F has to
    // come through unchanged.
    const sim_attribute attributes[] = {
        {"TOOL_NUMBER", HOST_ATTR_INTEGER, 3, 0, nullptr},    {"DEPTH", HOST_ATTR_REAL, 0, 12.5, nullptr},
        {"DESC1", HOST_ATTR_STRING, 0, 0, "\xD7\xC5\xD0\xCD"}, {"NOTE", HOST_ATTR_NULL, 0, 0, nullptr},
        {"MATERIAL", HOST_ATTR_REFERENCE, 0, 0, "AL6061"},    {"CHECKED", HOST_ATTR_TIME, 0, 0, "2007-05-14 10:30"},
        {"DESC2", HOST_ATTR_STRING, 0, 0, "second"}};
    for (const auto &a : attributes)
        ASSERT_EQ(sim_attribute_add(part.drill, &a), 0) << a.title;
    EXPECT_EQ(sim_attribute_add(part.drill, &attributes[0]), -1) << "a title appears once";

    struct step {
        int filter;
        std::vector<std::string> titles;
        // The index after a reading is the attribute's place in the whole list, counted from 1,
        // and not its place among the matches: the two strings give 3 and 7.
        std::vector<int> indexes;
    };
    const step steps[] = {
        {HOST_ATTR_ANY,
         {"TOOL_NUMBER", "DEPTH", "DESC1", "NOTE", "MATERIAL", "CHECKED", "DESC2"},
         {1, 2, 3, 4, 5, 6, 7}},
        {HOST_ATTR_STRING, {"DESC1", "DESC2"}, {3, 7}},
        {HOST_ATTR_TIME, {"CHECKED"}, {6}},
        {HOST_ATTR_INTEGER, {"TOOL_NUMBER"}, {1}},
    };
    for (const step &s : steps) {
        std::vector<std::string> titles;
        std::vector<int> indexes;
        int index = 0;
        // The bound is well above the seven attributes; a cycle that failed to set the index back
        // to 0 would end here and not hang the test.
        for (int guard = 0; guard < 20; ++guard) {
            char title[HOST_ATTR_TITLE_SIZE] = {};
            // 132 characters and the closing NUL, the 133 bytes the host asks of a caller's
            // buffer.
            char own[HOST_ATTR_TEXT_MAX + 1] = {};
            host_attr_value value = {};
            if (s.filter == HOST_ATTR_STRING)
                value.value.text = own; // filter 5 fills the caller's buffer
            ASSERT_EQ(UF_ATTR_cycle(part.drill, &index, s.filter, title, &value), 0);
            // The end is told by the index and not by the return code, which is 0 here too. It is
            // checked before the title and value are used, as there is no reading to look at.
            if (index == 0)
                break;
            titles.push_back(title);
            indexes.push_back(index);
            std::string seen(title);
            if (seen == "CHECKED") {
                // "2007-05-14 10:30" becomes 20070514 and 103000: the missing seconds count as 00.
                EXPECT_EQ(value.value.date_time.date, 20070514) << "a date-time is two ints, no text";
                EXPECT_EQ(value.value.date_time.time, 103000);
            } else if (seen == "DEPTH") {
                EXPECT_EQ(value.value.real, 12.5);
            } else if (seen == "DESC1") {
                EXPECT_STREQ(value.value.text, "\xD7\xC5\xD0\xCD");
            }
            // Decides who owns the text. With the string filter it is the local buffer, which must
            // not go to UF_free; without a filter, strings and references are pieces of the host's
            // and have to go back.
            if (s.filter == HOST_ATTR_STRING)
                EXPECT_EQ(value.value.text, own) << seen;
            else if (value.type == HOST_ATTR_STRING || value.type == HOST_ATTR_REFERENCE)
                UF_free(value.value.text);
        }
        EXPECT_EQ(titles, s.titles) << "filter " << s.filter;
        EXPECT_EQ(indexes, s.indexes) << "filter " << s.filter;
    }

    int index = 0;
    char title[HOST_ATTR_TITLE_SIZE];
    host_attr_value value;
    EXPECT_NE(UF_ATTR_cycle(12345, &index, HOST_ATTR_ANY, title, &value), 0);
    EXPECT_NE(UF_ATTR_cycle(part.drill, &index, 9, title, &value), 0);
    // Clears the text pointer, so the string filter finds no buffer to fill and has to refuse.
    value = {};
    EXPECT_NE(UF_ATTR_cycle(part.drill, &index, HOST_ATTR_STRING, title, &value), 0);
    EXPECT_TRUE(noted("with type filter 5 the value's text must point at the caller's buffer of 133 bytes"))
        << lines(record.notes);
    ASSERT_EQ(UF_ATTR_cycle(part.pocket, &index, HOST_ATTR_ANY, title, &value), 0);
    EXPECT_EQ(index, 0) << "an object without attributes ends at once";
    sim_balance b = end_run();
    // The three are DESC1, MATERIAL and DESC2 in the pass without a filter. The string pass filled
    // the caller's buffer, and the refused calls handed out nothing.
    EXPECT_EQ(b.handed_out, 3) << "with filter 6 each string and reference read is a text of its own";
    EXPECT_EQ(b.given_back, 3);
    EXPECT_TRUE(record.checks.empty()) << lines(record.checks);
}

// Reads the same attribute twice and gives back one text, so exactly one leak remains for the
// message to describe.
TEST_F(CoreTest, CycledTextsMustBeGivenBackWithUfFree)
{
    part_fixture part;
    const sim_attribute material = {"MATERIAL", HOST_ATTR_REFERENCE, 0, 0, "AL6061"};
    ASSERT_EQ(sim_attribute_add(part.drill, &material), 0);
    int index = 0;
    char title[HOST_ATTR_TITLE_SIZE];
    host_attr_value first = {}, second = {};
    ASSERT_EQ(UF_ATTR_cycle(part.drill, &index, HOST_ATTR_ANY, title, &first), 0);
    // Setting the index to 0 starts the cycle again, so the second call reads the same attribute.
    index = 0;
    ASSERT_EQ(UF_ATTR_cycle(part.drill, &index, HOST_ATTR_ANY, title, &second), 0);
    EXPECT_NE(first.value.text, second.value.text) << "every reading hands out a copy";
    UF_free(second.value.text);
    end_run();
    ASSERT_EQ(record.checks.size(), 1u) << lines(record.checks);
    EXPECT_NE(record.checks[0].find("leak: the text of attribute 'MATERIAL' of DRILL_HOLES, handed out by "
                                    "UF_ATTR_cycle was never given back | expected given back with UF_free"),
              std::string::npos)
        << record.checks[0];
}

// Date-times: "YYYY-MM-DD HH:MM[:SS]" in the part, two ints (YYYYMMDD,
// HHMMSS) through the host's calls, both ways.
TEST_F(CoreTest, DateTimesAreTwoIntsBothWays)
{
    struct row {
        const char *text;
        int date, time; // 0, -1: the part cannot hold it
    };
    // The third row gives 1 * 10000 + 1 * 100 + 1 = 10101 with time 0, a valid midnight; this is
    // why refusal is marked by time -1 and not by 0. 29 February passes in 2024 and fails in 2023,
    // which is no leap year.
    const row rows[] = {
        {"2007-05-14 10:30", 20070514, 103000}, {"2024-02-29 23:59:59", 20240229, 235959},
        {"0001-01-01 00:00", 10101, 0},         {"2023-02-29 10:00", 0, -1},
        {"2007-13-01 10:00", 0, -1},            {"2007-05-14 24:00", 0, -1},
        {"2007-05-14", 0, -1},                  {"14.05.2007 10:30", 0, -1},
        {"2007-05-14 10:30:60", 0, -1},         {"", 0, -1},
    };
    for (const row &r : rows) {
        // A fresh part for each row, because the same object names and the same attribute title
        // are added every time.
        sim_part_reset(1, 1);
        host_tag root = sim_object_add(0, "NC_PROGRAM", 1);
        host_tag drill = sim_object_add(root, "DRILL_HOLES", 0);
        const sim_attribute checked = {"CHECKED", HOST_ATTR_TIME, 0, 0, r.text};
        int added = sim_attribute_add(drill, &checked);
        EXPECT_EQ(added, r.time < 0 ? -1 : 0) << r.text;
        if (added != 0)
            continue;
        int index = 0;
        char title[HOST_ATTR_TITLE_SIZE];
        host_attr_value value = {};
        ASSERT_EQ(UF_ATTR_cycle(drill, &index, HOST_ATTR_ANY, title, &value), 0) << r.text;
        EXPECT_EQ(value.value.date_time.date, r.date) << r.text;
        EXPECT_EQ(value.value.date_time.time, r.time) << r.text;
        // The value goes back just as the cycle filled it, under a new title, so the first
        // attribute cannot be mistaken for the result.
        ASSERT_EQ(UF_ATTR_assign(drill, "AGAIN", value), 0) << r.text;
        sim_attribute again;
        ASSERT_GE(sim_attribute_find(drill, "AGAIN", &again), 0);
        // Seconds of zero are left out on the way back: 103000 gives "10:30", while 235959 gives
        // "23:59:59". The accepted rows are written in that form.
        EXPECT_STREQ(again.text, r.text) << "the same text comes back";
    }

    // The two ints are given directly here, with no text involved, so the assignment itself must
    // check the calendar.
    host_attr_value bad = {};
    bad.type = HOST_ATTR_TIME;
    bad.value.date_time = {20230229, 100000};
    sim_part_reset(1, 1);
    host_tag root = sim_object_add(0, "NC_PROGRAM", 1);
    EXPECT_NE(UF_ATTR_assign(root, "CHECKED", bad), 0);
    EXPECT_TRUE(noted("date 20230229, time 100000 is no date (YYYYMMDD) and time of day (HHMMSS)"))
        << lines(record.notes);
}

// DESC1 is put between two other attributes, so that a replacement done by removing and appending
// would show as a changed position.
TEST_F(CoreTest, AssignReplacesInPlaceOrAppends)
{
    part_fixture part;
    const sim_attribute first = {"A", HOST_ATTR_INTEGER, 1, 0, nullptr};
    const sim_attribute second = {"DESC1", HOST_ATTR_INTEGER, 2, 0, nullptr};
    const sim_attribute third = {"C", HOST_ATTR_INTEGER, 3, 0, nullptr};
    for (const auto *a : {&first, &second, &third})
        ASSERT_EQ(sim_attribute_add(part.pocket, a), 0);

    host_attr_value value = {};
    value.type = HOST_ATTR_STRING;
    value.value.text = const_cast<char *>("ROUGH Z");
    ASSERT_EQ(UF_ATTR_assign(part.pocket, "DESC1", value), 0);
    sim_attribute found;
    // Positions count from 0 here, unlike the index of UF_ATTR_cycle: the second of three
    // attributes is 1.
    EXPECT_EQ(sim_attribute_find(part.pocket, "DESC1", &found), 1) << "kept its position";
    EXPECT_EQ(found.type, HOST_ATTR_STRING);
    EXPECT_STREQ(found.text, "ROUGH Z");
    EXPECT_EQ(sim_attribute_count(part.pocket), 3);

    // The longest text an attribute may hold; the refusals test has the one of 133 bytes.
    std::string limit(132, 'x');
    value.value.text = &limit[0];
    ASSERT_EQ(UF_ATTR_assign(part.pocket, "NEW", value), 0);
    EXPECT_EQ(sim_attribute_find(part.pocket, "NEW", nullptr), 3) << "a new title is appended";
    // The same title is assigned with one type after another, so an attribute may change its type.
    // The text pointer set above stays in place, since a reference with a null text would be
    // refused.
    for (int type : {HOST_ATTR_INTEGER, HOST_ATTR_REAL, HOST_ATTR_NULL, HOST_ATTR_REFERENCE}) {
        value.type = type;
        EXPECT_EQ(UF_ATTR_assign(part.pocket, "KIND", value), 0) << "type " << type;
    }
    value.type = HOST_ATTR_TIME;
    value.value.date_time = {20070514, 103000};
    EXPECT_EQ(UF_ATTR_assign(part.pocket, "KIND", value), 0) << "a date-time";
}

TEST_F(CoreTest, AssignRefusalsSayWhy)
{
    part_fixture part;
    std::string title50(50, 'T'), title51(51, 'T'), text133(133, 'x');
    char some[] = "text";
    struct row {
        const char *name;
        host_tag tag;
        const char *title;
        int type;
        char *text;
        const char *note;
    };
    const row rows[] = {
        {"tag 0", 0, "DESC1", HOST_ATTR_STRING, some, "no object has tag 0"},
        {"unknown tag", 4242, "DESC1", HOST_ATTR_STRING, some, "no object has tag 4242"},
        {"empty title", part.drill, "", HOST_ATTR_STRING, some, "the title is empty"},
        {"null title", part.drill, nullptr, HOST_ATTR_STRING, some, "the title is empty"},
        {"51-byte title", part.drill, title51.c_str(), HOST_ATTR_STRING, some, "is 51 bytes, over the host's 50"},
        {"null string", part.drill, "DESC1", HOST_ATTR_STRING, nullptr, "has a null text"},
        {"null reference", part.drill, "REF", HOST_ATTR_REFERENCE, nullptr, "has a null text"},
        {"133-byte string", part.drill, "DESC1", HOST_ATTR_STRING, &text133[0], "133 bytes, over the host's attribute limit of 132"},
        {"any is no type", part.drill, "DESC1", HOST_ATTR_ANY, some, "unknown type 6"},
        {"type 0", part.drill, "DESC1", 0, some, "unknown type 0"},
    };
    for (const row &r : rows) {
        record.notes.clear();
        host_attr_value value = {};
        value.type = r.type;
        value.value.text = r.text;
        EXPECT_NE(UF_ATTR_assign(r.tag, r.title, value), 0) << r.name;
        EXPECT_TRUE(noted("UF_ATTR_assign: ")) << r.name << ":\n" << lines(record.notes);
        EXPECT_TRUE(noted(r.note)) << r.name << ":\n" << lines(record.notes);
    }
    EXPECT_EQ(sim_attribute_count(part.drill), 0) << "nothing refused was stored";
    host_attr_value value = {};
    value.type = HOST_ATTR_INTEGER;
    EXPECT_EQ(UF_ATTR_assign(part.drill, title50.c_str(), value), 0) << "50 bytes is the limit, not over it";
    // A host that cuts a text over the limit rather than refusing it.
    ASSERT_EQ(sim_reading_set("attribute-text-limit=cut", nullptr, 0), 0);
    value.type = HOST_ATTR_STRING;
    value.value.text = &text133[0];
    EXPECT_EQ(UF_ATTR_assign(part.drill, "DESC1", value), 0) << "attribute-text-limit=cut";
    sim_attribute kept;
    ASSERT_GE(sim_attribute_find(part.drill, "DESC1", &kept), 0);
    EXPECT_EQ(std::string(kept.text), text133.substr(0, 132)) << "cut to its first 132 bytes";
}

// Keeps the pointer without copying, so the text must live until the value has been used; the
// callers pass literals. The cast is needed because the field is not const.
host_attr_value string_value(const char *text)
{
    host_attr_value value = {};
    value.type = HOST_ATTR_STRING;
    value.value.text = const_cast<char *>(text);
    return value;
}

// Gives one string for three cases, so a single comparison tells them apart: the text, "(none)"
// without the attribute, or "(type 1)" for an integer. The result is a copy and stays good when
// the attribute changes.
std::string desc1_of(host_tag object)
{
    sim_attribute found;
    if (sim_attribute_find(object, "DESC1", &found) < 0)
        return "(none)";
    return found.type == HOST_ATTR_STRING ? found.text : "(type " + std::to_string(found.type) + ")";
}

// The user's Undo goes back to the last visible mark: values put back in
// place, attributes made after it removed, the program's own marks passed.
TEST_F(CoreTest, UndoTakesBackEveryChangeSinceTheLastVisibleMark)
{
    // Marks are counted over the process, as the host counts them: start as a host just started.
    sim_undo_reset();
    part_fixture part;
    // This one has a value to be put back, while PROGRAM has no DESC1 at all, so Undo must restore
    // in one place and remove in the other. AFTER stands behind it to show that the position is
    // kept.
    const sim_attribute kept = {"DESC1", HOST_ATTR_INTEGER, 7, 0, nullptr};
    const sim_attribute after = {"AFTER", HOST_ATTR_INTEGER, 8, 0, nullptr};
    ASSERT_EQ(sim_attribute_add(part.pocket, &kept), 0);
    ASSERT_EQ(sim_attribute_add(part.pocket, &after), 0);
    EXPECT_EQ(sim_undo_next(), nullptr);
    EXPECT_EQ(sim_undo(nullptr, nullptr), 0) << "no mark: nothing to undo";

    // Made before any mark exists, so the Undo further down must not touch it.
    ASSERT_EQ(UF_ATTR_assign(part.drill, "DESC1", string_value("BEFORE ANY MARK")), 0);
    int first = 0, own = 0;
    ASSERT_EQ(UF_UNDO_set_mark(HOST_UNDO_VISIBLE, "first", &first), 0);
    ASSERT_EQ(UF_ATTR_assign(part.pocket, "DESC1", string_value("ONE")), 0);
    ASSERT_EQ(UF_ATTR_assign(part.program, "DESC1", string_value("ONE")), 0);
    // Lies between the two rounds of changes. If Undo stopped at this mark, ONE would remain in
    // both objects. A null name is accepted.
    ASSERT_EQ(UF_UNDO_set_mark(HOST_UNDO_INVISIBLE, nullptr, &own), 0);
    EXPECT_GT(own, first);
    ASSERT_EQ(UF_ATTR_assign(part.pocket, "DESC1", string_value("TWO")), 0);
    ASSERT_EQ(UF_ATTR_assign(part.program, "DESC1", string_value("TWO")), 0);
    EXPECT_TRUE(noted("undo mark " + std::to_string(first) + ": 'first'")) << lines(record.notes);
    EXPECT_TRUE(noted("undo mark " + std::to_string(own) + " (the program's own): no name")) << lines(record.notes);
    ASSERT_NE(sim_undo_next(), nullptr);
    EXPECT_STREQ(sim_undo_next(), "first") << "the program's own mark is not the user's";

    std::vector<std::string> seen;
    // Builds its strings during the visit because the change is valid no longer than that. It can
    // read the new text without asking for the type, as all the changes here assign strings.
    auto visit = [](const sim_undone *c, void *data) {
        auto &seen = *static_cast<std::vector<std::string> *>(data);
        seen.push_back(std::string(sim_object_name(c->object)) + " " + c->title + " " + c->now.text + " -> " +
                       (c->existed ? (c->before.type == HOST_ATTR_INTEGER ? std::to_string(c->before.integer)
                                                                          : std::string(c->before.text))
                                   : std::string("none")));
    };
    ASSERT_EQ(sim_undo(visit, &seen), 1);
    // The changes were pocket ONE, program ONE, pocket TWO, program TWO, and come back in reverse.
    // In that order each "before" is the value the next older change had set, ending at 7 and at
    // no attribute.
    const std::vector<std::string> expected = {
        "PROGRAM DESC1 TWO -> ONE", "ROUGH_POCKET DESC1 TWO -> ONE", "PROGRAM DESC1 ONE -> none",
        "ROUGH_POCKET DESC1 ONE -> 7"};
    EXPECT_EQ(seen, expected) << "newest first";
    EXPECT_EQ(desc1_of(part.pocket), "(type 1)");
    EXPECT_EQ(sim_attribute_find(part.pocket, "DESC1", nullptr), 0) << "put back in its place";
    EXPECT_EQ(sim_attribute_count(part.pocket), 2);
    EXPECT_EQ(desc1_of(part.program), "(none)");
    EXPECT_EQ(sim_attribute_count(part.program), 0);
    EXPECT_EQ(desc1_of(part.drill), "BEFORE ANY MARK") << "a change before the mark stays";
    EXPECT_EQ(sim_undo_next(), nullptr) << "the mark is used up";
    EXPECT_EQ(sim_undo(nullptr, nullptr), 0);

    // With no mark left nothing is journaled: a later mark takes back only what follows it.
    ASSERT_EQ(UF_ATTR_assign(part.pocket, "DESC1", string_value("UNMARKED")), 0);
    ASSERT_EQ(UF_UNDO_set_mark(HOST_UNDO_VISIBLE, "", &first), 0);
    ASSERT_EQ(UF_ATTR_assign(part.pocket, "DESC1", string_value("MARKED")), 0);
    // An empty name is still a mark: "" here, where null would mean that there is nothing to undo.
    EXPECT_STREQ(sim_undo_next(), "");
    ASSERT_EQ(sim_undo(nullptr, nullptr), 1);
    EXPECT_EQ(desc1_of(part.pocket), "UNMARKED");

    // A new part has no marks.
    ASSERT_EQ(UF_UNDO_set_mark(HOST_UNDO_VISIBLE, "gone with the part", &first), 0);
    // Its constructor resets the part, and the mark set just before must go with it.
    part_fixture other;
    EXPECT_EQ(sim_undo_next(), nullptr);
}

// Past a few attributes an object finds them by an index of titles: it
// must agree with the list through additions, assignments and an undo.
TEST_F(CoreTest, ManyAttributesAreFoundByTitleThroughChanges)
{
    sim_undo_reset();
    part_fixture part;
    std::vector<std::string> titles;
    for (int i = 0; i < 40; ++i)
        titles.push_back("A" + std::to_string(i));
    for (const std::string &title : titles) {
        const sim_attribute a = {title.c_str(), HOST_ATTR_INTEGER, 1, 0, nullptr};
        ASSERT_EQ(sim_attribute_add(part.pocket, &a), 0) << title;
    }
    const sim_attribute again = {"A30", HOST_ATTR_INTEGER, 2, 0, nullptr};
    EXPECT_EQ(sim_attribute_add(part.pocket, &again), -1) << "a title appears once, however many there are";
    EXPECT_EQ(sim_attribute_find(part.pocket, "A30", nullptr), 30);
    ASSERT_EQ(UF_ATTR_assign(part.pocket, "A35", string_value("NOW A TEXT")), 0);
    EXPECT_EQ(sim_attribute_find(part.pocket, "A35", nullptr), 35) << "kept its position";
    EXPECT_EQ(sim_attribute_count(part.pocket), 40);
    int mark = 0;
    ASSERT_EQ(UF_UNDO_set_mark(HOST_UNDO_VISIBLE, "late ones", &mark), 0);
    ASSERT_EQ(UF_ATTR_assign(part.pocket, "LATE", string_value("X")), 0);
    EXPECT_EQ(sim_attribute_find(part.pocket, "LATE", nullptr), 40);
    ASSERT_EQ(sim_undo(nullptr, nullptr), 1);
    EXPECT_EQ(sim_attribute_find(part.pocket, "LATE", nullptr), -1) << "undone";
    EXPECT_EQ(sim_attribute_find(part.pocket, "A39", nullptr), 39);
    EXPECT_EQ(desc1_of(part.pocket), "(none)");
    const sim_attribute late = {"LATE", HOST_ATTR_INTEGER, 3, 0, nullptr};
    EXPECT_EQ(sim_attribute_add(part.pocket, &late), 0) << "its title is free again";
    EXPECT_EQ(sim_attribute_add(part.pocket, &late), -1) << "and then taken";
}

TEST_F(CoreTest, UndoMarkRefusalsAndTheLimitOfAHundred)
{
    int id = -5;
    std::string name132(132, 'n'), name133(133, 'n');
    struct row {
        const char *what;
        int visibility;
        const char *name;
        int *out;
        const char *note;
    } rows[] = {
        {"null mark_id", HOST_UNDO_VISIBLE, "x", nullptr, "mark_id is null"},
        {"visibility 2", 2, "x", &id, "visibility 2 is neither 0"},
        {"visibility -1", -1, "x", &id, "visibility -1 is neither 0"},
        {"name of 133 bytes", HOST_UNDO_VISIBLE, name133.c_str(), &id, "the name is 133 bytes"},
    };
    sim_undo_reset();
    int before = sim_undo_marks_set();
    for (const row &r : rows) {
        EXPECT_NE(UF_UNDO_set_mark(r.visibility, r.name, r.out), 0) << r.what;
        EXPECT_TRUE(noted(r.note)) << r.what << "\n" << lines(record.notes);
    }
    EXPECT_EQ(id, -5) << "a refused mark gives no id";
    ASSERT_EQ(sim_fail_queue("UF_UNDO_set_mark", 42), 0);
    EXPECT_EQ(UF_UNDO_set_mark(HOST_UNDO_VISIBLE, "x", &id), 42);
    EXPECT_TRUE(noted("injected failure: UF_UNDO_set_mark returns 42")) << lines(record.notes);
    EXPECT_EQ(sim_undo_marks_set(), before) << "refusals set no mark";

    EXPECT_EQ(UF_UNDO_set_mark(HOST_UNDO_VISIBLE, name132.c_str(), &id), 0);
    // The count runs over the whole session, whatever was undone or reloaded.
    while (sim_undo_marks_set() < HOST_UNDO_MARKS_MAX)
        ASSERT_EQ(UF_UNDO_set_mark(HOST_UNDO_INVISIBLE, "more", &id), 0);
    EXPECT_EQ(id, HOST_UNDO_MARKS_MAX);
    int code = UF_UNDO_set_mark(HOST_UNDO_VISIBLE, "one too many", &id);
    EXPECT_NE(code, 0);
    EXPECT_STREQ(sim_fail_text(code), "the program has set the most undo marks it may");
    EXPECT_TRUE(noted("the program has set 100 undo marks, the most it may")) << lines(record.notes);
    ASSERT_EQ(sim_reading_set("undo-marks=unlimited", nullptr, 0), 0);
    EXPECT_EQ(UF_UNDO_set_mark(HOST_UNDO_VISIBLE, "past the 100th, undo-marks=unlimited", &id), 0);
    ASSERT_EQ(sim_reading_set("undo-marks=100", nullptr, 0), 0);
    sim_part_reset(1, 0);
    EXPECT_NE(UF_UNDO_set_mark(HOST_UNDO_VISIBLE, "after a new part", &id), 0);
    sim_undo_reset();
    EXPECT_EQ(sim_undo_marks_set(), 0) << "a host just started has counted no mark";
    EXPECT_EQ(UF_UNDO_set_mark(HOST_UNDO_VISIBLE, "the first again", &id), 0);
    EXPECT_EQ(id, 1);
}

TEST_F(CoreTest, FileExistenceCountsFolders)
{
    // The process id in the name keeps test programs running at the same time out of each other's
    // folder.
    auto folder = std::filesystem::temp_directory_path() / ("simhost-core-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is asked for.
    std::ofstream(folder / "a.txt") << "x\n";
    struct row {
        std::string path;
        int status;
    };
    const row rows[] = {{folder.string(), 0}, {(folder / "a.txt").string(), 0}, {(folder / "none.txt").string(), 1}};
    for (const row &r : rows) {
        int status = -1;
        // A missing file is an answer and not a failure: the call returns 0 and the status is 1.
        // Folders and files both give 0.
        ASSERT_EQ(UF_CFI_ask_file_exist(r.path.c_str(), &status), 0) << r.path;
        EXPECT_EQ(status, r.status) << r.path;
    }
    std::filesystem::remove_all(folder);
}

TEST_F(CoreTest, CaptureSplitsLinesAndKeepsTheTail)
{
    // Text still buffered for the real output would otherwise be written after the redirection and
    // end up among the captured lines.
    std::fflush(stdout);
    // Keeps the descriptor of the original output, which is needed to put it back at the end.
    int original = sim_capture_start();
    ASSERT_GE(original, 0);
    std::printf("first\nsecond\r\nthird without end");
    // Not final, so "third without end" is held back until its line end arrives in the next piece.
    // The CR before the second line end is dropped.
    sim_capture_drain(0);
    // Copied now and compared later: while output is captured, a failed expectation would print
    // into the capture and not into the report.
    std::vector<std::string> before_final = record.output;
    std::printf(", now ended\nlast");
    // Final, so "last" is passed on although no line end follows it.
    sim_capture_drain(1);
    // Give this process its standard output back for the test report.
    std::fflush(stdout);
    // Points descriptor 1 at the original output again. The flush comes first so that anything
    // left in the buffer still goes to the captured side.
    dup2(original, 1);
    EXPECT_EQ(before_final, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(record.output, (std::vector<std::string>{"first", "second", "third without end, now ended", "last"}));
}

} // namespace
