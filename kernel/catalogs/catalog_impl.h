#pragma once
// The catalog base shared by the kernel's own catalog and the catalogs of
// catalog modules: texts and bitmap, fourteen class collections, the library
// tree, the enabled flag, the property sets and the guarded creators. The
// derived catalogs decide how an instance is made (the Instantiate hooks) and
// fill the collections while they are built.
#include <string>

#include "kernel/core/counted_ref.h"
#include "kernel/objects/collection_impl.h"
#include "kernel/objects/library_impl.h"
#include "kernel/objects/object_class_impl.h"
#include "kernel/objects/property_container_impl.h"
#include "qev/ICatalog.h"
#include "qev/IKernelServices.h"

namespace Qev {

// Files a block or subpatch class under one dotted library path, starting at
// `library`: "Math.Scalar.Generator" descends Math, Scalar and Generator
// (creating what is missing) and files the class in Generator. An empty segment
// ends the descent where it stands.
void FileBlockClass(CLibraryImpl* library, const std::string& path, IBlockClass* blockClass);
void FileSubpatchClass(CLibraryImpl* library, const std::string& path, ISignedObjectClass* subpatchClass);

class CCatalogImpl : public CObjectClassImpl<CPropertyContainerImpl<ICatalog>> {
public:
    template <class T>
    using ClassCollection = CObjectClassCollectionImpl<IObjectClassCollection<T>>;

    // The kernel services are not owned; every Instantiate hook receives them.
    CCatalogImpl(IKernelServices* services, const std::string& id, const std::string& name,
                 const std::string& description);
    ~CCatalogImpl() override;

    bool IsKernelCatalog() const override = 0;
    void SetEnabled(bool enabled) override { m_enabled = enabled; }
    bool IsEnabled() const override { return m_enabled; }

    IObjectClassCollection<IBlockClass>* GetBlockClasses() override { return m_blocks.get(); }
    IObjectClassCollection<ISignedObjectClass>* GetSubpatchClasses() override { return m_subpatches.get(); }
    IObjectClassCollection<IDatatypeClass>* GetDatatypeClasses() override { return m_datatypes.get(); }
    IObjectClassCollection<IDatatypeDomainClass>* GetDatatypeDomainClasses() override { return m_domains.get(); }
    IObjectClassCollection<IDatatypeLayoutClass>* GetDatatypeLayoutClasses() override { return m_layouts.get(); }
    IObjectClassCollection<ISignedObjectClass>* GetDatatypeInterfaceClasses() override { return m_interfaces.get(); }
    IObjectClassCollection<IDatatypeConverterClass>* GetDatatypeConverterClasses() override
    {
        return m_converters.get();
    }
    IObjectClassCollection<IDeviceClass>* GetDeviceClasses() override { return m_devices.get(); }
    IObjectClassCollection<ISignedObjectClass>* GetClockClasses() override { return m_clocks.get(); }
    IObjectClassCollection<IObjectClass>* GetAuthorClasses() override { return m_authors.get(); }
    IObjectClassCollection<IObjectClass>* GetCompanyClasses() override { return m_companies.get(); }
    IObjectClassCollection<IObjectClass>* GetLicenceClasses() override { return m_licences.get(); }
    IObjectClassCollection<ICategoryClass>* GetCategoryClasses() override { return m_categories.get(); }
    IObjectClassCollection<IPatchStorageClass>* GetPatchStorageClasses() override { return m_storages.get(); }
    ILibrary* GetLibrary() override { return m_root.get(); }

    void DestroyObject(IObject* object) override;

    IBlock* CreateBlock(IBlockClass* blockClass) override;
    IBlock* CreateSubpatch(ISignedObjectClass* subpatchClass) override;
    IDatatype* CreateDatatype(IDatatypeClass* datatypeClass) override;
    bool DatatypeHasInitInfo(IDatatypeClass* datatypeClass) override = 0;
    IDatatypeInitInfo* CreateDatatypeInitInfo(IDatatypeClass* datatypeClass) override;
    IDatatypeDomain* CreateDatatypeDomain(IDatatypeDomainClass* domainClass) override;
    IDatatypeLayout* CreateDatatypeLayout(IDatatypeLayoutClass* layoutClass) override;
    IDatatypeConverter* CreateDatatypeConverter(IDatatypeConverterClass* converterClass) override;
    IDevice* CreateDevice(IDeviceClass* deviceClass, const char* deviceID) override;
    IDeviceEnumerator* CreateDeviceEnumerator(IDeviceClass* deviceClass) override;
    IClock* CreateClock(ISignedObjectClass* clockClass) override;
    IPatchStorage* CreatePatchStorage(IPatchStorageClass* storageClass) override;
    bool IsGenericDatatype(IDatatypeClass*) override { return false; }

