#pragma once
// The module's DLL signatures: one per language, in the module signature list,
// shared module-wide state that is changed only during module start, the first
// registration and module end (not locked).
#include <cstdint>

#include "kernel/objects/collection_impl.h"
#include "kernel/objects/property_container_impl.h"
#include "qev/IDllSignature.h"

namespace Qev {

class CDllSignatureImpl
    : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<CPropertyContainerImpl<IDllSignature>>>> {
public:
    // A listed signature (language 1033 until set); made by GetDllSignatureForLanguage only.
    CDllSignatureImpl();
    // A catalog declaration: fills the catalog info of the signature of its
    // language, holds no collections, and destroys the listed signatures when it
    // ends. Modules declare one static object per language.
    CDllSignatureImpl(const char* catalogID, const char* name, const char* description, std::int32_t bitmapID,
                      std::int32_t language);
    CDllSignatureImpl(const char* catalogID, std::int32_t language);
    ~CDllSignatureImpl() override;

    void SetCatalogInfo(const char* catalogID, const char* name, const char* description, std::int32_t bitmapID,
                        std::int32_t language);
    void CreateCollections();
    void SetLanguageID(LANGID language) { m_language = language; }

    void ClearClassInfos() override;
    const char* GetCatalogID() const override;
    LANGID GetLanguageID() const override { return m_language; }
    const char* GetText1() const override { return m_name.c_str(); }
    const char* GetText2() const override { return m_description.c_str(); }
    std::int32_t GetValue() const override { return m_bitmapID; }

    IObjectClassCollection<ILibraryObjectClassInfo>* GetBlockClassInfos() override { return m_blocks; }
    IObjectClassCollection<ILibraryObjectClassInfo>* GetSubpatchClassInfos() override { return m_subpatches; }
    IObjectClassCollection<IDatatypeClassInfo>* GetDatatypeClassInfos() override { return m_datatypes; }
    IObjectClassCollection<ISignedObjectClassInfo>* GetDatatypeDomainClassInfos() override { return m_domains; }
    IObjectClassCollection<ISignedObjectClassInfo>* GetDatatypeLayoutClassInfos() override { return m_layouts; }
    IObjectClassCollection<ISignedObjectClassInfo>* GetDatatypeInterfaceClassInfos() override { return m_interfaces; }
    IObjectClassCollection<IDatatypeConverterClassInfo>* GetDatatypeConverterClassInfos() override
    {
        return m_converters;
    }
    IObjectClassCollection<ISignedObjectClassInfo>* GetDeviceClassInfos() override { return m_devices; }
    IObjectClassCollection<IDeviceEnumeratorInfo>* GetDeviceEnumeratorInfos() override { return m_enumerators; }
    IObjectClassCollection<ISignedObjectClassInfo>* GetClockClassInfos() override { return m_clocks; }
    IObjectClassCollection<IObjectClassInfo>* GetCompanyInfos() override { return m_companies; }
    IObjectClassCollection<IObjectClassInfo>* GetAuthorInfos() override { return m_authors; }
    IObjectClassCollection<IObjectClassInfo>* GetLicenceInfos() override { return m_licences; }
    IObjectClassCollection<ICategoryClassInfo>* GetCategoryClassInfos() override { return m_categories; }
    IObjectClassCollection<IPatchStorageClassInfo>* GetPatchStorageClassInfos() override { return m_storages; }

    IBlock* CreateBlock(const char* classID, const OBJECT_CREATIONCTX* context) override;
    IDatatype* CreateDatatype(const char* classID, const OBJECT_CREATIONCTX* context) override;
    bool DatatypeHasInitInfo(const char* classID) override;
    IDatatypeInitInfo* CreateDatatypeInitInfo(const char* classID, const OBJECT_CREATIONCTX* context) override;
    IDatatypeDomain* CreateDatatypeDomain(const char* classID, const OBJECT_CREATIONCTX* context) override;
    IDatatypeLayout* CreateDatatypeLayout(const char* classID, const OBJECT_CREATIONCTX* context) override;
    IDatatypeConverter* CreateDatatypeConverter(const char* classID, const OBJECT_CREATIONCTX* context) override;
    IDevice* CreateDevice(const char* classID, const OBJECT_CREATIONCTX* context) override;
    IDeviceEnumerator* CreateDeviceEnumerator(const char* classID, const OBJECT_CREATIONCTX* context) override;
    IClock* CreateClock(const char* classID, const OBJECT_CREATIONCTX* context) override;
    ISubpatchBlock* CreateSubpatch(const char* classID, const OBJECT_CREATIONCTX* context) override;
    IPatchStorage* CreatePatchStorage(const char* classID, const OBJECT_CREATIONCTX* context) override;

private:
    template <class C>
    using collection = CObjectClassCollectionImpl<IObjectClassCollection<C>>;

    template <class C>
    static void ReplaceCollection(IObjectClassCollection<C>*& slot);
    template <class C>
    static void ReleaseCollection(IObjectClassCollection<C>*& slot);
    template <class F>
    void ForEachCollection(F&& f);

    LANGID m_language = 1033;
    std::string m_name;
    std::string m_description;
    std::int32_t m_bitmapID = 0;
    IObjectClassCollection<ILibraryObjectClassInfo>* m_blocks = nullptr;
    IObjectClassCollection<ILibraryObjectClassInfo>* m_subpatches = nullptr;
    IObjectClassCollection<IDatatypeClassInfo>* m_datatypes = nullptr;
    IObjectClassCollection<ISignedObjectClassInfo>* m_domains = nullptr;
    IObjectClassCollection<ISignedObjectClassInfo>* m_layouts = nullptr;
    IObjectClassCollection<ISignedObjectClassInfo>* m_interfaces = nullptr;
    IObjectClassCollection<IDatatypeConverterClassInfo>* m_converters = nullptr;
    IObjectClassCollection<ISignedObjectClassInfo>* m_devices = nullptr;
    IObjectClassCollection<IDeviceEnumeratorInfo>* m_enumerators = nullptr;
    IObjectClassCollection<ISignedObjectClassInfo>* m_clocks = nullptr;
    IObjectClassCollection<IObjectClassInfo>* m_companies = nullptr;
    IObjectClassCollection<IObjectClassInfo>* m_authors = nullptr;
    IObjectClassCollection<IObjectClassInfo>* m_licences = nullptr;
    IObjectClassCollection<ICategoryClassInfo>* m_categories = nullptr;
    IObjectClassCollection<IPatchStorageClassInfo>* m_storages = nullptr;
    bool m_declaration = false;
};

// The signature of the language (low 16 bits), or null.
CDllSignatureImpl* FindDllSignature(std::int32_t language);
// The signature of the language, made and listed when missing.
CDllSignatureImpl* GetDllSignatureForLanguage(std::int32_t language);
// The signature chosen by the language rule after registration; null only when
// the module lists no signature. It always holds the registrants' classes:
// they are listed in the first language asked for, and in any other signature
// the rule chooses later (one that a declaration made), in its own language.
CDllSignatureImpl* GetDllSignatureWithFallback(std::int32_t language);
std::int32_t GetDllSignatureCount();
std::int32_t GetDllSignatureLanguageID(std::int32_t index);
// Deletes the listed signatures, sparing one (or none).
void DestroyDllSignatures(CDllSignatureImpl* spared);
// Turns the registrants into class infos, once per module: one signature for
// each language the module declares.
void RegisterPendingClasses(std::int32_t language);

}  // namespace Qev
