#pragma once
// The classes of the catalog "legacy" that the registry gives: a block class
// for every component of the block category and a datatype class for every
// component of the datatype category whose keys are complete ("Version",
// "ProgID" with at least three ".", "QevLibraries", "InprocServer32"); then the
// generic legacy datatype and the 25 converters. A class whose component
// library the plug-in scanner refused (it crashed, aborted or hung there
// when asked for the class factory) is not listed, and is logged.
//
// A ProgID "Maker.Group.Name.1" names the class "Name" and the company that
// the company map gives for "Maker"; a block's libraries go under
// "Deprecated". A datatype's description is its whole ProgID.
#include <string>

#include "sdk/plugin_scan.h"

namespace Qev::legacy {

// The class ids of the legacy datatypes the converters know.
inline constexpr const char* kScalar = "{44AFB1CB-88EF-4AD7-894E-DC44F59F33E2}";
inline constexpr const char* kString = "{DF357CAF-E8AB-41AF-B775-76F0C0255B1C}";
inline constexpr const char* kBang = "{DFFFF23D-A870-45A6-9FFE-DF921EFCA506}";
inline constexpr const char* kAudio = "{1937EAF5-5BD8-4FF9-8850-9F5206257411}";
inline constexpr const char* kMidiBuffer = "{790A994A-F9BB-4C5F-984D-2F82F0156CA1}";
inline constexpr const char* kMidi = "{F865E346-15F1-4DDE-A98F-25E4B0FF3B83}";
inline constexpr const char* kImage = "{3897339F-60B4-11D4-A28A-CF461A886A4A}";
inline constexpr const char* kMatrix = "{4A20BCDD-5F3D-432C-A855-8D49B0A9CE59}";
inline constexpr const char* kAny = "{00000000-0000-0000-0000-000000000000}";

inline constexpr const char* kDeprecatedLibrary = "Deprecated";

// The company id of a component's company text (compared whole and without
// regard to case), "" for none.
std::string MapLegacyCompany(const std::string& company);

// "Deprecated." before each ";"-separated item; an empty text stays empty.
std::string DeprecatedLibraries(const std::string& libraries);

// The module's probe for the plug-in scanner, and the question that asks
// the previous generation's kernel library to load and no more; any other
// question is the text of a CLSID, whose class factory the library is asked
// for (as the creation of a component does first), after kBlockQuestion for
// a block's: then a component is made and its descriptor read as a block
// does (block/descriptor.h), one whose counts are past their bounds refused
// with the count.
inline constexpr const char* kLegacyProbeName = "QevLegacy_ProbeLibrary";
inline constexpr const char* kKernelQuestion = "kernel";
inline constexpr const char* kBlockQuestion = "block ";
inline constexpr const char* kLoadedAnswer = "loaded";
inline constexpr const char* kFactoryAnswer = "factory";
inline constexpr const char* kDescriptorAnswer = "descriptor";
void AnswerLegacyProbe(const PluginProbeRequest& request, const PluginAnswerPut& put);

}  // namespace Qev::legacy
