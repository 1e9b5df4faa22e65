#pragma once
// The catalog "FreeFrame" that the module QevFreeFrame builds itself: the
// company, author and licence of the module's signature, then one block class
// for every FreeFrame plug-in of the configured folders (plugin_discovery.h).
// Its blocks are the hosts of the plug-ins, chosen by the kind of the class;
// every other kind of object is asked of the module's signature.
#include <string>

#include "qev/IDllSignature.h"
#include "sdk/older_catalog.h"

namespace Qev::freeframe {

inline constexpr const char* kCatalogID = "FreeFrame";
inline constexpr const char* kCatalogName = "Free Frame Catalog";
inline constexpr const char* kCatalogDescription =
    "This catalog allows a FreeFrame plugin to operate inside an Qevra patch\n";
// The catalog's own bitmap, and the signature's (also every plug-in class's).
inline constexpr std::uint32_t kCatalogBitmap = 111;
inline constexpr std::uint32_t kSignatureBitmap = 109;

class CFreeFramesCatalogImpl final : public COlderCatalogImpl {
public:
    // Builds the catalog from the module's signature (of the module's
    // language, falling back as the SDK does) and the plug-ins of the folders
    // (the folder "FreeFramePlugins" in moduleFolder among them). A missing
    // signature, a null entry of it or an author a block names that the
    // signature lacks throw CLogicExceptionImpl; problems of single plug-in
    // libraries never stop the construction.
    CFreeFramesCatalogImpl(IKernelServices* services, const std::string& id, const std::string& name,
                           const std::string& description, const std::string& moduleFolder);

    bool DatatypeHasInitInfo(IDatatypeClass* datatypeClass) override;

protected:
    IBlock* InstantiateBlock(IKernelServices* services, IBlockClass* blockClass) override;
    IBlock* InstantiateSubpatch(IKernelServices* services, ISignedObjectClass* subpatchClass) override;
    IDatatype* InstantiateDatatype(IKernelServices* services, IDatatypeClass* datatypeClass) override;
    IDatatypeInitInfo* InstantiateDatatypeInitInfo(IKernelServices* services, IDatatypeClass* datatypeClass) override;
    IDatatypeDomain* InstantiateDatatypeDomain(IKernelServices* services, IDatatypeDomainClass* domainClass) override;
    IDatatypeLayout* InstantiateDatatypeLayout(IKernelServices* services, IDatatypeLayoutClass* layoutClass) override;
    IDatatypeConverter* InstantiateDatatypeConverter(IKernelServices* services,
                                                     IDatatypeConverterClass* converterClass) override;
    IDevice* InstantiateDevice(IKernelServices* services, IDeviceClass* deviceClass) override;
    IDeviceEnumerator* InstantiateDeviceEnumerator(IKernelServices* services, IDeviceClass* deviceClass) override;
    IClock* InstantiateClock(IKernelServices* services, ISignedObjectClass* clockClass) override;
    IPatchStorage* InstantiatePatchStorage(IKernelServices* services, IPatchStorageClass* storageClass) override;

private:
    void AddSignatureClasses();
    void AddSignatureBlockClass(ILibraryObjectClassInfo& info);
    // What the signature's creator of that kind makes for the class.
    template <class R, class C>
    R* FromSignature(R* (IDllSignature::*create)(const char*, const OBJECT_CREATIONCTX*), IKernelServices* services,
                     C* objectClass);

    // The module's, not the catalog's.
    IDllSignature* m_signature;
};

// The create function of the catalog info "FreeFrame": the catalog with the
// module's folder.
ICatalog* CreateFreeFramesCatalog(IKernelServices* services, const std::string& catalogID);

}  // namespace Qev::freeframe