    // Appending takes a reference and tests nothing. Block and subpatch classes
    // are then filed under every path of the ";"-separated libraries text.
    void AddBlockClass(IBlockClass* blockClass, const char* libraries);
    void AddSubpatchClass(ISignedObjectClass* subpatchClass, const char* libraries);
    void AddDatatypeClass(IDatatypeClass* c) { m_datatypes->Add(c); }
    void AddDatatypeDomainClass(IDatatypeDomainClass* c) { m_domains->Add(c); }
    void AddDatatypeLayoutClass(IDatatypeLayoutClass* c) { m_layouts->Add(c); }
    void AddDatatypeInterfaceClass(ISignedObjectClass* c) { m_interfaces->Add(c); }
    void AddDatatypeConverterClass(IDatatypeConverterClass* c) { m_converters->Add(c); }
    void AddDeviceClass(IDeviceClass* c) { m_devices->Add(c); }
    void AddClockClass(ISignedObjectClass* c) { m_clocks->Add(c); }
    void AddAuthorClass(IObjectClass* c) { m_authors->Add(c); }
    void AddCompanyClass(IObjectClass* c) { m_companies->Add(c); }
    void AddLicenceClass(IObjectClass* c) { m_licences->Add(c); }
    void AddCategoryClass(ICategoryClass* c) { m_categories->Add(c); }
    void AddPatchStorageClass(IPatchStorageClass* c) { m_storages->Add(c); }

protected:
    // How the derived catalog makes an instance: the new object, or null; a
    // kind the catalog does not make answers null.
    virtual IBlock* InstantiateBlock(IKernelServices*, IBlockClass*) { return nullptr; }
    virtual IBlock* InstantiateSubpatch(IKernelServices*, ISignedObjectClass*) { return nullptr; }
    virtual IDatatype* InstantiateDatatype(IKernelServices*, IDatatypeClass*) { return nullptr; }
    virtual IDatatypeInitInfo* InstantiateDatatypeInitInfo(IKernelServices*, IDatatypeClass*) { return nullptr; }
    virtual IDatatypeDomain* InstantiateDatatypeDomain(IKernelServices*, IDatatypeDomainClass*) { return nullptr; }
    virtual IDatatypeLayout* InstantiateDatatypeLayout(IKernelServices*, IDatatypeLayoutClass*) { return nullptr; }
    virtual IDatatypeConverter* InstantiateDatatypeConverter(IKernelServices*, IDatatypeConverterClass*)
    {
        return nullptr;
    }
    virtual IDevice* InstantiateDevice(IKernelServices*, IDeviceClass*) { return nullptr; }
    virtual IDeviceEnumerator* InstantiateDeviceEnumerator(IKernelServices*, IDeviceClass*) { return nullptr; }
    virtual IClock* InstantiateClock(IKernelServices*, ISignedObjectClass*) { return nullptr; }
    virtual IPatchStorage* InstantiatePatchStorage(IKernelServices*, IPatchStorageClass*) { return nullptr; }

    IKernelServices* KernelServices() const { return m_services; }

private:
    // Checks the enabled flag, runs the hook and turns a null result into the
    // memory exception with the kind's text.
    template <class T, class F>
    T* Guarded(const char* failureText, F&& instantiate);

    counted_ref<CLibraryImpl> m_root;
    bool m_enabled = true;
    IKernelServices* m_services;
    counted_ref<ClassCollection<IBlockClass>> m_blocks;
    counted_ref<ClassCollection<ISignedObjectClass>> m_subpatches;
    counted_ref<ClassCollection<IDatatypeClass>> m_datatypes;
    counted_ref<ClassCollection<IDatatypeDomainClass>> m_domains;
    counted_ref<ClassCollection<IDatatypeLayoutClass>> m_layouts;
    counted_ref<ClassCollection<ISignedObjectClass>> m_interfaces;
    counted_ref<ClassCollection<IDatatypeConverterClass>> m_converters;
    counted_ref<ClassCollection<IDeviceClass>> m_devices;
    counted_ref<ClassCollection<ISignedObjectClass>> m_clocks;
    counted_ref<ClassCollection<IPatchStorageClass>> m_storages;
    counted_ref<ClassCollection<IObjectClass>> m_authors;
    counted_ref<ClassCollection<IObjectClass>> m_companies;
    counted_ref<ClassCollection<IObjectClass>> m_licences;
    counted_ref<ClassCollection<ICategoryClass>> m_categories;
};

}  // namespace Qev
