// Preloaded into simhost (LD_PRELOAD): reads of the file named by
// VELMORA_FAIL_READ (its last path part) fail from byte VELMORA_FAIL_READ_FROM
// on, as a disk or a share that gives way partway through a load would.
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

bool failing(FILE *file)
{
    const char *name = getenv("VELMORA_FAIL_READ");
    const char *from = getenv("VELMORA_FAIL_READ_FROM");
    if (name == NULL || from == NULL)
        return false;
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(file));
    ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    const char *slash = strrchr(path, '/');
    return strcmp(slash ? slash + 1 : path, name) == 0 && ftello(file) >= atoll(from);
}

size_t refuse(FILE *file)
{
    file->_flags |= _IO_ERR_SEEN;
    errno = EIO;
    return 0;
}

} // namespace

extern "C" size_t fread(void *bytes, size_t size, size_t count, FILE *file)
{
    typedef size_t (*fread_call)(void *, size_t, size_t, FILE *);
    static fread_call real = (fread_call)dlsym(RTLD_NEXT, "fread");
    return failing(file) ? refuse(file) : real(bytes, size, count, file);
}

extern "C" size_t __fread_chk(void *bytes, size_t room, size_t size, size_t count, FILE *file)
{
    typedef size_t (*fread_chk_call)(void *, size_t, size_t, size_t, FILE *);
    static fread_chk_call real = (fread_chk_call)dlsym(RTLD_NEXT, "__fread_chk");
    return failing(file) ? refuse(file) : real(bytes, room, size, count, file);
}
