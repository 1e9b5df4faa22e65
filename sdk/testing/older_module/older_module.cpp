// A catalog module of the older kind for the tests of the older catalog
// interface: two catalogs, "alpha" and "beta", built by the module itself.
//
// "alpha" has the catalog bitmap 111, a company, an author and a licence, a
// datatype class, a converter class of any datatype to any datatype, a block
// class "pulse" filed under "A.B;C" whose company is looked up by id, and a
// block class "absent" whose instances the catalog never makes. "beta" has the
// block class "echo". Built with OLDER_MODULE_EMPTY the module registers no
// catalog at all.
//
// What the tests switch and read through the module's own exports:
//   older_module_set_refused(bool)   the module acts as one whose start-up
//                                    found its record taken
//   older_module_attach_again()      what a second attach answers
//   older_module_blocks_alive()      the module's blocks not yet destroyed
//   older_module_destructions()      the classes destroyed, in order, by id
#include <atomic>
#include <mutex>
#include <string>

#include "common/base/export.h"
#include "sdk/catalog_block.h"
#include "sdk/catalog_module.h"
#include "sdk/older_catalog.h"

namespace older_module {

namespace {

std::atomic<int> g_blocksAlive{0};
std::mutex g_destructionsLock;
std::string g_destructions;

void RecordDestruction(const char* id)
{
    const std::lock_guard guard(g_destructionsLock);
    g_destructions += id;
    g_destructions += ' ';
}

// Class objects that tell when they go.
template <class Base>
class Recorded : public Base {
public:
    using Base::Base;
    ~Recorded() override { RecordDestruction(this->GetID()); }
};

// A block with one integer output, counted while it lives.
class CPulseBlock final : public Qev::CCatalogBlock {
public:
    explicit CPulseBlock(const Qev::OBJECT_CREATIONCTX* context) : CCatalogBlock(context) { ++g_blocksAlive; }
    ~CPulseBlock() override { --g_blocksAlive; }

protected:
    void InitSignature() override
    {
        RegisterKernelOutput(Qev::pin_info("output").name("Output").description("The pulse count."), "int");
    }
};

class CTestCatalog final : public Qev::COlderCatalogImpl {
public:
    CTestCatalog(Qev::IKernelServices* services, const std::string& id)
        : COlderCatalogImpl(services, id, "Catalog " + id, "An older catalog of the tests")
    {
        if (id == "alpha")
            BuildAlpha();
        else
            AddBlock("echo", "Echo", "Beta");
    }

protected:
    Qev::IBlock* InstantiateBlock(Qev::IKernelServices* services, Qev::IBlockClass* blockClass) override
    {
        if (std::string(blockClass->GetID()) == "absent")
            return nullptr;
        return Qev::MakeCatalogObject<CPulseBlock>(services, blockClass);
    }

private:
    void BuildAlpha()
    {
        SetBitmap(111u);
        const Qev::counted_ref<Qev::CPlainObjectClassImpl> company(
            new Recorded<Qev::CPlainObjectClassImpl>(this, "tests", "Tests", "The company of the tests"));
        AddCompanyClass(company.get());
        const Qev::counted_ref<Qev::CPlainObjectClassImpl> author(
            new Recorded<Qev::CPlainObjectClassImpl>(this, "tester", "Tester", ""));
        AddAuthorClass(author.get());
        const Qev::counted_ref<Qev::CPlainObjectClassImpl> licence(
            new Recorded<Qev::CPlainObjectClassImpl>(this, "free", "Free", ""));
        AddLicenceClass(licence.get());
        const Qev::counted_ref<Qev::CDatatypeClassImpl> datatype(
            new Recorded<Qev::CDatatypeClassImpl>(this, "sample", "Sample", ""));
        datatype->SetCompany(GetCompanyClasses()->GetByID("tests"));
        AddDatatypeClass(datatype.get());
        const Qev::counted_ref<Qev::COlderDatatypeConverterClassImpl> converter(
            new Qev::COlderDatatypeConverterClassImpl(this, "any_to_any", "Any", "", "", "", "", "", 1));
        AddDatatypeConverterClass(converter.get());
        AddBlock("pulse", "Pulse", "A.B;C")->SetCompany(GetCompanyClasses()->GetByID("tests"));
        AddBlock("absent", "Absent", "");
    }

    Qev::CBlockClassImpl* AddBlock(const char* id, const char* name, const char* libraries)
    {
        const Qev::counted_ref<Qev::CBlockClassImpl> block(new Recorded<Qev::CBlockClassImpl>(this, id, name, ""));
        AddBlockClass(block.get(), libraries);
        return block.get();
    }
};

#ifndef OLDER_MODULE_EMPTY
Qev::ICatalog* CreateTestCatalog(Qev::IKernelServices* services, const std::string& id)
{
    return new CTestCatalog(services, id);
}

Qev::catalog_factory_registrant g_alpha("alpha", &CreateTestCatalog);
Qev::catalog_factory_registrant g_beta("beta", &CreateTestCatalog);
#endif

}  // namespace

}  // namespace older_module

QEV_EXTERN_C void older_module_set_refused(bool refused) { Qev::sdk_detail::SetModuleRefused(refused); }

QEV_EXTERN_C bool older_module_attach_again()
{
    return Qev::InitModule(Qev::GetThisModuleHandle(), QEV_CATALOG_MODULE_IDENTIFIER);
}

QEV_EXTERN_C int older_module_blocks_alive() { return older_module::g_blocksAlive; }

QEV_EXTERN_C const char* older_module_destructions()
{
    const std::lock_guard guard(older_module::g_destructionsLock);
    static std::string copy;
    copy = older_module::g_destructions;
    return copy.c_str();
}
