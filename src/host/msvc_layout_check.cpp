// Compiled alone for the Microsoft ABI (clang-14 --target=i686-pc-windows-msvc
// and --target=x86_64-pc-windows-msvc, -fsyntax-only), as plants build
// plug-ins with Microsoft's compiler: the headers' own layout assertions must
// hold there too.
#include "libhostui.h"

static_assert(HOST_LAYOUT_CHECKED == 1, "the layout assertions are compiled for this target");
#if defined(_WIN64)
static_assert(sizeof(void *) == 8, "a 64-bit target");
#else
static_assert(sizeof(void *) == 4, "a 32-bit target");
#endif
