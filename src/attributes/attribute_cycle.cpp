// Walking an object's attributes through the host's cycling, in its order.
#include <string.h>
#include "attributes.h"

// Only string and reference values are texts; a date-time is two ints.
const char *attribute_text(const struct host_attr_value *value)
{
    if (value->type != HOST_ATTR_STRING && value->type != HOST_ATTR_REFERENCE)
        return NULL;
    return value->value.text;
}

void cycle_attributes(host_tag object, attribute_visitor visit, void *data)
{
    int index = 0;
    for (;;) {
        char title[HOST_ATTR_TITLE_SIZE] = "";
        struct host_attr_value value;
        memset(&value, 0, sizeof value);
        if (UF_ATTR_cycle(object, &index, HOST_ATTR_ANY, title, &value) != 0 || index == 0)
            return;
        title[HOST_ATTR_TITLE_SIZE - 1] = '\0';
        int more = visit(title, &value, data);
        // The host hands each text out for this one reading.
        char *text = (char *)attribute_text(&value);
        if (text != NULL)
            UF_free(text);
        if (!more)
            return;
    }
}
