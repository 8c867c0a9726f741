// The report: a line a fact, written to a file in the temporary folder and
// to standard output, and its summary in a message box.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "hostcheck.h"
#include "../widgets/widgets.h"

enum { REPORT_LINES = 120, REPORT_LINE = 400, REPORT_PATH = 300 };

static char lines[REPORT_LINES][REPORT_LINE];
static int line_count;
static int dropped;
static int counts[3];

static const char *const verdict_names[] = {"agrees", "differs", "not checked"};

static void add_line(const char *text)
{
    if (line_count == REPORT_LINES) {
        ++dropped;
        return;
    }
    snprintf(lines[line_count++], REPORT_LINE, "%s", text);
}

void report_start(void)
{
    line_count = 0;
    dropped = 0;
    counts[AGREES] = counts[DIFFERS] = counts[NOT_CHECKED] = 0;
    add_line("velmora-hostcheck: what this host answers, against what velmora expects (docs/host-facts.md)");
}

void report_fact(const char *id, const char *what, const char *expected, const char *found, enum verdict verdict)
{
    char line[REPORT_LINE];
    if (verdict == NOT_CHECKED)
        snprintf(line, sizeof line, "%s: %s; expected %s; not checked: %s", id, what, expected, found);
    else
        snprintf(line, sizeof line, "%s: %s; expected %s; found %s: %s", id, what, expected, found,
                 verdict_names[verdict]);
    ++counts[verdict];
    add_line(line);
}

void report_compare(const char *id, const char *what, const char *expected, const char *found)
{
    report_fact(id, what, expected, found, strcmp(expected, found) == 0 ? AGREES : DIFFERS);
}

void report_note(const char *text)
{
    char line[REPORT_LINE];
    snprintf(line, sizeof line, "note: %s", text);
    add_line(line);
}

const char *call_kind(const char *operation, int code, char *out, size_t size)
{
    if (code == 0)
        snprintf(out, size, "answered");
    else
        snprintf(out, size, "refused by %s (code %d)", operation, code);
    return out;
}

const char *temporary_folder(void)
{
    static const char *const names[] = {"TEMP", "TMP", "TMPDIR", NULL};
    for (const char *const *name = names; *name != NULL; ++name) {
        const char *value = getenv(*name);
        if (value != NULL && value[0] != '\0')
            return value;
    }
    return ".";
}

void temporary_path(char *path, size_t size, const char *name)
{
    const char *folder = temporary_folder();
    const char *separator = strchr(folder, '\\') != NULL ? "\\" : "/";
    snprintf(path, size, "%s%s%s", folder, separator, name);
}

void report_finish(void)
{
    char path[REPORT_PATH];
    temporary_path(path, sizeof path, "velmora-hostcheck-report.txt");
    char summary[100];
    snprintf(summary, sizeof summary, "host facts: %d agree, %d differ, %d not checked", counts[AGREES],
             counts[DIFFERS], counts[NOT_CHECKED]);
    if (dropped > 0) {
        char note[80];
        snprintf(note, sizeof note, "%d more lines did not fit the report", dropped);
        report_note(note);
    }
    FILE *file = fopen(path, "w");
    int written = file != NULL;
    for (int i = 0; i < line_count; ++i) {
        printf("%s\n", lines[i]);
        if (file != NULL && fprintf(file, "%s\n", lines[i]) < 0)
            written = 0;
    }
    if (file != NULL && fprintf(file, "%s\n", summary) < 0)
        written = 0;
    if (file != NULL && fclose(file) != 0)
        written = 0;
    char message[REPORT_PATH + 300];
    if (written)
        snprintf(message, sizeof message, "%s\nThe report: %s", summary, path);
    else
        snprintf(message, sizeof message, "%s\nThe report could not be written to %s:\nit is on standard output only.",
                 summary, path);
    printf("%s\n", message);
    fflush(stdout);
    show_message(message);
}
