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

// A block class standing for one plug-in library.
class CVSTBlockClass final : public CBlockClassImpl {
public:
    CVSTBlockClass(ICatalog* catalog, const char* id, const char* name, const char* description, std::string path)
        : CBlockClassImpl(catalog, id, name, description), m_path(std::move(path))
    {
    }
    std::string GetDllPath() const { return m_path; }

private:
    std::string m_path;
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
