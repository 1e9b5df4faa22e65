// The module's probe for the plug-in scanner: what the catalog's discovery
// asks a file, asked in the scanner's process (plugin_discovery.h).
#include "catalogs/steinberg/vst/plugin_discovery.h"
#include "sdk/plugin_probe.h"

QEV_PLUGIN_PROBE(QevSteinberg_ProbePlugin, Qev::steinberg::AnswerVstProbe)
