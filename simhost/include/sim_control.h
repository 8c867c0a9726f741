// The stand-in host's own surface: what the driver uses to set the scene,
// drive the dialog and read back the host's state, and what the two host
// libraries share between themselves. The plug-in never sees any of it.
//
// Conventions: plain C types only (the pieces are separate DLLs, each with its
// own static C++ runtime). Texts the plug-in sees or gave (titles, attribute
// values, list items, the text field, status, messages) are code page 1251.
// Object names and file paths are UTF-8. Returned pointers stay valid until
// the state they point into changes.
#ifndef SIMHOST_SIM_CONTROL_H
#define SIMHOST_SIM_CONTROL_H

#include <stddef.h>
#include "../../src/host/libhostui.h"

#ifdef HOSTCORE_BUILD
#  define SIMCORE_API HOST_DLL_EXPORT
#else
#  define SIMCORE_API HOST_DLL_IMPORT
#endif
#ifdef HOSTUI_BUILD
#  define SIMUI_API HOST_DLL_EXPORT
#else
#  define SIMUI_API HOST_DLL_IMPORT
#endif

extern "C" {

// ---- Hooks: how the libraries reach the driver (transcript, questions) ----

struct sim_message_dialog {
    const char *title;
    const char *const *lines; // line_count entries
    int line_count;
    int shown;                // buttons shown (1 to 3)
    const char *label[3];     // null where hidden
    int response[3];
    unsigned char show[3];
};

struct sim_filebox {
    const char *prompt, *title, *filter, *default_name;
    const char *listed; // the filter the box lists files by; empty: every file
};

enum { SIM_CLOSED_WITHOUT_BUTTON = -2147483647 - 1 };

struct sim_hooks {
    void (*note)(const char *utf8);               // a host line for the transcript
    void (*check_failed)(const char *what, const char *expected, const char *found); // UTF-8
    void (*output_line)(const char *line);        // a line the plug-in wrote to standard output
    void (*status)(const char *text);             // UF_UI_set_status
    void (*busy)(int on);                         // UF_UI_toggle_stoplight
    void (*message_box)(const char *text);        // uc1601
    // A message dialog; returns the response of the button chosen, or
    // SIM_CLOSED_WITHOUT_BUTTON (the host's reading says what the caller
    // gets then). With one shown button it is only shown; the hook still
    // returns that response.
    int (*message_dialog)(const struct sim_message_dialog *dialog);
    // Returns 1 and fills path (platform narrow encoding, absolute) when a
    // file was chosen, 0 when the box was closed.
    int (*filebox)(const struct sim_filebox *box, char *path, size_t path_size);
    void (*dialog_opened)(const char *dialog_file_utf8);
    void (*dialog_closed)(const char *how);       // "OK", "callback", "cancel", ...
    // Runs the user's actions while the dialog is open; returns when it has
    // closed (sim_dialog_is_open() is 0) or the session must stop.
    void (*run_dialog)(void);
    // Bad input of the host's own (a malformed dialog file): the driver
    // reports it and ends with status 2; never returns.
    void (*input_error)(const char *file_utf8, int line, const char *what_utf8);
};

SIMCORE_API void sim_set_hooks(const struct sim_hooks *hooks);
SIMCORE_API const struct sim_hooks *sim_hooks(void);

// ---- Host operations: the surface, fault injection ----

// Looks an operation of either library up by name; 1 when it is one, and
// *failable says whether it has a failure to inject (a void operation has not).
SIMCORE_API int sim_operation_known(const char *name, int *failable);
// Queues a failure of the next call of the operation; 0, or -1 when unknown
// or not failable.
SIMCORE_API int sim_fail_queue(const char *operation, int code);
// Queues a call of the operation that goes through, so that a failure
// queued after it falls on the call after; 0, or -1 as above.
SIMCORE_API int sim_pass_queue(const char *operation);
// Takes the next queued failure of the operation: 1 and *code, or 0 (also
// when the next entry lets this call pass, which uses it up).
SIMCORE_API int sim_fail_take(const char *operation, int *code);
// Failures and passes still queued, for the end of a session.
SIMCORE_API int sim_fail_pending(void);
SIMCORE_API void sim_fail_clear(void);
// The host's error text for a code (what UF_get_fail_message writes).
SIMCORE_API const char *sim_fail_text(int code);
// Sets the text of a code the host made up for this failure (dialog
// creation says what is wrong in the file); returns the code.
SIMCORE_API int sim_fail_define(const char *cp1251_text);

// ---- Application and part ----

SIMCORE_API void sim_set_application(int code);
SIMCORE_API int sim_application(void);

// Empties the part: displayed 0 is no displayed part; has_setup 0 is a part
// without CAM setup (no program root).
SIMCORE_API void sim_part_reset(int displayed, int has_setup);
SIMCORE_API int sim_part_displayed(void);
SIMCORE_API int sim_part_has_setup(void);
// Adds an object; parent 0 makes it the program root. Returns its tag, or 0
// when the name is empty or taken or the parent is not a group.
SIMCORE_API host_tag sim_object_add(host_tag parent, const char *name, int is_group);
SIMCORE_API host_tag sim_object_find(const char *name);
SIMCORE_API host_tag sim_part_root(void); // 0 without setup
SIMCORE_API const char *sim_object_name(host_tag object);
SIMCORE_API int sim_object_is_group(host_tag object);
SIMCORE_API int sim_object_member_count(host_tag group);
SIMCORE_API host_tag sim_object_member(host_tag group, int index);

struct sim_attribute {
    const char *title;
    int type;        // host attribute type code
    int integer;
    double real;
    const char *text; // string, reference, time
};
// Appends an attribute (the order UF_ATTR_cycle reports). 0, or -1 when the
// object is unknown or the title empty or over 50 characters.
SIMCORE_API int sim_attribute_add(host_tag object, const struct sim_attribute *attribute);
// 1 when a time attribute's text is one the host can hold: a calendar date
// and a time of day, "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS".
SIMCORE_API int sim_date_time_text_valid(const char *text);
SIMCORE_API int sim_attribute_count(host_tag object);
SIMCORE_API int sim_attribute_get(host_tag object, int index, struct sim_attribute *out);
// The attribute of that title, or -1.
SIMCORE_API int sim_attribute_find(host_tag object, const char *title, struct sim_attribute *out);

// ---- Undo marks and the user's Undo ----

// A change the user's Undo takes back. Texts 1251; valid during the visit.
struct sim_undone {
    host_tag object;
    const char *title;
    int existed;                 // 0: the change made the attribute, so Undo removes it
    struct sim_attribute before; // what Undo puts back, when it existed
    struct sim_attribute now;    // what Undo takes back
};
typedef void (*sim_undo_visitor)(const struct sim_undone *change, void *data);
// The name of the mark the user's Undo would go back to ("" for one set
// without a name), or null when no visible mark is set.
SIMCORE_API const char *sim_undo_next(void);
// The user's Undo: every change made since the last visible mark is taken
// back, newest first, each shown to the visitor just before; that mark and
// the program's marks after it go. 1, or 0 when there is no visible mark.
SIMCORE_API int sim_undo(sim_undo_visitor visitor, void *data);
// Marks set in this session so far, refused ones not counted.
SIMCORE_API int sim_undo_marks_set(void);
// A host just started: no marks, no journal, none counted. For the
// benchmarks, which apply far more often than a session may set marks.
SIMCORE_API void sim_undo_reset(void);

// ---- Readings: the host's rules where the real host's are not known ----

// Each fact the real host may answer in more than one way, and its readings;
// reading 0 of each is the default, the harshest for the plug-in.
enum sim_fact {
    SIM_LIST_UNSELECTED,  // a code-2 ask of the list with no item selected
    SIM_GROUP_MEMBERS,    // which members cycling a group presents
    SIM_NODE_REPEATS,     // the navigator's array for a node selected twice
    SIM_NOTHING_SELECTED, // the navigator's answer when nothing is selected
    SIM_FOLDER_EXISTS,    // UF_CFI_ask_file_exist on a folder
    SIM_ITEM_TEXT_LIMIT,  // a set of more than 132 bytes into the text field or a list item
    SIM_OPERATION_MEMBERS, // cycling the members of an operation
    SIM_ATTRIBUTE_TEXT_LIMIT, // UF_ATTR_assign of a text of more than 132 bytes
    SIM_UNDO_MARKS,       // the undo marks a program may set in a session
    SIM_FILEBOX_FILTER,   // which files a file box lists under its filter
    SIM_DIALOG_CLOSED,    // the response of a message dialog closed without a button
    SIM_FAIL_MESSAGE,     // UF_get_fail_message of a text longer than its 133 bytes
    SIM_FAILED_OUTPUTS,   // what a failed call leaves in its out values
    SIM_CLEAR_EMPTY,      // emptying (code 14) a list that has no items
    SIM_FACT_COUNT
};
enum { SIM_LIST_UNSELECTED_REFUSED, SIM_LIST_UNSELECTED_EMPTY };
enum { SIM_GROUP_MEMBERS_DIRECT, SIM_GROUP_MEMBERS_ALL };
enum { SIM_NODE_REPEATS_KEPT, SIM_NODE_REPEATS_UNIQUE };
enum { SIM_NOTHING_SELECTED_EMPTY_ARRAY, SIM_NOTHING_SELECTED_NO_ARRAY, SIM_NOTHING_SELECTED_REFUSED };
enum { SIM_FOLDER_EXISTS_EXISTS, SIM_FOLDER_EXISTS_MISSING };
enum { SIM_ITEM_TEXT_REFUSED, SIM_ITEM_TEXT_CUT, SIM_ITEM_TEXT_KEPT };
enum { SIM_OPERATION_MEMBERS_REFUSED, SIM_OPERATION_MEMBERS_NONE };
enum { SIM_ATTRIBUTE_TEXT_REFUSED, SIM_ATTRIBUTE_TEXT_CUT };
enum { SIM_UNDO_MARKS_100, SIM_UNDO_MARKS_UNLIMITED };
enum { SIM_FILEBOX_FILTER_MATCHING, SIM_FILEBOX_FILTER_EVERYTHING };
enum { SIM_DIALOG_CLOSED_ZERO, SIM_DIALOG_CLOSED_CANCEL, SIM_DIALOG_CLOSED_MINUS_ONE };
enum { SIM_FAIL_MESSAGE_UNTERMINATED, SIM_FAIL_MESSAGE_TERMINATED };
enum { SIM_FAILED_OUTPUTS_WRITTEN, SIM_FAILED_OUTPUTS_UNTOUCHED };
enum { SIM_CLEAR_EMPTY_REFUSED, SIM_CLEAR_EMPTY_DONE };

// The reading the host takes for the fact now.
SIMCORE_API int sim_reading(int fact);
// "FACT=READING": switches the host to that reading. 0, or -1 with what is
// wrong (UTF-8, naming the facts or readings there are) in error.
SIMCORE_API int sim_reading_set(const char *fact_reading, char *error, size_t error_size);
// The fact's name and the name of its reading now; null past the last fact.
SIMCORE_API const char *sim_fact_name(int fact);
SIMCORE_API const char *sim_reading_name(int fact);
// Every fact back to its default reading.
SIMCORE_API void sim_readings_reset(void);

// ---- Memory the host hands out, host contexts, a run's balance ----

// Bits: a release call names the kinds it takes back.
enum sim_memory_kind {
    SIM_MEMORY_ASK = 1,          // the text of a code-2 ask: UF_STYLER_free_value
    SIM_MEMORY_STRING_ARRAY = 2, // a code-6 array with its texts: UF_free_string_array or UF_STYLER_free_value
    SIM_MEMORY_NODES = 4,        // the selected nodes: UF_free
    SIM_MEMORY_ATTR_TEXT = 8     // a string or reference text of UF_ATTR_cycle: UF_free
};
// Allocates and records a piece handed out.
SIMCORE_API void *sim_memory_hand_out(size_t size, int kind);
// A record of the host's own that the plug-in reads during one call (a
// callback's event), from where the pieces come; zeroed, not accounted.
SIMCORE_API void *sim_memory_host_record(size_t size);
SIMCORE_API void sim_memory_host_record_release(void *pointer, size_t size);
// Takes a piece back by the named call, which takes back the kinds of the
// mask; records a failed check (never handed out, given back already, wrong
// call) and returns -1 when it is wrong. The call text names the call and,
// where there is one, the item ("UF_STYLER_free_value of LIST_DESCR ...").
SIMCORE_API int sim_memory_give_back(void *pointer, int kinds, const char *call);
// The given-back pieces held poisoned now (the most recent ones), and their bytes.
SIMCORE_API void sim_memory_quarantine(size_t *pieces, size_t *bytes);
// Records a failed check for each of those pieces written since it was given
// back, whichever run gave it back (sim_run_end does the same); for the
// unload, which no run's end follows.
SIMCORE_API void sim_memory_check_released(void);

struct sim_balance {
    int handed_out, given_back, outstanding;
    int context_depth; // UF_initialize not yet left
    int failed;        // host checks failed during the run
};
SIMCORE_API void sim_run_begin(void);
// Ends the run: reports what is outstanding as failed checks and fills out.
SIMCORE_API void sim_run_end(struct sim_balance *out);
// A failed host check (also used by the UI library).
SIMCORE_API void sim_check_failed(const char *what, const char *expected, const char *found);
// Added for the checks' wording: says what a piece handed out is ("the text
// of an ask of LIST_DESCR (code 2)", UTF-8) and, for a string array, how many
// entries it holds (UF_free_string_array must give that count; else ignored).
SIMCORE_API void sim_memory_describe(void *pointer, const char *what_utf8, int count);

// ---- The plug-in's standard output ----

// Redirects standard output into the host from now on; returns a FILE-
// descriptor the driver writes its transcript to (the original output).
SIMCORE_API int sim_capture_start(void);
// Passes what the plug-in wrote since the last drain to the output_line hook,
// line by line; with final set, also an unfinished last line.
SIMCORE_API void sim_capture_drain(int final);

// ---- The dialog (libhostui) ----

SIMUI_API void sim_dialog_file_set(const char *path_utf8);
SIMUI_API const char *sim_dialog_file(void);
SIMUI_API int sim_dialog_is_open(void);
SIMUI_API const char *sim_dialog_title(void);
SIMUI_API int sim_list_count(void);
// Valid until the list next changes.
SIMUI_API const char *sim_list_item(int index);
SIMUI_API int sim_list_selected(void); // -1 none
// Changes whenever the list's items change (not its selection).
SIMUI_API unsigned long sim_list_version(void);
SIMUI_API const char *sim_list_label(void);
SIMUI_API const char *sim_text(void);
SIMUI_API const char *sim_text_label(void);
SIMUI_API const char *sim_status(void);
SIMUI_API int sim_menu_count(void);
SIMUI_API const char *sim_menu_label(int index);
SIMUI_API int sim_button_count(void);
SIMUI_API const char *sim_button_id(int index);
SIMUI_API const char *sim_button_label(int index);

enum sim_action {
    SIM_PICK = 1,         // arg: list index from 0
    SIM_DOUBLE_CLICK,     // arg: list index from 0
    SIM_ENTER,
    SIM_PRESS,            // id: the button
    SIM_FILE_ENTRY,       // arg: any int
    SIM_APPLY,
    SIM_OK,
    SIM_CANCEL,
    SIM_FILE_ENTRY_BARE   // the file menu's callback with no event record (a null pointer)
};
// Performs a user action on the open dialog, running the plug-in's callback
// for it. 0, or -1 with a UTF-8 reason in error (no dialog, no such item or
// button).
SIMUI_API int sim_dialog_action(int action, int arg, const char *id, char *error, size_t error_size);
SIMUI_API void sim_text_type(const char *text);
// The next ask of all list items (code 6) reports the count and returns 0,
// but hands out no array. Returns how many such asks are queued now.
SIMUI_API int sim_withhold_array(void);
// Those still queued; the session's end notes and drops them.
SIMUI_API int sim_withhold_pending(void);
SIMUI_API void sim_withhold_clear(void);
// The next UF_CFI_ask_file_exist answers "missing" (status 1) and returns 0,
// whatever stands at the path, as a host that looks elsewhere might. Returns
// how many such answers are queued now; pending and clear as above.
SIMCORE_API int sim_withhold_existence(void);
SIMCORE_API int sim_withhold_existence_pending(void);
SIMCORE_API void sim_withhold_existence_clear(void);

// The navigator's selection, in this order.
SIMUI_API void sim_select(const host_tag *tags, int count);
SIMUI_API int sim_selection_count(void);
SIMUI_API host_tag sim_selection_get(int index);
SIMUI_API int sim_navigator_view(void);

}

#endif
