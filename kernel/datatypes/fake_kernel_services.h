#pragma once
// Stand-ins for the kernel's services and catalog where datatypes are tested and
// fuzzed: a registry of datatype classes created by (catalog id, class id).
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "kernel/datatypes/datatype_messages.h"
#include "kernel/objects/module.h"
#include "qev/IDatatype.h"
#include "qev/IKernelServices.h"
#include "qev/ICatalog.h"
#include "qev/IClassKinds.h"
#include "qev/IObjectClass.h"

namespace Qev::testing {

// Properties the datatypes never read: every time property is 0, the rest is
// absent.
template <class I>
class NoProperties : public I {
public:
    void AddPropertySet(const char*) override {}
    std::int32_t GetPropertySetCount() const override { return 0; }
    IPropertyCollection* GetPropertySet(const char*) override { return nullptr; }
    IPropertyCollection* GetPropertySetAt(std::int32_t) override { return nullptr; }
    bool HasPropertySet(const char*) const override { return false; }
    bool HasProperty(const char*, const char*) const override { return false; }
    std::int32_t GetPropertyValueAsText(const char*, const char*, char*, std::int32_t) override { return 0; }
    void SetProperty(const char*, const IProperty*) override {}
    void SetPropertyValueFromText(const char*, const char*, const char*) override {}
    std::int32_t GetPropertyInt(const char*, const char*) override { return 0; }
    void SetPropertyInt(const char*, const char*, std::int32_t) override {}
    bool GetPropertyBool(const char*, const char*) override { return false; }
    void SetPropertyBool(const char*, const char*, bool) override {}
    double GetPropertyDouble(const char*, const char*) override { return 0; }
    void SetPropertyDouble(const char*, const char*, double) override {}
    float GetPropertyFloat(const char*, const char*) override { return 0; }
    void SetPropertyFloat(const char*, const char*, float) override {}
    std::int32_t GetPropertyString(const char*, const char*, char*, std::int32_t) override { return 0; }
    void SetPropertyString(const char*, const char*, const char*) override {}
    char GetPropertyChar(const char*, const char*) override { return 0; }
    void SetPropertyChar(const char*, const char*, char) override {}
    std::int16_t GetPropertyShort(const char*, const char*) override { return 0; }
    void SetPropertyShort(const char*, const char*, std::int16_t) override {}
    std::int64_t GetPropertyInt64(const char*, const char*) override { return 0; }
    void SetPropertyInt64(const char*, const char*, std::int64_t) override {}
    TIME GetPropertyTime(const char*, const char*) override { return 0; }
    void SetPropertyTime(const char*, const char*, TIME) override {}
    void RemoveProperty(const char*, const char*) override {}
    void ClearPropertySet(const char*) override {}
};

// A catalog that only tells its id.
class FakeCatalog final : public NoProperties<ICatalog> {
public:
    explicit FakeCatalog(std::string id) : m_id(std::move(id)) {}

