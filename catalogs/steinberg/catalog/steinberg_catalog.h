#pragma once
// The catalog "Steinberg" that the module QevSteinberg builds itself: the
// classes of the module's signature (the ASIO device, shared per device id,
// and the ASIO blocks, with their companies, authors, licences and
// categories), then one block class for every VST plug-in of the plug-in
// places (vst/plugin_discovery.h), filed under "Audio.VSTPlugins". Blocks of
// the plug-in classes are VST host blocks (vst/vst_host.h); every other
// object is the signature's.
#include <array>
#include <cstdint>
#include <string>

#include "catalogs/steinberg/vst/plugin_discovery.h"
#include "qev/IBlockCalls.h"
#include "sdk/refused_plugins.h"
#include "sdk/signature_catalog.h"

namespace Qev::steinberg {

inline constexpr const char* kCatalogID = "Steinberg";
// The catalog's bitmap, and the module's icon of the plug-ins.
inline constexpr std::uint32_t kCatalogBitmap = 101;
inline constexpr std::uint32_t kVstClassBitmap = 108;
// The colour of the plug-in classes' pictures (blue, green, red), each drawn
// from its class's name.
inline constexpr std::array<std::uint8_t, 3> kVstClassColour = {0xC0, 0x80, 0xC0};
// The bitmap of every VST host block: the module's icon on RGB (0, 128, 128).
inline constexpr std::uint32_t kVstHostBitmap = 102;
inline constexpr std::array<std::uint8_t, 3> kVstHostBackground = {0x80, 0x80, 0x00};  // blue, green, red

// A class of one plug-in file, with what its scan found of it; a fatal
// signal in one of its blocks' calls names the file.
class CVSTBlockClass final : public CBlockClassImpl, public IThirdPartyLibraryClass {
public:
    CVSTBlockClass(ICatalog* catalog, const char* id, const char* name, const char* description, std::string path,
                   VstPluginDescription scanned = {})
        : CBlockClassImpl(catalog, id, name, description), m_path(std::move(path)), m_scanned(std::move(scanned))
    {
    }
    std::string GetDllPath() const { return m_path; }
    const char* GetThirdPartyLibrary() const override { return m_path.c_str(); }
    const VstPluginDescription& GetScanned() const { return m_scanned; }

private:
    std::string m_path;
    VstPluginDescription m_scanned;
};

class CSteinbergCatalogImpl final : public CSignatureCatalogImpl, public CRefusedPluginList {
public:
    // The signature's classes, then the plug-ins of the places (the folder
    // "VSTPlugins" beside the module at modulePath the last of them), asked
    // through the plug-in scanner with the module's probe; each file the
    // scanner refused is kept with its reason and logged as a warning.
    CSteinbergCatalogImpl(IKernelServices* services, const std::string& id, const std::string& name,
                          const std::string& description, const std::string& modulePath);

protected:
    IBlock* InstantiateBlock(IKernelServices* services, IBlockClass* blockClass) override;
};

// The create function of the catalog info "Steinberg": the catalog with the
// module's folder.
ICatalog* CreateSteinbergCatalog(IKernelServices* services, const std::string& catalogID);

}  // namespace Qev::steinberg
