#pragma once
// The FreeFrame plug-ins of the configured folders as block classes: one
// class for every library of a folder tree that answers as an effect or a
// source, of the kind that tells which host a block of it gets.
//
// The folders are the machine-wide settings store's values "SOFTWARE\FreeFrame"
// "FreeFramePluginsPath" and "SOFTWARE\Sorvel Labs\Qevra\FreeFramePlugins"
// (its default value), used as they are stored, and the folder
// "FreeFramePlugins" beside the module; an ordered set of byte-wise distinct
// paths, each scanned once, with the library "ImageAndVideo.FreeFramePlugins".
// A folder holds libraries named "*.so"; its sub-folders are scanned too, to
// any depth, with the library of the folder, a "." and the sub-folder's name
// ("." made "_"). The libraries are asked what they are through a prober
// (sdk/plugin_scan.h): the catalog's runs the probe below in the plug-in
// scanner's process, so that no library is loaded into the host by the scan.
// There a plug-in receives FF_GETINFO, FF_GETEXTENDEDINFO (API major version
// not 0), the capability queries, then what a host's Init asks next:
// FF_GETNUMPARAMETERS, for each parameter FF_GETPARAMETERNAME,
// FF_GETPARAMETERDEFAULT and FF_GETPARAMETERTYPE, and (a plug-in of the CPU
// kinds) FF_INITIALISE, one FF_INSTANTIATE on a frame of kProbeFrameWidth x
// kProbeFrameHeight and FF_DEINSTANTIATE; FF_DEINITIALISE last. A plug-in of
// more than kMaxPluginParameters parameters, of more input frames than a
// block has pins (limits::kMaxPluginPins) or of a description or about text
// longer than limits::kMaxPluginTextBytes is refused with the count or the
// text named; the catalog checks the answers it takes again. The
// class keeps the parameters the scan found, and its hosts take them from it
// rather than ask the plug-in again. A library the scanner refused (it
// crashed, aborted or hung there, or answered past a bound) gets no class and
// a note.
#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "kernel/catalogs/catalog_impl.h"
#include "catalogs/freeframe/plugin_interface.h"
#include "kernel/objects/class_kinds_impl.h"
#include "qev/IBlockCalls.h"
#include "sdk/block_limits.h"
#include "sdk/plugin_scan.h"

namespace Qev::freeframe {

inline constexpr const char* kFreeFrameSettingsKey = "SOFTWARE\\FreeFrame";
inline constexpr const char* kFreeFrameSettingsValue = "FreeFramePluginsPath";
inline constexpr const char* kQevraPluginsSettingsKey = "SOFTWARE\\Sorvel Labs\\Qevra\\FreeFramePlugins";
inline constexpr const char* kModulePluginsFolder = "FreeFramePlugins";
inline constexpr const char* kPluginsLibrary = "ImageAndVideo.FreeFramePlugins";
inline constexpr const char* kPluginLibrarySuffix = ".so";
// The description of a plug-in that gives none.
inline constexpr const char* kFixedPluginDescription =
    "This catalog allows a FreeFrame plugin to operate inside an Qevra patch";
// The colour of the plug-in classes' pictures (blue, green, red), each drawn
// from its class's name.
inline constexpr std::array<std::uint8_t, 3> kPluginClassColour = {0xC0, 0x80, 0xC0};
// The module's probe for the plug-in scanner.
inline constexpr const char* kProbeName = "QevFreeFrame_ProbePlugin";
// The most parameters of a plug-in: each is a parameter of its blocks
// (sdk/block_limits.h, with the bounds of the input frames it takes and of
// its texts).
inline constexpr std::uint32_t kMaxPluginParameters = limits::kMaxPluginParameters;
// The longest default of a text parameter that is kept; a longer one is cut.
inline constexpr std::size_t kMaxDefaultTextBytes = 4096;
// The frame the scan instantiates a plug-in of the CPU kinds on.
inline constexpr std::uint32_t kProbeFrameWidth = 64;
inline constexpr std::uint32_t kProbeFrameHeight = 48;

// One parameter of a plug-in as its scan found it.
struct FreeFrameParameter {
    std::string name;  // at most 16 characters, white space trimmed
    std::uint32_t type = FF_TYPE_STANDARD;
    std::uint32_t defaultBits = 0;  // the float a number parameter starts at
    std::string defaultText;        // what a text parameter starts at
    bool operator==(const FreeFrameParameter&) const = default;
};

// The parameters of a plug-in; `counted` false when the plug-in did not
// tell how many it has (FF_FAIL).
struct FreeFrameParameters {
    bool counted = true;
    std::vector<FreeFrameParameter> list;
    bool operator==(const FreeFrameParameters&) const = default;
};

// A block class standing for one plug-in library, with what its scan found;
// a fatal signal in one of its blocks' calls names the library.
class CFreeFrameBlockClass : public CBlockClassImpl, public IThirdPartyLibraryClass {
public:
    CFreeFrameBlockClass(ICatalog* catalog, const char* id, const char* name, const char* description,
                         std::string pluginPath)
        : CBlockClassImpl(catalog, id, name, description), m_pluginPath(std::move(pluginPath))
    {
    }

