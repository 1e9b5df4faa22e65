// The module's probe for the plug-in scanner: what the catalog asks a
// component library or the previous generation's kernel library before it
// loads one, asked in the scanner's process (legacy_discovery.h).
#include "catalogs/legacy/legacy_discovery.h"
#include "sdk/plugin_probe.h"

QEV_PLUGIN_PROBE(QevLegacy_ProbeLibrary, Qev::legacy::AnswerLegacyProbe)
