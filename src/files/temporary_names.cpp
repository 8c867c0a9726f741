// The temporary names a save tries beside its file, on every platform.
#include <stdio.h>
#include <string.h>
#include "files.h"
#include "libhostui.h"

int temporary_name(const char *path, int attempt, char *temporary)
{
    int folder = (int)(file_name_of(path) - path);
    char mark[16] = "~";
    if (attempt > 0)
        snprintf(mark, sizeof mark, "~%d~", attempt);
    int length = snprintf(temporary, HOST_PATH_SIZE, "%.*s%s%s", folder, path, mark, path + folder);
    return length > 0 && length < HOST_PATH_SIZE && strcmp(temporary, path) != 0;
}