    void Destroy() override {}
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    const char* GetID() const override { return m_id.c_str(); }
    const char* GetName() const override { return m_id.c_str(); }
    const char* GetDescription() const override { return ""; }
    HBITMAP GetBitmap() const override { return nullptr; }
    ICatalog* GetCatalog() const override { return nullptr; }
    const char* GetDetails() const override { return ""; }
    const char* GetNotes() const override { return ""; }
    bool IsKernelCatalog() const override { return m_id == "kernel"; }
    void SetEnabled(bool) override {}
    bool IsEnabled() const override { return true; }
    IObjectClassCollection<IBlockClass>* GetBlockClasses() override { return nullptr; }
    IObjectClassCollection<ISignedObjectClass>* GetSubpatchClasses() override { return nullptr; }
    IObjectClassCollection<IDatatypeClass>* GetDatatypeClasses() override { return nullptr; }
    IObjectClassCollection<IDatatypeDomainClass>* GetDatatypeDomainClasses() override { return nullptr; }
    IObjectClassCollection<IDatatypeLayoutClass>* GetDatatypeLayoutClasses() override { return nullptr; }
    IObjectClassCollection<ISignedObjectClass>* GetDatatypeInterfaceClasses() override { return nullptr; }
    IObjectClassCollection<IDatatypeConverterClass>* GetDatatypeConverterClasses() override { return nullptr; }
    IObjectClassCollection<IDeviceClass>* GetDeviceClasses() override { return nullptr; }
    IObjectClassCollection<ISignedObjectClass>* GetClockClasses() override { return nullptr; }
    IObjectClassCollection<IObjectClass>* GetAuthorClasses() override { return nullptr; }
    IObjectClassCollection<IObjectClass>* GetCompanyClasses() override { return nullptr; }
    IObjectClassCollection<IObjectClass>* GetLicenceClasses() override { return nullptr; }
    IObjectClassCollection<ICategoryClass>* GetCategoryClasses() override { return nullptr; }
    IObjectClassCollection<IPatchStorageClass>* GetPatchStorageClasses() override { return nullptr; }
    ILibrary* GetLibrary() override { return nullptr; }
    void DestroyObject(IObject* object) override
    {
        if (object)
            object->DeleteInstance();
    }
    IBlock* CreateBlock(IBlockClass*) override { return nullptr; }
    IBlock* CreateSubpatch(ISignedObjectClass*) override { return nullptr; }
    IDatatype* CreateDatatype(IDatatypeClass*) override { return nullptr; }
    bool DatatypeHasInitInfo(IDatatypeClass*) override { return false; }
    IDatatypeInitInfo* CreateDatatypeInitInfo(IDatatypeClass*) override { return nullptr; }
    IDatatypeDomain* CreateDatatypeDomain(IDatatypeDomainClass*) override { return nullptr; }
    IDatatypeLayout* CreateDatatypeLayout(IDatatypeLayoutClass*) override { return nullptr; }
    IDatatypeConverter* CreateDatatypeConverter(IDatatypeConverterClass*) override { return nullptr; }
    IDevice* CreateDevice(IDeviceClass*, const char*) override { return nullptr; }
    IDeviceEnumerator* CreateDeviceEnumerator(IDeviceClass*) override { return nullptr; }
    IClock* CreateClock(ISignedObjectClass*) override { return nullptr; }
    IPatchStorage* CreatePatchStorage(IPatchStorageClass*) override { return nullptr; }
    bool IsGenericDatatype(IDatatypeClass*) override { return false; }

private:
    std::string m_id;
};

// A datatype class of a fake catalog.
template <class C>
class FakeObjectClass : public C {
public:
    FakeObjectClass(std::string id, ICatalog* catalog) : m_id(std::move(id)), m_catalog(catalog) {}
    // Tests own fakes by their own type (a shared pointer, a member), also derived ones.
    virtual ~FakeObjectClass() = default;

