// The file layer's replace and close when the system's calls fail: each row
// names the call that fails and what the folder must hold afterwards.
#include <stdio.h>
#include <string.h>
#include <string>
#include "files.h"
#include "libhostui.h"

namespace {

// Which calls fail: the renames whose bits are set (bit n: the n-th, from
// 1), any remove, any fclose.
int failing_renames = 0;
int renames = 0;
bool failing_remove = false;
bool failing_fclose = false;

std::string folder;

std::string at(const char *name)
{
    return folder + "/" + name;
}

bool write(const char *name, const char *text)
{
    FILE *file = fopen(at(name).c_str(), "wb");
    if (file == NULL) {
        printf("FAILED: %s cannot be made\n", at(name).c_str());
        return false;
    }
    fputs(text, file);
    fclose(file);
    return true;
}

// The file's bytes, or "(none)".
std::string held(const std::string &path)
{
    FILE *file = fopen(path.c_str(), "rb");
    if (file == NULL)
        return "(none)";
    std::string bytes;
    char block[256];
    size_t n;
    while ((n = fread(block, 1, sizeof block, file)) > 0)
        bytes.append(block, n);
    fclose(file);
    return bytes;
}

} // namespace

extern "C" int __real_rename(const char *from, const char *to);
extern "C" int __real_remove(const char *path);
extern "C" int __real_fclose(FILE *file);

extern "C" int __wrap_rename(const char *from, const char *to)
{
    return (failing_renames >> ++renames) & 1 ? -1 : __real_rename(from, to);
}

extern "C" int __wrap_remove(const char *path)
{
    return failing_remove ? -1 : __real_remove(path);
}

extern "C" int __wrap_fclose(FILE *file)
{
    int closed = __real_fclose(file);
    return failing_fclose ? EOF : closed;
}

namespace {

// One Rewrite of "NEW" over a file holding "OLD": which calls fail, the
// result, what the file then holds, and what the old one's aside holds.
struct replace_case {
    const char *name;
    int renames_failing;
    bool remove_failing;
    bool windows_only; // the old file steps aside only where rename cannot replace
    enum replace_result result;
    const char *file;
    const char *aside;
};

const replace_case replace_cases[] = {
    {"replaced", 0, false, false, REPLACED, "NEW", "(none)"},
    {"the new file cannot take the place", 1 << 1, false, false, NOT_REPLACED, "OLD", "(none)"},
    {"the aside cannot be removed", 0, true, true, REPLACED_ASIDE_KEPT, "NEW", "OLD"},
    {"the old file steps aside, the new one fails, the old comes back", 1 << 2, false, true, NOT_REPLACED, "OLD",
     "(none)"},
    {"nor can the old one come back: it is kept aside", 1 << 2 | 1 << 3, false, true, NOT_REPLACED_ASIDE, "(none)",
     "OLD"},
    {NULL, 0, false, false, REPLACED, NULL, NULL},
};

bool windows()
{
    return strcmp(file_line_end, "\r\n") == 0;
}

int check_replace(const replace_case &c)
{
    if (!write("f.txt", "OLD") || !write("new.txt", "NEW"))
        return 1;
    renames = 0;
    failing_renames = c.renames_failing;
    failing_remove = c.remove_failing;
    char aside[HOST_PATH_SIZE] = "";
    enum replace_result result = replace_file(at("new.txt").c_str(), at("f.txt").c_str(), 1, aside);
    failing_renames = 0;
    failing_remove = false;
    std::string aside_held = aside[0] ? held(aside) : "(none)";
    int failed = result != c.result || held(at("f.txt")) != c.file || aside_held != c.aside;
    if (failed)
        printf("FAILED: replace, %s: expected result %d, f.txt %s, aside %s; found %d, %s, %s\n", c.name, c.result,
               c.file, c.aside, result, held(at("f.txt")).c_str(), aside_held.c_str());
    else
        printf("ok: replace, %s\n", c.name);
    if (aside[0])
        remove(aside);
    remove(at("new.txt").c_str());
    return failed;
}

// A close that fails is a write that failed, though every byte was flushed.
int check_close(bool fclose_failing)
{
    FILE *file = fopen(at("c.txt").c_str(), "wb");
    if (file == NULL) {
        printf("FAILED: %s cannot be made\n", at("c.txt").c_str());
        return 1;
    }
    fputs("ITEM\n", file);
    failing_fclose = fclose_failing;
    int written = close_written(file);
    failing_fclose = false;
    int failed = written != (fclose_failing ? 0 : 1);
    printf("%s: close, fclose %s: expected %d, found %d\n", failed ? "FAILED" : "ok",
           fclose_failing ? "failing" : "working", fclose_failing ? 0 : 1, written);
    remove(at("c.txt").c_str());
    return failed;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: file_layer_test FOLDER\n");
        return 2;
    }
    folder = argv[1];
    int failed = 0;
    for (const replace_case *c = replace_cases; c->name != NULL; ++c)
        if (!c->windows_only || windows())
            failed += check_replace(*c);
    failed += check_close(false);
    failed += check_close(true);
    remove(at("f.txt").c_str());
    printf("%d failed\n", failed);
    return failed ? 1 : 0;
}
