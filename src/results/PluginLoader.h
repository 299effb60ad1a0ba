// The lobby plug-in as a shared library beside the program: loading it, creating the plug-in
// through its exported factory, and a guard that keeps whatever the plug-in throws out of the
// client.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/PropPlugin.h"

namespace hovk {

// Where the plug-in library lives, below the program's folder.
inline constexpr const char* PluginRelativePath = "plugin/tools/PropDll.so";

// A plug-in made by a factory, and the function that releases it.
struct RawPlugin {
    PropPlugin* plugin = nullptr;
    std::function<void(PropPlugin*)> release;
};

// Makes a plug-in from the library at `path`; on failure returns a null plugin with `reason` set.
using PluginSource = std::function<RawPlugin(const std::string& path, std::string& reason)>;

// The real source: dlopen(RTLD_NOW | RTLD_LOCAL), then CreatePropPlugin with this client's
// interface version. The library stays loaded for the rest of the run, since code of it may
// still be on a stack or referenced by the released object's statics.
RawPlugin OpenPluginLibrary(const std::string& path, std::string& reason);

// Wraps a created plug-in so that no call lets an exception out. Initdll and GetBaoInfo report a
// throw as PluginFault (the start-up treats it as a run-time error); a throwing SetUserinfo
// answers false; every other call counts as made, with 0 or false for its result. The wrapper
// releases the plug-in through `raw.release` when it is destroyed.
std::unique_ptr<PropPlugin> GuardPlugin(RawPlugin raw, std::string path);

// Creates the guarded plug-in from `path` through `source`; null with `reason` set on failure,
// a factory that throws included.
std::unique_ptr<PropPlugin> CreateGuardedPlugin(const PluginSource& source, const std::string& path,
                                                std::string& reason);

struct PluginFault {
    std::string call;
};

}  // namespace hovk
