// Linkage of the host's two libraries. The plug-in imports; the stand-in host
// defines HOSTCORE_BUILD / HOSTUI_BUILD while it builds the library itself.
#ifndef VELMORA_HOST_EXPORT_H
#define VELMORA_HOST_EXPORT_H

#if defined(_WIN32)
#  define HOST_DLL_EXPORT __declspec(dllexport)
#  define HOST_DLL_IMPORT __declspec(dllimport)
#else
#  define HOST_DLL_EXPORT __attribute__((visibility("default")))
#  define HOST_DLL_IMPORT
#endif

// The plug-in's own entry points, which the host looks up by name.
#if defined(_WIN32)
#  define VELMORA_EXPORT extern "C" __declspec(dllexport)
#else
#  define VELMORA_EXPORT extern "C" __attribute__((visibility("default")))
#endif

#ifdef HOSTCORE_BUILD
#  define HOSTCORE_API HOST_DLL_EXPORT
#else
#  define HOSTCORE_API HOST_DLL_IMPORT
#endif

#ifdef HOSTUI_BUILD
#  define HOSTUI_API HOST_DLL_EXPORT
#else
#  define HOSTUI_API HOST_DLL_IMPORT
#endif

// Layouts are fixed by the host only on its own platform, Windows of either
// width; the records' headers hold each width's offsets.
#if defined(_WIN32)
#  define HOST_LAYOUT_CHECKED 1
#else
#  define HOST_LAYOUT_CHECKED 0
#endif

#endif
