// A plug-in that breaks the host's rules on purpose, one button for each
// rule, so that sessions can show the host's accounting catching every one.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "libhostui.h"

#if defined(_WIN32)
#  define ROGUE_EXPORT extern "C" __declspec(dllexport)
#else
#  define ROGUE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

static int unload_answer = 1;

// A piece given back in one run whose pointer the plug-in keeps for later,
// and what ufusr_cleanup does wrong when told to.
static unsigned char *kept_released = NULL;
static int cleanup_writes = 0;
static int cleanup_holds = 0;

// The write goes round the sanitizer, as it would in a plug-in built without
// one, so that the host's own check is what sees it.
#if defined(__SANITIZE_ADDRESS__)
__attribute__((no_sanitize("address")))
#endif
static void write_kept(void)
{
    if (kept_released)
        *(volatile unsigned char *)kept_released = 'x';
}

static void ask_text(int dialog_id, struct host_item_value *record)
{
    memset(record, 0, sizeof *record);
    record->item_id = "ROGUE_TEXT";
    record->item_attr = HOST_ITEM_VALUE;
    UF_STYLER_ask_value(dialog_id, record);
}

static int leak_an_ask(int dialog_id, void *, struct host_item_value *)
{
    struct host_item_value record;
    ask_text(dialog_id, &record);
    return HOST_CB_CONTINUE_DIALOG; // the record is never given back
}

static int release_twice(int dialog_id, void *, struct host_item_value *)
{
    struct host_item_value record;
    ask_text(dialog_id, &record);
    UF_STYLER_free_value(&record);
    UF_STYLER_free_value(&record);
    return HOST_CB_CONTINUE_DIALOG;
}

// UF_STYLER_free_value frees what the value holds: here the plug-in's own text.
static int release_own_text(int dialog_id, void *, struct host_item_value *)
{
    static char mine[] = "rogue text";
    struct host_item_value record;
    memset(&record, 0, sizeof record);
    record.item_id = "ROGUE_TEXT";
    record.item_attr = HOST_ITEM_VALUE;
    record.value.string = mine;
    UF_STYLER_set_value(dialog_id, &record);
    UF_STYLER_free_value(&record);
    return HOST_CB_CONTINUE_DIALOG;
}

// The array goes back twice: once on its own, once with the record still
// pointing at it.
static int release_array_twice(int dialog_id, void *, struct host_item_value *)
{
    struct host_item_value record;
    memset(&record, 0, sizeof record);
    record.item_id = "ROGUE_LIST";
    record.item_attr = HOST_ITEM_LIST_ALL;
    if (UF_STYLER_ask_value(dialog_id, &record) == 0)
        UF_free_string_array(record.count, record.value.strings);
    UF_STYLER_free_value(&record);
    return HOST_CB_CONTINUE_DIALOG;
}

// Keeps the address of an asked text in 32 bits, as code written for 32-bit
// hosts may, and gives the record back through what it kept.
static int cut_pointer(int dialog_id, void *, struct host_item_value *)
{
    struct host_item_value record;
    ask_text(dialog_id, &record);
    unsigned int kept = (unsigned int)(uintptr_t)record.value.string;
    record.value.string = (char *)(uintptr_t)kept;
    UF_STYLER_free_value(&record);
    return HOST_CB_CONTINUE_DIALOG;
}

// Reads every attribute of the selected nodes and keeps the texts.
static int keep_attribute_texts(int, void *, struct host_item_value *)
{
    int count = 0;
    host_tag *nodes = NULL;
    if (UF_UI_ONT_ask_selected_nodes(&count, &nodes) != 0)
        return HOST_CB_CONTINUE_DIALOG;
    for (int i = 0; i < count; ++i) {
        int index = 0;
        char title[HOST_ATTR_TITLE_SIZE];
        struct host_attr_value value;
        while (UF_ATTR_cycle(nodes[i], &index, HOST_ATTR_ANY, title, &value) == 0 && index != 0) {
        }
    }
    UF_free(nodes);
    return HOST_CB_CONTINUE_DIALOG;
}

static int release_foreign(int, void *, struct host_item_value *)
{
    static host_tag not_the_hosts[4];
    UF_free(not_the_hosts);
    return HOST_CB_CONTINUE_DIALOG;
}

