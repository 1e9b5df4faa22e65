// A catalog module of the older kind: its factory makes two catalogs,
// "legacy_a" and "legacy_b", each with one block class whose instances the
// catalog makes itself.
#include <cstring>

#include "kernel/catalogs/catalog_impl.h"
#include "kernel/objects/class_kinds_impl.h"
#include "kernel/objects/module.h"
#include "kernel/objects/test_fixtures/fixture_objects.h"
#include "qev/CatalogModuleExports.h"

namespace {

constexpr const char* kCatalogs[] = {"legacy_a", "legacy_b"};

class LegacyCatalog : public Qev::CCatalogImpl {
public:
    LegacyCatalog(Qev::IKernelServices* services, const char* id) : CCatalogImpl(services, id, id, "Older catalog")
    {
        Qev::counted_ref<Qev::CBlockClassImpl> block(new Qev::CBlockClassImpl(this, "pulse", "Pulse", ""));
        AddBlockClass(block.get(), "Legacy");
    }
    bool IsKernelCatalog() const override { return false; }
    bool DatatypeHasInitInfo(Qev::IDatatypeClass*) override { return false; }

protected:
    Qev::IBlock* InstantiateBlock(Qev::IKernelServices* services, Qev::IBlockClass* blockClass) override
    {
        Qev::OBJECT_CREATIONCTX context;
        Qev::MakeCreationContext(&context, services, blockClass);
        return new fixture::CountedBlock(&context);
    }
};

class Factory : public Qev::ICatalogFactory {
public:
    void Destroy() override {}
    std::int32_t GetCatalogCount() override { return 2; }
    const char* GetCatalogID(std::int32_t index) override { return kCatalogs[index]; }
    std::int32_t GetCatalogIndex(const char* id) override
    {
        for (std::int32_t i = 0; i < 2; ++i)
            if (std::strcmp(kCatalogs[i], id) == 0)
                return i;
        return -1;
    }
    Qev::ICatalog* CreateCatalog(std::int32_t index, Qev::IKernelServices* services) override
    {
        if (index < 0 || index >= 2)
            throw Qev::CLogicExceptionImpl("No catalog of index %d.\n", index);
        return new LegacyCatalog(services, kCatalogs[index]);
    }
};

Factory g_factory;

}  // namespace

QEV_EXTERN_C const char* QevUserDll_GetSDKVersion() { return "5.1.0"; }
QEV_EXTERN_C const char* QevUserDll_GetDllIdentifier() { return "legacy_{0C4B6E21-93A7-4F5D-B218-7E6A1D3C9B40}"; }
QEV_EXTERN_C bool QevUserDll_IsDebugBuild() { return false; }
QEV_EXTERN_C Qev::ICatalogFactory* QevUserDll_GetCatalogFactory() { return &g_factory; }
QEV_EXTERN_C std::int32_t QevModule_GetObjectCount() { return Qev::GetModuleObjectCount(); }
