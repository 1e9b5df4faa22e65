#pragma once
// The probe a catalog module exports for the plug-in scanner (plugin_scan.h):
// called in QevPluginScan's process with one file and the catalog's question,
// it loads the file, asks it what the catalog's discovery asks and hands each
// answer, a key and a text, on. Whatever the plug-in does there stays in that
// process. In one source of the module itself (not of a library it links,
// whose unused objects the linker drops):
//
//   QEV_PLUGIN_PROBE(QevFreeFrame_ProbePlugin, Qev::freeframe::AnswerPluginProbe)
#include <string>

#include "sdk/plugin_scan.h"

#define QEV_PLUGIN_PROBE(name, probe)                                                                      \
    extern "C" __attribute__((visibility("default"))) int name(const char* path, const char* question,   \
                                                               Qev::PluginAnswerSink sink, void* context) \
    {                                                                                                      \
        return Qev::RunPluginProbe(probe, path, question, sink, context);                                  \
    }

namespace Qev {

inline int RunPluginProbe(const PluginProbe& probe, const char* path, const char* question, PluginAnswerSink sink,
                          void* context)
{
    probe({path ? path : "", question ? question : ""},
          [sink, context](const std::string& key, const std::string& value) {
              sink(context, key.c_str(), value.c_str());
          });
    return 0;
}

}  // namespace Qev