static int leave_context_open(int, void *, struct host_item_value *)
{
    UF_initialize();
    return HOST_CB_CONTINUE_DIALOG;
}

static int return_seven(int, void *, struct host_item_value *)
{
    return 7;
}

static int stay_loaded(int, void *, struct host_item_value *)
{
    unload_answer = 0;
    return HOST_CB_CONTINUE_DIALOG;
}

static int print_unfinished(int, void *, struct host_item_value *)
{
    printf("rogue: a line\nrogue: no line end");
    return HOST_CB_CONTINUE_DIALOG;
}

// Asks the selection, gives it back and keeps the pointer.
static int keep_released(int, void *, struct host_item_value *)
{
    int count = 0;
    host_tag *nodes = NULL;
    if (UF_UI_ONT_ask_selected_nodes(&count, &nodes) == 0 && nodes) {
        UF_free(nodes);
        kept_released = (unsigned char *)nodes;
    }
    return HOST_CB_CONTINUE_DIALOG;
}

static int write_released(int, void *, struct host_item_value *)
{
    write_kept();
    return HOST_CB_CONTINUE_DIALOG;
}

static int cleanup_writes_released(int, void *, struct host_item_value *)
{
    cleanup_writes = 1;
    return HOST_CB_CONTINUE_DIALOG;
}

static int cleanup_holds_host(int, void *, struct host_item_value *)
{
    cleanup_holds = 1;
    return HOST_CB_CONTINUE_DIALOG;
}

static const struct host_callback_row rogue_table[] = {
    {"ROGUE_LEAK", HOST_CB_ACTIVATE, 0, leak_an_ask},
    {"ROGUE_TWICE", HOST_CB_ACTIVATE, 0, release_twice},
    {"ROGUE_FOREIGN", HOST_CB_ACTIVATE, 0, release_foreign},
    {"ROGUE_OWN_TEXT", HOST_CB_ACTIVATE, 0, release_own_text},
    {"ROGUE_ARRAY_TWICE", HOST_CB_ACTIVATE, 0, release_array_twice},
    {"ROGUE_CUT_POINTER", HOST_CB_ACTIVATE, 0, cut_pointer},
    {"ROGUE_KEEP_TEXTS", HOST_CB_ACTIVATE, 0, keep_attribute_texts},
    {"ROGUE_UNBALANCED", HOST_CB_ACTIVATE, 0, leave_context_open},
    {"ROGUE_SEVEN", HOST_CB_ACTIVATE, 0, return_seven},
    {"ROGUE_STAY", HOST_CB_ACTIVATE, 0, stay_loaded},
    {"ROGUE_PRINT", HOST_CB_ACTIVATE, 0, print_unfinished},
    {"ROGUE_KEEP_RELEASED", HOST_CB_ACTIVATE, 0, keep_released},
    {"ROGUE_WRITE_RELEASED", HOST_CB_ACTIVATE, 0, write_released},
    {"ROGUE_CLEANUP_WRITES", HOST_CB_ACTIVATE, 0, cleanup_writes_released},
    {"ROGUE_CLEANUP_HOLDS", HOST_CB_ACTIVATE, 0, cleanup_holds_host},
    {"UF_STYLER_NULL_OBJECT", HOST_CB_TERMINATOR, 0, NULL},
};

ROGUE_EXPORT void ufusr(char *, int *retcode, int)
{
    *retcode = 0;
    if (UF_initialize() != 0) {
        *retcode = 1;
        return;
    }
    int response = 0;
    if (UF_STYLER_create_dialog("rogue.dlg", rogue_table, sizeof rogue_table / sizeof rogue_table[0], NULL,
                                &response) != 0)
        *retcode = 2;
    UF_terminate();
}

ROGUE_EXPORT int ufusr_ask_unload(void)
{
    return unload_answer;
}

ROGUE_EXPORT void ufusr_cleanup(void)
{
    printf("rogue: cleanup\n");
    if (cleanup_writes)
        write_kept();
    if (cleanup_holds) {
        // A context entered and the selection asked, neither given back.
        int count = 0;
        host_tag *nodes = NULL;
        UF_initialize();
        UF_UI_ONT_ask_selected_nodes(&count, &nodes);
    }
}
