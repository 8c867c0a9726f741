// libhostcore: host contexts, application and part, files, CAM setup and
// groups, object attributes, release of host memory.
// Every operation here is one the plug-in calls; nothing else is declared.
#ifndef VELMORA_LIBHOSTCORE_H
#define VELMORA_LIBHOSTCORE_H

#include <stddef.h>
#include "host_export.h"

// 32-bit host object identifier; 0 is no object.
typedef unsigned int host_tag;

// One-byte truth value the host uses for visitor results.
typedef unsigned char host_logical;

enum {
    HOST_APPLICATION_CAM = 16,
    HOST_UNLOAD_IMMEDIATELY = 1,  // ufusr_ask_unload: unload as soon as ufusr has returned
    HOST_FAIL_MESSAGE_SIZE = 133, // smallest buffer UF_get_fail_message may fill
    HOST_ATTR_TITLE_SIZE = 51,    // 50 characters and the terminator
    HOST_ATTR_TEXT_MAX = 132,     // characters of a string attribute
    HOST_UNDO_MARKS_MAX = 100     // undo marks one program may set
};

// UF_UNDO_set_mark: a mark the user's Undo goes back to, or one for the
// program's own use.
enum {
    HOST_UNDO_VISIBLE = 0,
    HOST_UNDO_INVISIBLE = 1
};

// Attribute type codes.
enum {
    HOST_ATTR_INTEGER = 1,
    HOST_ATTR_REAL = 2,
    HOST_ATTR_TIME = 3,
    HOST_ATTR_NULL = 4,
    HOST_ATTR_STRING = 5,
    HOST_ATTR_ANY = 6, // filter for cycling only
    HOST_ATTR_REFERENCE = 7
};

// A date-time attribute's value: two ints, the date, then the time.
struct host_date_time {
    int date;
    int time;
};

// Passed by value to UF_ATTR_assign, filled by UF_ATTR_cycle. The value
// starts at the next 8-byte boundary after the type code. A string or
// reference text that UF_ATTR_cycle hands out is host memory: the caller
// gives it back with UF_free once it has read it.
struct host_attr_value {
    int type;
    union alignas(8) {
        int integer;
        double real;
        char *text; // string, reference
        struct host_date_time date_time;
    } value;
};

typedef host_logical (*host_member_visitor)(host_tag member, void *data);

extern "C" {

HOSTCORE_API int UF_initialize(void);
HOSTCORE_API int UF_terminate(void);
HOSTCORE_API int UF_ask_application_module(int *module);
HOSTCORE_API host_tag UF_PART_ask_display_part(void);
HOSTCORE_API int UF_get_fail_message(int code, char *message);
HOSTCORE_API int UF_CFI_ask_file_exist(const char *path, int *status);
HOSTCORE_API int UF_SETUP_ask_setup(host_tag *setup);
HOSTCORE_API int UF_SETUP_ask_program_root(host_tag setup, host_tag *root);
HOSTCORE_API int UF_NCGROUP_cycle_members(host_tag group, host_member_visitor visitor, void *data);
HOSTCORE_API int UF_ATTR_cycle(host_tag object, int *index, int type_filter, char *title,
                               struct host_attr_value *value);
HOSTCORE_API int UF_ATTR_assign(host_tag object, const char *title, struct host_attr_value value);
// The name (may be null) is copied and shown in the host's Undo list.
HOSTCORE_API int UF_UNDO_set_mark(int visibility, const char *name, int *mark_id);
HOSTCORE_API void UF_free(void *pointer);
HOSTCORE_API void UF_free_string_array(int count, char **array);

}

#if HOST_LAYOUT_CHECKED
static_assert(sizeof(host_tag) == 4, "object tag is 32 bits");
static_assert(sizeof(host_logical) == 1, "visitor result is one byte");
static_assert(offsetof(host_attr_value, type) == 0, "attribute type first");
static_assert(offsetof(host_attr_value, value) == 8, "attribute value at the next 8-byte boundary");
static_assert(offsetof(host_attr_value, value.date_time.date) == 8 &&
                  offsetof(host_attr_value, value.date_time.time) == 12,
              "date-time: two ints, date then time, from offset 8");
static_assert(sizeof(host_attr_value) == 16 && alignof(host_attr_value) == 8, "attribute value record: 16 bytes");
#endif

#endif
