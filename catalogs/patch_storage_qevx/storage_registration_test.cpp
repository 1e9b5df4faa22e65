// The built module as the kernel's loader sees it: its exports, its signatures
// in English and Italian, and a storage made through its signature.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/patch_storage_qevx/testing/storage_fixture.h"
#include "qev/CatalogModuleExports.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"

namespace Qev::qevx::testing {
namespace storage_registration_test {

class ModuleTest : public ::testing::Test {
protected:
    ModuleTest() { Open(); }
    ~ModuleTest() override { Close(); }
    // A module registers its classes in the first language asked for: each
    // language needs a fresh load.
    void Open() { m_module = ::dlopen(QEVX_MODULE_PATH, RTLD_NOW | RTLD_LOCAL); }
    void Close()
    {
        if (m_module)
            ::dlclose(m_module);
        m_module = nullptr;
    }
    template <class F>
    F Export(const char* name) const
    {
        return reinterpret_cast<F>(::dlsym(m_module, name));
    }

    void* m_module;
};

TEST_F(ModuleTest, TheModuleAnswersTheLoader)
{
    ASSERT_NE(m_module, nullptr) << ::dlerror();
    EXPECT_STREQ(Export<QevUserDll_GetSDKVersion_t>("QevUserDll_GetSDKVersion")(), "5.2.0");
    EXPECT_STREQ(Export<QevUserDll_GetDllIdentifier_t>("QevUserDll_GetDllIdentifier")(),
                 "PatchStorageQevx_CFA12701-98E7-46b4-8858-CADFD079B769");
    EXPECT_FALSE(Export<QevUserDll_IsDebugBuild_t>("QevUserDll_IsDebugBuild")());

    struct Case {
        std::int32_t language;
        const char* name;
        const char* description;
    };
    const Case cases[] = {
        {1033, "Xml-based default patch format", "This is the most used Qevra4 patch format"},
        {1040, "Format patch in xml", "Questo e' il formato di patch Qevra4 maggiormente usato"},
        {1031, "Xml-based default patch format", "This is the most used Qevra4 patch format"},  // English fallback
    };
    for (const Case& c : cases) {
        Close();
        Open();
        ASSERT_NE(m_module, nullptr) << ::dlerror();
        IDllSignature* signature = Export<QevUserDll_GetDllSignature_t>("QevUserDll_GetDllSignature")(c.language);
        ASSERT_NE(signature, nullptr) << c.language;
        EXPECT_STREQ(signature->GetCatalogID(), "base");
        IPatchStorageClassInfo* info = signature->GetPatchStorageClassInfos()->GetByID("qevx");
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->GetName(), c.name) << c.language;
        EXPECT_STREQ(info->GetDescription(), c.description) << c.language;
        EXPECT_STREQ(info->GetFileExtensions(), "qevx");
        EXPECT_TRUE(info->IsTextFormat());
        EXPECT_TRUE(info->CanLoad());
        EXPECT_TRUE(info->CanSave());
        // One signature per language the module has texts in.
        EXPECT_EQ(Export<QevUserDll_GetDllLanguageIDCount_t>("QevUserDll_GetDllLanguageIDCount")(), 2);
    }
}

TEST_F(ModuleTest, TheModuleMakesStorages)
{
    ASSERT_NE(m_module, nullptr) << ::dlerror();
    StorageServices services;
    OBJECT_CREATIONCTX context;
    context.instanceID = services.NewInstanceID();
    context.objectClass = &services.storageClass;
    context.kernelServices = &services;
    IDllSignature* signature = Export<QevUserDll_GetDllSignature_t>("QevUserDll_GetDllSignature")(1033);
    counted<IPatchStorage> storage(signature->CreatePatchStorage("qevx", &context));
    ASSERT_TRUE(storage);
    EXPECT_TRUE(storage->CanLoadText("<MainPatch version=\"6\"/>"));
    EXPECT_FALSE(storage->CanLoadText("<Settings/>"));
}

// Storages made from several threads at once by a module just loaded (a served
// kernel loading its own patches while a client connects another): each
// thread gets its storage, the first of them loading the storage's code. Each
// round loads the module afresh.
TEST_F(ModuleTest, ThreadsMakingTheFirstStoragesAtOnceAllGetOne)
{
    constexpr int kRounds = 8;
    constexpr int kThreads = 8;
    StorageServices services;
    for (int round = 0; round < kRounds; ++round) {
        Close();
        Open();
        ASSERT_NE(m_module, nullptr) << ::dlerror();
        const auto signatureOf = Export<QevUserDll_GetDllSignature_t>("QevUserDll_GetDllSignature");
        std::vector<IPatchStorage*> made(kThreads, nullptr);
        std::latch start(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                OBJECT_CREATIONCTX context;
                context.instanceID = static_cast<INST_ID>(round * kThreads + i + 1);
                context.objectClass = &services.storageClass;
                context.kernelServices = &services;
                start.arrive_and_wait();
                if (IDllSignature* signature = signatureOf(1033))
                    made[i] = signature->CreatePatchStorage("qevx", &context);
            });
        for (std::thread& thread : threads)
            thread.join();
        for (int i = 0; i < kThreads; ++i) {
            EXPECT_NE(made[i], nullptr) << "round " << round << ", thread " << i;
            counted<IPatchStorage> storage(made[i]);
        }
        if (::testing::Test::HasFailure())
            return;
    }
}

}  // namespace storage_registration_test
}  // namespace Qev::qevx::testing
