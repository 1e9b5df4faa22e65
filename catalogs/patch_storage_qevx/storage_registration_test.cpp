// The built module as the kernel's loader sees it: its exports, its signatures
// in English and Italian, and a storage made through its signature.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <string>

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

}  // namespace storage_registration_test
}  // namespace Qev::qevx::testing
