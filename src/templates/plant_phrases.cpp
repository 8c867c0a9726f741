// The plant's phrase list: a template file whose items take the place of the
// dialog file's phrases when the dialog opens, and which "restore" reads
// again, so a plant hands out its catalogue without rebuilding anything. The
// variable VELMORA_TEMPLATES names it; else velmora-templates.txt beside the
// plug-in is used whenever anything of that name stands there.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "../files/files.h"
#include "template_files.h"
#include "templates.h"
#include "../widgets/widgets.h"

enum { PLANT_PATH_SIZE = 1024 };

static const char plant_file_name[] = "velmora-templates.txt";
static const char phrases_unusable[] =
    "The phrase list %s cannot be used:\n%s.\nThe dialog starts with its built-in phrases.";
static const char phrases_lost[] =
    "The phrase list %s cannot be read again:\n%s.\nThe list got back the %d phrases kept when the dialog opened.";
static const char phrases_cut[] =
    "The phrase list %s could not be read to its end:\n%s.\nOnly its first %d phrases came back.";
static const char phrases_partly_built_in[] =
    "The phrase list %s cannot be used:\n%s.\nThe list holds only the first %d of the dialog's %d built-in phrases.";
static const char phrases_partly_plant[] =
    "The phrase list %s cannot be used:\n%s.\nThe list holds only its first %d phrases: the host refused to empty it "
    "again.";
static const char name_too_long[] = "its name is too long";
static const char own_list_unreadable[] = "the dialog's own phrases could not be read, to keep them meanwhile";
static const char list_not_emptied[] = "the list could not be emptied";
static const char folder_not_ansi[] =
    "The phrase list %s cannot be used:\nthe name of the plug-in's folder does not fit the ANSI code page "
    "(that of Windows' programs that are not Unicode).\nPut velmora.dll into a folder with a plain name, "
    "or name the list in the variable VELMORA_TEMPLATES.\nThe dialog starts with its built-in phrases.";

struct phrase_reason {
    enum phrase_file_result result;
    const char *text; // %d: the most items one list takes
};
static const struct phrase_reason phrase_reasons[] = {
    {PHRASES_MISSING, "there is no such file"},
    {PHRASES_NOT_A_FILE, "it is not a regular file"},
    {PHRASES_UNREADABLE, "it cannot be read"},
    {PHRASES_TOO_MANY, "it has more than %d items"},
    {PHRASES_REFUSED, "the list refused one of its phrases"},
    {PHRASES_NOT_1251, "it is UTF-8 and holds a character code page 1251 lacks"},
    {PHRASES_BROKEN_UTF8, "it starts as UTF-8 but is not UTF-8 throughout"},
    {PHRASES_READ, NULL}};

// The file whose phrases the list started with; empty when it started with
// the dialog file's.
static char plant_path[PLANT_PATH_SIZE];

static const char *reason_of(enum phrase_file_result result, char *reason, size_t size)
{
    const struct phrase_reason *r = phrase_reasons;
    while (r->text != NULL && r->result != result)
        ++r;
    // A result without a reason of its own still says the file was not used.
    snprintf(reason, size, r->text != NULL ? r->text : "it cannot be read", LOAD_ITEMS_MAX);
    return reason;
}

// The file the plant names in path: 1 by the variable, 2 beside the
// plug-in, 0 none; -1 when the variable's name does not fit, -2 when a file
// stands beside the plug-in in a folder whose name no path can carry.
static int named_phrase_file(char *path, size_t size)
{
    path[0] = '\0';
    const char *named = getenv("VELMORA_TEMPLATES");
    if (named != NULL && named[0] != '\0') {
        if (strlen(named) >= size) {
            snprintf(path, size, "%.*s...", (int)(size - 4), named);
            return -1;
        }
        strcpy(path, named);
        return 1;
    }
    char folder[PLANT_PATH_SIZE];
    int found = plugin_folder(folder, sizeof folder);
    if (found == PLUGIN_FOLDER_NOT_ANSI && plugin_folder_holds(plant_file_name)) {
        snprintf(path, size, "%s%s", folder, plant_file_name);
        return -2;
    }
    if (found != 0 || strlen(folder) + sizeof plant_file_name > size) // a folder the platform cut holds no file of ours
        return 0;
    snprintf(path, size, "%s%s", folder, plant_file_name);
    return 2;
}

// The dialog's own phrases as the host handed them out, kept while the
// plant's take their place, so that they can come back whole.
struct own_phrases {
    struct host_item_value record;
    int count;
};

static void give_back_own_phrases(struct own_phrases *own)
{
    if (own->record.value.strings != NULL)
        UF_free_string_array(own->record.count, own->record.value.strings);
    release_item_record(&own->record);
}

