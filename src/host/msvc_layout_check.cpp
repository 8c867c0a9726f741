// Compiled alone for the Microsoft ABI (clang-14 --target=i686-pc-windows-msvc
// -fsyntax-only), as plants build plug-ins with Microsoft's compiler: the
// headers' own layout assertions must hold there too.
#include "libhostui.h"

static_assert(HOST_LAYOUT_CHECKED == 1, "the layout assertions are compiled for this target");
static_assert(sizeof(void *) == 4, "a 32-bit target");