    std::string GetPluginPath() const { return m_pluginPath; }
    const char* GetThirdPartyLibrary() const override { return m_pluginPath.c_str(); }
    const FreeFrameParameters& GetParameters() const { return m_parameters; }
    void SetParameters(FreeFrameParameters parameters) { m_parameters = std::move(parameters); }

private:
    std::string m_pluginPath;
    FreeFrameParameters m_parameters;
};

// The four kinds, told apart by their type alone.
class CFreeFrameCPUSourceBlockClass final : public CFreeFrameBlockClass {
public:
    using CFreeFrameBlockClass::CFreeFrameBlockClass;
};
class CFreeFrameCPUEffectBlockClass final : public CFreeFrameBlockClass {
public:
    using CFreeFrameBlockClass::CFreeFrameBlockClass;
};
class CFreeFrameGPUSourceBlockClass final : public CFreeFrameBlockClass {
public:
    using CFreeFrameBlockClass::CFreeFrameBlockClass;
};
class CFreeFrameGPUEffectBlockClass final : public CFreeFrameBlockClass {
public:
    using CFreeFrameBlockClass::CFreeFrameBlockClass;
};

// Byte-wise ordered: paths that differ in letter case are two folders.
using PluginFolderSet = std::set<std::string>;

// The folders to scan: the two settings values (the machine-wide store's;
// a value missing, empty, not readable or filling the whole 1024-byte buffer
// adds nothing) and the folder "FreeFramePlugins" in moduleFolder.
PluginFolderSet GetPluginFolders(const std::string& moduleFolder);

// Where a scan reports what it does not take (a second class of an id, a
// library the scanner refused).
using ScanNote = std::function<void(const std::string& text)>;

// Asks the libraries what they are: the probe's answers (AnswerPluginProbe)
// for each request, in order.
using PluginProber = std::function<std::vector<PluginProbeResult>(const std::vector<PluginProbeRequest>&)>;

// The library and file a scan took from the folders: those refused by the
// scanner, with the reason.
struct RefusedPlugin {
    std::string path;
    std::string reason;
};

// Adds the classes of one folder tree to the catalog, the folder's library
// being `library`. A folder already entered in this tree (a link back to an
// ancestor) is not entered again; a class whose id the catalog already has is
// not added, and noted.
std::vector<RefusedPlugin> ScanPluginFolder(CCatalogImpl& catalog, const std::string& folder,
                                            const std::string& library, const ScanNote& note,
                                            const PluginProber& prober);

// Every folder of the set in order, with the library "ImageAndVideo.FreeFramePlugins".
std::vector<RefusedPlugin> ScanPluginFolders(CCatalogImpl& catalog, const PluginFolderSet& folders,
                                             const ScanNote& note, const PluginProber& prober);

// What the probe asks a library (CFreeFramePlugin::Load and its queries,
// then the parameters and an instance), as answers; the module exports it
// to the scanner (plugin_probe.cpp).
void AnswerPluginProbe(const PluginProbeRequest& request, const PluginAnswerPut& put);

// The parameters of the probe's answers (none when they hold none).
FreeFrameParameters ParametersOfAnswers(const std::map<std::string, std::string>& answers);

}  // namespace Qev::freeframe