// 0, or -1 when the host could not hand them all out (nothing is kept then).
static int keep_own_phrases(int dialog_id, struct own_phrases *own)
{
    item_record(&own->record, LIST_DESCR, HOST_ITEM_LIST_ALL, 0);
    own->count = 0;
    if (UF_STYLER_ask_value(dialog_id, &own->record) != 0 || own->record.count < 0 ||
        (own->record.count > 0 && own->record.value.strings == NULL)) {
        give_back_own_phrases(own);
        return -1;
    }
    own->count = own->record.count;
    return 0;
}

// The own phrases back in place of the held items the list holds: how many
// stand in it now (all, or the first of them), or -1 when it could not be
// emptied. An empty list is not emptied: a host may refuse that.
static int put_back_own_phrases(int dialog_id, int held, const struct own_phrases *own)
{
    if (held > 0 && list_clear(dialog_id) != 0)
        return -1;
    struct host_item_value record;
    item_record(&record, LIST_DESCR, HOST_ITEM_LIST_INSERT, 0);
    int put = 0;
    while (put < own->count) {
        const char *text = own->record.value.strings[put];
        if (list_insert(dialog_id, &record, put, text != NULL ? text : "") != 0)
            break;
        ++put;
    }
    release_item_record(&record);
    return put;
}

// The plant's phrases in place of the dialog's own: 1 when the list holds
// them; else it holds what the message says.
static int take_plant_phrases(int dialog_id, const char *path)
{
    char reason[80];
    char message[PLANT_PATH_SIZE + 300];
    struct own_phrases own;
    const char *refusal = NULL;
    if (keep_own_phrases(dialog_id, &own) != 0) {
        refusal = own_list_unreadable;
    } else if (own.count > 0 && list_clear(dialog_id) != 0) {
        give_back_own_phrases(&own);
        refusal = list_not_emptied;
    }
    if (refusal != NULL) {
        snprintf(message, sizeof message, phrases_unusable, path, refusal);
        show_message(message);
        return 0;
    }
    int count = 0;
    enum phrase_file_result result = read_phrase_file(dialog_id, path, 0, 1, &count);
    if (result == PHRASES_READ) {
        give_back_own_phrases(&own);
        return 1;
    }
    // Changed since it was checked, or the host refused a phrase.
    reason_of(result, reason, sizeof reason);
    int put = put_back_own_phrases(dialog_id, count, &own);
    if (put < 0)
        snprintf(message, sizeof message, phrases_partly_plant, path, reason, count);
    else if (put < own.count)
        snprintf(message, sizeof message, phrases_partly_built_in, path, reason, put, own.count);
    else
        snprintf(message, sizeof message, phrases_unusable, path, reason);
    give_back_own_phrases(&own);
    show_message(message);
    return 0;
}

int start_with_plant_phrases(int dialog_id)
{
    plant_path[0] = '\0';
    char path[PLANT_PATH_SIZE];
    int named = named_phrase_file(path, sizeof path);
    if (named == 0)
        return 0;
    char reason[80];
    char message[PLANT_PATH_SIZE + 400];
    if (named == -2) {
        snprintf(message, sizeof message, folder_not_ansi, path);
        show_message(message);
        return 0;
    }
    if (named < 0) {
        snprintf(message, sizeof message, phrases_unusable, path, name_too_long);
        show_message(message);
        return 0;
    }
    // The whole file is read once before the list changes, so that a file
    // that cannot be used leaves the built-in phrases in place.
    int count = 0;
    enum phrase_file_result result = read_phrase_file(dialog_id, path, 0, 0, &count);
    if (result == PHRASES_MISSING && named == 2)
        return 0; // nothing beside the plug-in: nothing changes
    if (result != PHRASES_READ) {
        snprintf(message, sizeof message, phrases_unusable, path, reason_of(result, reason, sizeof reason));
        show_message(message);
        return 0;
    }
    if (!take_plant_phrases(dialog_id, path))
        return 0;
    strcpy(plant_path, path);
    return 1;
}

int restore_plant_phrases(int dialog_id)
{
    if (plant_path[0] == '\0')
        return 0;
    char reason[80];
    char message[PLANT_PATH_SIZE + 200];
    int count = 0;
    enum phrase_file_result result = read_phrase_file(dialog_id, plant_path, 0, 0, &count);
    if (result != PHRASES_READ) {
        int stored = restore_stored_templates(dialog_id);
        snprintf(message, sizeof message, phrases_lost, plant_path, reason_of(result, reason, sizeof reason), stored);
        show_message(message);
        return 1;
    }
    result = read_phrase_file(dialog_id, plant_path, 0, 1, &count);
    if (result != PHRASES_READ) {
        snprintf(message, sizeof message, phrases_cut, plant_path, reason_of(result, reason, sizeof reason), count);
        show_message(message);
    }
    return 1;
}
