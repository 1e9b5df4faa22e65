#pragma once
// The kernel's own catalog "kernel": the blocks, datatypes, domains, layouts,
// interfaces, converters and the clock that every patch can use without a
// catalog module. Its class objects are made directly, with the texts of the
// kernel's (English) string table; instances come from the kernel's object
// tables, in which a class appears once its implementation is built (a class
// without an allocator yet answers null, which the creators report).
#include <map>
#include <string>

#include "kernel/catalogs/catalog_impl.h"
#include "kernel/objects/kernel_factories.h"

namespace Qev {

class CKernelCatalogImpl : public CCatalogImpl {
public:
    // The kernel is handed to every block allocator; the abort time-out to the
    // device allocators.
    CKernelCatalogImpl(IKernelServices* services, IKernel* kernel, TIME abortTimeout);
    ~CKernelCatalogImpl() override;

    bool IsKernelCatalog() const override { return true; }
    // The kernel catalog cannot be disabled: false throws, true does nothing.
    void SetEnabled(bool enabled) override;
    bool DatatypeHasInitInfo(IDatatypeClass* datatypeClass) override;

protected:
    IBlock* InstantiateBlock(IKernelServices* services, IBlockClass* blockClass) override;
    IBlock* InstantiateSubpatch(IKernelServices*, ISignedObjectClass*) override { return nullptr; }
    IDatatype* InstantiateDatatype(IKernelServices* services, IDatatypeClass* datatypeClass) override;
    IDatatypeInitInfo* InstantiateDatatypeInitInfo(IKernelServices* services, IDatatypeClass* datatypeClass) override;
    IDatatypeDomain* InstantiateDatatypeDomain(IKernelServices* services, IDatatypeDomainClass* domainClass) override;
    IDatatypeLayout* InstantiateDatatypeLayout(IKernelServices* services, IDatatypeLayoutClass* layoutClass) override;
    IDatatypeConverter* InstantiateDatatypeConverter(IKernelServices* services,
                                                     IDatatypeConverterClass* converterClass) override;
    IDevice* InstantiateDevice(IKernelServices*, IDeviceClass*) override { return nullptr; }
    IDeviceEnumerator* InstantiateDeviceEnumerator(IKernelServices*, IDeviceClass*) override { return nullptr; }
    IClock* InstantiateClock(IKernelServices* services, ISignedObjectClass* clockClass) override;

private:
    enum class AuthorGroup { A, B, C };
    struct DatatypeFactories {
        DatatypeAllocator create = nullptr;
        InitInfoAllocator createInitInfo = nullptr;
    };

    template <class C>
    void GiveAuthors(C* objectClass, AuthorGroup group);
    void RegisterClasses();

    std::map<std::string, DatatypeFactories> m_datatypes;
    std::map<std::string, DomainAllocator> m_domains;
    std::map<std::string, LayoutAllocator> m_layouts;
    std::map<std::string, ConverterAllocator> m_converters;
    std::map<std::string, BlockAllocator> m_blocks;
    std::map<std::string, ClockAllocator> m_clocks;
    IKernel* m_kernel;
    IObjectClass* m_authors[6] = {};
    IObjectClass* m_companies[2] = {};
    IObjectClass* m_licences[2] = {};
};

}  // namespace Qev
