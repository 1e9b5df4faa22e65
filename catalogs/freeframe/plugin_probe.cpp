// The module's probe for the plug-in scanner: what the catalog's discovery
// asks a library, asked in the scanner's process (plugin_discovery.h).
#include "catalogs/freeframe/plugin_discovery.h"
#include "sdk/plugin_probe.h"

QEV_PLUGIN_PROBE(QevFreeFrame_ProbePlugin, Qev::freeframe::AnswerPluginProbe)
