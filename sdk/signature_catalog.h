#pragma once
// An older catalog built from the module's own signature: the companies,
// authors and licences, the categories (when asked for), the datatype, domain and layout classes, the block
// classes (with their authors, company, licence and bitmap) and the device
// classes of the signature, in that order, each device class shared when
// its enumerator's flag says so. Every object of these classes is made by
// the signature's creator of its kind; a module adds classes of its own
// (plug-in classes found at run time) and makes their blocks itself by
// overriding InstantiateBlock and calling the base for the others.
#include <string>

#include "qev/IDllSignature.h"
#include "sdk/older_catalog.h"

namespace Qev {

// The texts a signature catalog throws (logic exceptions) for a signature
// it cannot read; `unknownAuthor` takes the author's id.
struct SignatureCatalogTexts {
    const char* nullSignature;
    const char* nullCompany = "Null pointer to company info.\n";
    const char* nullAuthor = "Null pointer to author info.\n";
    const char* nullLicence = "Null pointer to license info.\n";
    // The category classes are taken only by a catalog that gives this text.
    const char* nullCategory = nullptr;
    const char* nullDatatype = "Null pointer to datatype info.\n";
    const char* nullDomain = "Null pointer to datatype domain info.\n";
    const char* nullLayout = "Null pointer to datatype layout info.\n";
    const char* nullBlock = "Null pointer to block info.\n";
    const char* nullDevice = "Null pointer to device info.\n";
    const char* unknownAuthor = "A block declares '%s' as an author, but it cannot be found in the authors list.\n";
};

class CSignatureCatalogImpl : public COlderCatalogImpl {
public:
    // The catalog of the module's signature (of the module's language, with
    // the SDK's fall-back); a missing signature, a null entry of it or an
    // author a block names that the signature lacks throw the texts'
    // CLogicExceptionImpl.
    CSignatureCatalogImpl(IKernelServices* services, const std::string& id, const std::string& name,
                          const std::string& description, const SignatureCatalogTexts& texts);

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

    IDllSignature& ModuleSignature() const { return *m_signature; }

private:
    void AddSignatureClasses(const SignatureCatalogTexts& texts);
    void AddSignatureBlockClass(ILibraryObjectClassInfo& info, const SignatureCatalogTexts& texts);
    // What the signature's creator of that kind makes for the class.
    template <class R, class C>
    R* FromSignature(R* (IDllSignature::*create)(const char*, const OBJECT_CREATIONCTX*), IKernelServices* services,
                     C* objectClass);

    // The module's, not the catalog's.
    IDllSignature* m_signature;
};

}  // namespace Qev