    void Destroy() override {}
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    const char* GetID() const override { return m_id.c_str(); }
    const char* GetName() const override { return m_id.c_str(); }
    const char* GetDescription() const override { return ""; }
    HBITMAP GetBitmap() const override { return nullptr; }
    ICatalog* GetCatalog() const override { return m_catalog; }
    const char* GetDetails() const override { return ""; }
    const char* GetNotes() const override { return ""; }
    IObjectClassCollection<IObjectClass>* GetAuthors() override { return nullptr; }
    IObjectClass* GetCompany() override { return nullptr; }
    IObjectClass* GetLicence() override { return nullptr; }
    ICollection<ICategoryItemReference>* GetCategories() override { return nullptr; }
    IObjectClassReferenceCollection* GetInterfaces() override { return nullptr; }
    const IObjectClassReferenceCollection* GetInterfaces() const override { return nullptr; }

private:
    std::string m_id;
    ICatalog* m_catalog;
};

// A composite class (list, labelled set) has no member classes here.
class FakeCompositeDatatypeClass final : public FakeObjectClass<ICompositeDatatypeClass> {
public:
    using FakeObjectClass::FakeObjectClass;
    ILabelledCollection<IDatatypeClass>* GetDatatypeClasses() override { return nullptr; }
    const ILabelledCollection<IDatatypeClass>* GetDatatypeClasses() const override { return nullptr; }
};

using FakeDatatypeClass = FakeObjectClass<IDatatypeClass>;

class FakeDatatypeServices final
    : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<NoProperties<IKernelServices>>>> {
public:
    FakeDatatypeServices() { SetModuleStringTable(&datatype_messages::Lookup); }

    // Registers class `classID` of catalog `catalogID`, made as a T, with a class
    // object of kind C.
    template <class T, class C = FakeDatatypeClass>
    void Register(const std::string& catalogID, const std::string& classID)
    {
        auto& entry = m_classes[{catalogID, classID}];
        auto objectClass = std::make_shared<C>(classID, CatalogOf(catalogID));
        entry.objectClass = objectClass.get();
        entry.owner = std::move(objectClass);
        entry.create = [](const OBJECT_CREATIONCTX* context) -> IDatatype* { return new T(context); };
    }
    // The init info of a registered class, made as a T.
    template <class T>
    void RegisterInitInfo(const std::string& catalogID, const std::string& classID)
    {
        IObjectClass* objectClass = m_classes.at({catalogID, classID}).objectClass;
        m_initInfos[{catalogID, classID}] = [this, objectClass]() -> IDatatypeInitInfo* {
            const OBJECT_CREATIONCTX context = Context(objectClass);
            return new T(&context);
        };
    }

    // A new T of no registered class (domains, layouts), with count 0.
    template <class T>
    T* MakeObject()
    {
        const OBJECT_CREATIONCTX context = Context(nullptr);
        return new T(&context);
    }

    INST_ID NewInstanceID() override { return m_next.fetch_add(1); }
    void DestroyObject(IObject* object) override
    {
        if (object)
            object->DeleteInstance();
    }
    IDatatype* CreateDatatype(const char* catalogID, const char* classID) override
    {
        const auto found = Find(m_classes, catalogID, classID);
        if (found == m_classes.end())
            return nullptr;
        const OBJECT_CREATIONCTX context = Context(found->second.objectClass);
        return found->second.create(&context);
    }
    IDatatypeInitInfo* CreateDatatypeInitInfo(const char* catalogID, const char* classID) override
    {
        const auto found = Find(m_initInfos, catalogID, classID);
        return found == m_initInfos.end() ? nullptr : found->second();
    }
    IDatatypeDomain* CreateDatatypeDomain(const char*, const char*) override { return nullptr; }
    IBlock* CreateBlock(const char*, const char*) override { return nullptr; }
    IBlockSignature* CreateBlockSignature(IBlock*) override { return nullptr; }
    IBlockLayout* CreateBlockLayout(IBlock*) override { return nullptr; }

private:
    OBJECT_CREATIONCTX Context(IObjectClass* objectClass)
    {
        OBJECT_CREATIONCTX context;
        context.instanceID = NewInstanceID();
        context.objectClass = objectClass;
        context.kernelServices = this;
        return context;
    }

    // Classes are found by (catalog id, class id); an empty catalog id is served
    // by the first class of that id.
    template <class Map>
    static typename Map::iterator Find(Map& map, const char* catalogID, const char* classID)
    {
        const std::string catalog = catalogID ? catalogID : "";
        const std::string id = classID ? classID : "";
        if (!catalog.empty())
            return map.find({catalog, id});
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it->first.second == id)
                return it;
        return map.end();
    }

    ICatalog* CatalogOf(const std::string& catalogID)
    {
        auto& catalog = m_catalogs[catalogID];
        if (!catalog)
            catalog = std::make_unique<FakeCatalog>(catalogID);
        return catalog.get();
    }

    struct ClassEntry {
        std::shared_ptr<void> owner;  // deletes the class object as what it is
        IDatatypeClass* objectClass = nullptr;
        std::function<IDatatype*(const OBJECT_CREATIONCTX*)> create;
    };
    using Key = std::pair<std::string, std::string>;
    std::map<Key, ClassEntry> m_classes;
    std::map<Key, std::function<IDatatypeInitInfo*()>> m_initInfos;
    std::map<std::string, std::unique_ptr<FakeCatalog>> m_catalogs;
    std::atomic<INST_ID> m_next{1};
};

}  // namespace Qev::testing
