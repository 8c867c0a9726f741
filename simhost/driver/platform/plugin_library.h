// The plug-in library, loaded by path the way the host loads a user
// function, with its three entry points.
#ifndef SIMHOST_PLUGIN_LIBRARY_H
#define SIMHOST_PLUGIN_LIBRARY_H

#include <string>

#if defined(_WIN32)
#  define PLUGIN_CALL __cdecl
#else
#  define PLUGIN_CALL
#endif

typedef void(PLUGIN_CALL *plugin_entry)(char *param, int *retcode, int param_len);
typedef int(PLUGIN_CALL *plugin_ask_unload)(void);
typedef void(PLUGIN_CALL *plugin_cleanup)(void);

struct PluginLibrary {
    void *handle = nullptr;
    plugin_entry ufusr = nullptr;
    plugin_ask_unload ask_unload = nullptr; // may be missing
    plugin_cleanup cleanup = nullptr;       // may be missing
};

// Loads the library at PATH (UTF-8) and looks its entry points up. False with
// a reason when it cannot be loaded or has no ufusr (then nothing stays loaded).
bool plugin_load(const std::string &path, PluginLibrary &out, std::string &reason);
void plugin_unload(PluginLibrary &library);

#endif
