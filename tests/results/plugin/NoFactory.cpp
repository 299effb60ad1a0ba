// A library that looks like a plug-in but exports no factory.
#include "core/PropPlugin.h"

extern "C" __attribute__((visibility("default"))) void DestroyPropPlugin(hovk::PropPlugin* plugin) {
    delete plugin;
}
