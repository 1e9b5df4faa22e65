#pragma once
// The catalog "FreeFrame" that the module QevFreeFrame builds itself: the
// company, author and licence of the module's signature, then one block class
// for every FreeFrame plug-in of the configured folders (plugin_discovery.h).
// Its blocks are the hosts of the plug-ins, chosen by the kind of the class;
// every other kind of object is asked of the module's signature.
#include <string>

#include "sdk/refused_plugins.h"
#include "sdk/signature_catalog.h"

namespace Qev::freeframe {

inline constexpr const char* kCatalogID = "FreeFrame";
inline constexpr const char* kCatalogName = "Free Frame Catalog";
inline constexpr const char* kCatalogDescription =
    "This catalog allows a FreeFrame plugin to operate inside an Qevra patch\n";
// The catalog's own bitmap, and the signature's (also every plug-in class's).
inline constexpr std::uint32_t kCatalogBitmap = 111;
inline constexpr std::uint32_t kSignatureBitmap = 109;

class CFreeFramesCatalogImpl final : public CSignatureCatalogImpl, public CRefusedPluginList {
public:
    // Builds the catalog from the module's signature (sdk/signature_catalog.h)
    // and the plug-ins of the folders (the folder "FreeFramePlugins" beside
    // the module at modulePath among them), asked through the plug-in scanner
    // with the module's probe. Problems of single plug-in libraries never
    // stop the construction; each library the scanner refused is kept with
    // its reason and logged as a warning.
    CFreeFramesCatalogImpl(IKernelServices* services, const std::string& id, const std::string& name,
                           const std::string& description, const std::string& modulePath);

protected:
    IBlock* InstantiateBlock(IKernelServices* services, IBlockClass* blockClass) override;
};

// The create function of the catalog info "FreeFrame": the catalog with the
// module's folder.
ICatalog* CreateFreeFramesCatalog(IKernelServices* services, const std::string& catalogID);

}  // namespace Qev::freeframe
