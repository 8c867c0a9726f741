// UF_CFI_ask_file_exist on a file and a folder the probe finds or makes in
// the temporary folder and on a path that is not there, a name in the code
// page of file names among them; the files go again. Then the facts the
// probe cannot check, each with what checking it would need.
#include <stdio.h>
#include <string.h>
#include "hostcheck.h"

static int make_file(const char *path)
{
    FILE *file = fopen(path, "w");
    if (file == NULL)
        return 0;
    int written = fputs("velmora-hostcheck\n", file) >= 0;
    return fclose(file) == 0 && written;
}

static int path_there(const char *path)
{
    FILE *file = fopen(path, "r");
    if (file != NULL)
        fclose(file);
    return file != NULL;
}

static void check_exists(const char *id, const char *what, const char *path, const char *expected)
{
    int status = -1;
    char found[120];
    int code = UF_CFI_ask_file_exist(path, &status);
    if (code != 0)
        call_kind("UF_CFI_ask_file_exist", code, found, sizeof found);
    else
        snprintf(found, sizeof found, "%s", status == 0 ? "exists" : "missing");
    report_compare(id, what, expected, found);
}

static const struct {
    const char *id, *what, *expected, *needs;
} unchecked[] = {
    {"attr-text-limit", "DESC1 texts of 0, 99, 100, 131, 132 and 133 characters, and 0x80 to 0xFF, written", "kept up to 132, refused over",
     "writing attributes, which the probe never does"},
    {"undo-marks", "undo marks a program may set, and Undo taking back DESC1", "at most 100", "setting undo marks, which the probe never does"},
    {"message-dialog-closed", "the response of a message dialog closed without a button", "none of its buttons' codes",
     "a person closing a box by its window"},
    {"uc1601-response", "uc1601 waits for the user, whatever its return", "waits", "a person pressing the box's button"},
    {"blo-file-event", "the file menu's event record holds the index of the entry chosen", "0 to 4",
     "a person choosing from the file menu"},
    {"filebox", "the file box's filter \"*.txt\", its path of at most 256 bytes, response 2 when chosen", "as asked",
     "a person choosing a file"},
    {"filebox-filter", "which files the file box lists under the filter \"*.txt\"", "the files it matches, and every folder",
     "a person looking at the box's list"},
    {"fail-message", "UF_get_fail_message of a text longer than its 133 bytes", "at most 132 bytes and a terminator",
     "a host failure whose text is over 132 characters"},
    {"failed-outputs", "what a failed call leaves in its out values", "as they were",
     "a host call that fails, which the probe cannot make happen"},
    {"nul", "a NUL byte in a file's line or in part data", "ends the text", "files and part data the probe does not read"},
    {NULL, NULL, NULL, NULL},
};

void check_files(void)
{
    char file[300], odd[300], missing[300], note[400];
    temporary_path(file, sizeof file, "velmora-hostcheck-file.txt");
    // "проба" in code page 1251: a name as the plug-in gets one from a file box.
    temporary_path(odd, sizeof odd, "velmora-hostcheck-\xEF\xF0\xEE\xE1\xE0.txt");
    temporary_path(missing, sizeof missing, "velmora-hostcheck-no-such-file.txt");
    int made = !path_there(file) && make_file(file);
    int made_odd = !path_there(odd) && make_file(odd);
    if (made)
        check_exists("file-exists-file", "UF_CFI_ask_file_exist on a file", file, "exists");
    else
        report_fact("file-exists-file", "UF_CFI_ask_file_exist on a file", "exists",
                    "a temporary folder the probe can write in, without its file", NOT_CHECKED);
    check_exists("folder-exists", "UF_CFI_ask_file_exist on a folder", temporary_folder(), "exists");
    if (!path_there(missing))
        check_exists("file-exists-missing", "UF_CFI_ask_file_exist on a path that is not there", missing, "missing");
    if (made_odd)
        check_exists("path-code-page", "a file named in the code page of file names, as fopen takes it", odd, "exists");
    else
        report_fact("path-code-page", "a file named in the code page of file names, as fopen takes it", "exists",
                    "a temporary folder that takes the name", NOT_CHECKED);
    int left = (made && remove(file) != 0) + (made_odd && remove(odd) != 0);
    snprintf(note, sizeof note, "%s %s", left == 0 ? "the probe's files are gone again from" :
             "could not remove the probe's files from", temporary_folder());
    report_note(note);
    for (int i = 0; unchecked[i].id != NULL; ++i)
        report_fact(unchecked[i].id, unchecked[i].what, unchecked[i].expected, unchecked[i].needs, NOT_CHECKED);
}
