// velmora-hostcheck: the probe a plant runs once in its host. It asks the
// host what the plug-in relies on (docs/host-facts.md), compares the kind
// of each answer with the stand-in host's default reading, and reports a
// line a fact. It changes nothing of the part: no attribute is written and
// no undo mark set; the dialog's list and text field are put back.
#ifndef VELMORA_HOSTCHECK_H
#define VELMORA_HOSTCHECK_H

#include <stddef.h>
#include "libhostui.h"

enum verdict { AGREES, DIFFERS, NOT_CHECKED };

// One line of the report: the fact's id (as the ledger names it), what is
// asked, the answer expected and the one given; for NOT_CHECKED, found says
// what checking it would need.
void report_fact(const char *id, const char *what, const char *expected, const char *found, enum verdict verdict);
// The same, the verdict from whether expected and found are the same text.
void report_compare(const char *id, const char *what, const char *expected, const char *found);
// A line that is no fact (what could not be put back, where files went).
void report_note(const char *text);
// Writes the report file and shows the summary; the summary line is in
// summary afterwards.
void report_finish(void);
void report_start(void);

// A host call's result as a kind, for the report: "answered", or "refused
// by OPERATION (code N)" in out.
const char *call_kind(const char *operation, int code, char *out, size_t size);

// The temporary folder (TEMP, TMP or TMPDIR, else the current one), and a
// file name in it; the report goes there, and the files the probe makes.
const char *temporary_folder(void);
void temporary_path(char *path, size_t size, const char *name);

// The checks, in the order the probe runs them.
void check_dialog(int dialog_id);       // in the construct callback
void check_navigator(void);             // in the OK callback, once the user has selected
void check_program_tree(void);
void check_files(void);

// Set by the callbacks, read by the entry.
extern int construct_runs, ok_runs, other_callback_first;

#endif
