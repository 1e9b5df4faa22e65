// The catalog modules' side of the object model, seen from a host: fixture
// modules are loaded with dlopen, asked for their signatures and made to create
// objects.
#include "kernel/objects/dll_signature_impl.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kernel/objects/module.h"
#include "kernel/objects/registrants.h"
#include "kernel/objects/test_fixtures/fake_kernel_services.h"
#include "kernel/objects/test_fixtures/fixture_module.h"

namespace dll_signature_impl_test {

using Qev::testing::FakeKernelServices;

class Module {
public:
    explicit Module(const std::string& name)
        : m_handle(dlopen((std::string(QEV_FIXTURE_DIR) + "/" + name + ".so").c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        if (!m_handle)
            throw std::runtime_error(dlerror());
    }
    ~Module() { dlclose(m_handle); }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    template <class F>
    F Get(const char* symbol) const
    {
        void* address = dlsym(m_handle, symbol);
        if (!address)
            throw std::runtime_error(std::string("missing ") + symbol);
        return reinterpret_cast<F>(address);
    }

    Qev::IDllSignature* Signature(std::int32_t language) const
    {
        return Get<Qev::QevUserDll_GetDllSignature_t>("QevUserDll_GetDllSignature")(language);
    }
    std::int32_t LanguageCount() const
    {
        return Get<Qev::QevUserDll_GetDllLanguageIDCount_t>("QevUserDll_GetDllLanguageIDCount")();
    }
    std::int32_t LanguageAt(std::int32_t index) const
    {
        return Get<Qev::QevUserDll_GetDllLanguageID_t>("QevUserDll_GetDllLanguageID")(index);
    }
    int Destroyed() const { return Get<fixture_count_t>("fixture_destroyed_count")(); }

private:
    void* m_handle;
};

Qev::OBJECT_CREATIONCTX Context(FakeKernelServices& services, Qev::LANGID language = 1033)
{
    Qev::OBJECT_CREATIONCTX context;
    Qev::MakeCreationContext(&context, &services, nullptr);
    context.language = language;
    return context;
}

TEST(DllSignature, RegistrantModuleInEnglish)
{
    Module module("qev_fixture_registrants_a");
    EXPECT_EQ(module.LanguageCount(), 0);
    Qev::IDllSignature* signature = module.Signature(1033);
    ASSERT_NE(signature, nullptr);
    // One signature for each language the registrants declare.
    EXPECT_EQ(module.LanguageCount(), 2);
    EXPECT_EQ(module.LanguageAt(0), 1033);
    EXPECT_EQ(module.LanguageAt(1), 1040);
    EXPECT_EQ(module.LanguageAt(2), 0);
    EXPECT_EQ(signature->GetLanguageID(), 1033);
    EXPECT_STREQ(signature->GetCatalogID(), "fixture");
    EXPECT_STREQ(signature->GetText1(), "Fixture");
    EXPECT_EQ(signature->GetValue(), 101);

    auto* blocks = signature->GetBlockClassInfos();
    ASSERT_EQ(blocks->GetCount(), 4);
    Qev::ILibraryObjectClassInfo* counter = blocks->GetByID("counter");
    EXPECT_STREQ(counter->GetName(), "Counter");
    EXPECT_STREQ(counter->GetLibrary(), "Test.Counters");
    EXPECT_STREQ(counter->GetLicence(), "dedo_rerover");
    ASSERT_NE(counter->GetAuthors(), nullptr);
    EXPECT_STREQ(counter->GetAuthors()->items[0], "ada");
    ASSERT_NE(counter->GetCategories(), nullptr);
    EXPECT_STREQ(counter->GetCategories()->items[0].third, "alpha");
    EXPECT_EQ(signature->GetAuthorInfos()->GetCount(), 1);
    EXPECT_EQ(signature->GetDatatypeClassInfos()->GetByID("sample")->GetInterfaces()->GetCount(), 1);

    // Catalog properties of the catalog registrant.
    EXPECT_EQ(signature->GetPropertyInt("limits", "max_items"), 12);
    EXPECT_TRUE(signature->GetPropertyBool("limits", "enabled"));
    EXPECT_EQ(signature->GetPropertyTime("limits", "period"), 2500);
    EXPECT_EQ(signature->GetPropertyDouble("limits", "gain"), 0.5);
}

TEST(DllSignature, RegistrantModuleInItalianAndEnglish)
{
    Module module("qev_fixture_registrants_a");
    Qev::IDllSignature* italian = module.Signature(1040);
    EXPECT_EQ(italian->GetLanguageID(), 1040);
    EXPECT_STREQ(italian->GetText1(), "Catalogo di prova");
    EXPECT_STREQ(italian->GetBlockClassInfos()->GetByID("counter")->GetName(), "Contatore");
    EXPECT_STREQ(italian->GetBlockClassInfos()->GetByID("counter")->GetLibrary(), "Test.Contatori");
    // Declared in English only: the info answers with the English texts.
    EXPECT_STREQ(italian->GetBlockClassInfos()->GetByID("not_a_block")->GetName(), "Not a block");
    // A registrant that does not fall back is listed in its own languages
    // alone, and made in any.
    EXPECT_STREQ(italian->GetBlockClassInfos()->GetByID("italian_only")->GetName(), "Solo italiano");
    EXPECT_FALSE(italian->GetBlockClassInfos()->Contains("english_only"));
    FakeKernelServices services;
    const Qev::OBJECT_CREATIONCTX context = Context(services, 1040);
    Qev::IBlock* block = italian->CreateBlock("english_only", &context);
    ASSERT_NE(block, nullptr);
    block->Destroy();
    // Every declared language has its own signature; another language gets the English one.
    Qev::IDllSignature* english = module.Signature(1033);
    EXPECT_NE(english, italian);
    EXPECT_STREQ(english->GetBlockClassInfos()->GetByID("counter")->GetName(), "Counter");
    EXPECT_FALSE(english->GetBlockClassInfos()->Contains("italian_only"));
    EXPECT_STREQ(english->GetBlockClassInfos()->GetByID("english_only")->GetName(), "English only");
    EXPECT_EQ(module.Signature(1031), english);
    EXPECT_EQ(module.Signature(0x10410), italian);
    EXPECT_EQ(module.LanguageCount(), 2);
}

// A module whose English signature a declaration made, asked first in Italian:
// English requests still get every class, with the English texts.
TEST(DllSignature, ADeclaredModuleAskedFirstInItalianAnswersEnglishWithAllItsClasses)
{
    Module module("qev_fixture_declared");
    EXPECT_EQ(module.LanguageCount(), 1);  // the declaration's English signature
    Qev::IDllSignature* italian = module.Signature(1040);
    ASSERT_NE(italian, nullptr);
    EXPECT_EQ(italian->GetLanguageID(), 1040);
    EXPECT_EQ(italian->GetBlockClassInfos()->GetCount(), 4);
    EXPECT_STREQ(italian->GetBlockClassInfos()->GetByID("counter")->GetName(), "Contatore");

    Qev::IDllSignature* english = module.Signature(1033);
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(english->GetLanguageID(), 1033);
    ASSERT_EQ(english->GetBlockClassInfos()->GetCount(), 4);
    EXPECT_STREQ(english->GetBlockClassInfos()->GetByID("counter")->GetName(), "Counter");
    EXPECT_EQ(english->GetDatatypeClassInfos()->GetCount(), 1);
    EXPECT_STREQ(english->GetText1(), "Fixture");
    EXPECT_EQ(english->GetPropertyInt("limits", "max_items"), 12);
    EXPECT_EQ(module.Signature(1033), english);  // listed once
    EXPECT_EQ(english->GetBlockClassInfos()->GetCount(), 4);
    EXPECT_EQ(module.Signature(1031), english);

    FakeKernelServices services;
    const Qev::OBJECT_CREATIONCTX context = Context(services, 1033);
    Qev::IBlock* block = english->CreateBlock("counter", &context);
    ASSERT_NE(block, nullptr);
    block->Destroy();
}

TEST(DllSignature, UndeclaredLanguageFallsBackToEnglish)
{
    Module module("qev_fixture_registrants_a");
    Qev::IDllSignature* signature = module.Signature(1031);
    EXPECT_EQ(signature->GetLanguageID(), 1033);
    EXPECT_EQ(signature->GetBlockClassInfos()->GetCount(), 4);
    EXPECT_EQ(module.LanguageCount(), 2);

    Module explicitModule("qev_fixture_explicit");
    EXPECT_EQ(explicitModule.LanguageCount(), 2);
    Qev::IDllSignature* english = explicitModule.Signature(1031);
    EXPECT_EQ(english->GetLanguageID(), 1033);
    EXPECT_STREQ(english->GetBlockClassInfos()->GetByID("gain")->GetName(), "Gain");
    EXPECT_EQ(explicitModule.LanguageCount(), 2);
    Qev::IDllSignature* italian = explicitModule.Signature(1040);
    EXPECT_STREQ(italian->GetText1(), "Esplicito");
    EXPECT_STREQ(italian->GetBlockClassInfos()->GetByID("gain")->GetName(), "Guadagno");
    EXPECT_STREQ(italian->GetCatalogID(), "explicit");
    // The device enumerator is listed in English only.
    EXPECT_EQ(english->GetDeviceEnumeratorInfos()->GetCount(), 1);
    EXPECT_TRUE(english->GetDeviceEnumeratorInfos()->GetByID("wave_input_device")->GetFlag());
    EXPECT_EQ(italian->GetDeviceEnumeratorInfos()->GetCount(), 0);
}

TEST(DllSignature, ObjectsMadeInAModuleAreEndedByItsCode)
{
    Module module("qev_fixture_registrants_a");
    FakeKernelServices services;
    Qev::IDllSignature* signature = module.Signature(1033);
    const Qev::OBJECT_CREATIONCTX first = Context(services);
    const Qev::OBJECT_CREATIONCTX second = Context(services);
    EXPECT_EQ(first.instanceID, 1u);
    EXPECT_EQ(second.instanceID, 2u);

    Qev::IBlock* block = signature->CreateBlock("counter", &first);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetInstanceID(), 1u);
    EXPECT_EQ(block->AddRef(), 1);
    EXPECT_EQ(module.Destroyed(), 0);
    EXPECT_EQ(block->Release(), 0);
    EXPECT_EQ(module.Destroyed(), 1);

    Qev::IBlock* destroyed = signature->CreateBlock("counter", &second);
    destroyed->Destroy();
    EXPECT_EQ(services.destroyed, 1);
    EXPECT_EQ(module.Destroyed(), 2);

    // Casts across the boundary work on the module's objects.
    const Qev::OBJECT_CREATIONCTX third = Context(services);
    Qev::IObject* object = signature->CreateBlock("counter", &third);
    ASSERT_NE(object, nullptr);
    EXPECT_NE(dynamic_cast<Qev::IBlock*>(object), nullptr);
    EXPECT_EQ(dynamic_cast<Qev::ISerialize*>(object), nullptr);
    object->Destroy();
    EXPECT_EQ(module.Destroyed(), 3);
}

TEST(DllSignature, UnknownAndWrongKindsGiveNull)
{
    Module module("qev_fixture_registrants_a");
    FakeKernelServices services;
    Qev::IDllSignature* signature = module.Signature(1033);
    const Qev::OBJECT_CREATIONCTX context = Context(services);
    EXPECT_EQ(signature->CreateBlock("unknown", &context), nullptr);
    EXPECT_EQ(signature->CreateDevice("counter", &context), nullptr);
    EXPECT_EQ(signature->CreateClock("counter", &context), nullptr);
    EXPECT_EQ(signature->CreatePatchStorage("counter", &context), nullptr);
    // The factories make init infos: they are ended and nothing is handed out.
    EXPECT_EQ(signature->CreateBlock("not_a_block", &context), nullptr);
    EXPECT_EQ(signature->CreateDatatype("sample", &context), nullptr);
    EXPECT_EQ(module.Destroyed(), 2);
    // A registrant without a factory reports its default factory's error.
    try {
        signature->CreateBlock("no_factory", &context);
        ADD_FAILURE();
    } catch (const Qev::ILogicException& e) {
        EXPECT_STREQ(e.GetDescription(), "Using object_class_registrant<ThisClass>::null_factory");
    }
    EXPECT_TRUE(signature->DatatypeHasInitInfo("sample"));
    EXPECT_FALSE(signature->DatatypeHasInitInfo("unknown"));
    Qev::IDatatypeInitInfo* info = signature->CreateDatatypeInitInfo("sample", &context);
    ASSERT_NE(info, nullptr);
    info->Destroy();
}

TEST(DllSignature, ExplicitDatatypesWithoutInitInfo)
{
    Module module("qev_fixture_explicit");
    FakeKernelServices services;
    Qev::IDllSignature* signature = module.Signature(1033);
    const Qev::OBJECT_CREATIONCTX context = Context(services);
    EXPECT_FALSE(signature->DatatypeHasInitInfo("plain"));
    EXPECT_EQ(signature->CreateDatatypeInitInfo("plain", &context), nullptr);
    Qev::IDatatypeClassInfo* plain = signature->GetDatatypeClassInfos()->GetByID("plain");
    EXPECT_EQ(plain->GetInterfaces()->GetCount(), 1);
    EXPECT_EQ(plain->GetAuthors(), nullptr);
    EXPECT_EQ(plain->GetCategories(), nullptr);
    Qev::IBlock* block = signature->CreateBlock("gain", &context);
    ASSERT_NE(block, nullptr);
    block->Destroy();
    EXPECT_EQ(module.Destroyed(), 1);

    signature->ClearClassInfos();
    Qev::ILibraryObjectClassInfo* gain = signature->GetBlockClassInfos()->GetByID("gain");
    EXPECT_STREQ(gain->GetName(), "");
    EXPECT_EQ(gain->GetBitmap(), 5);
    EXPECT_EQ(plain->GetInterfaces()->GetCount(), 0);
}

TEST(DllSignature, ModuleExceptionsAreCaughtByInterfaceInTheHost)
{
    Module module("qev_fixture_registrants_a");
    auto raise = module.Get<fixture_throw_t>("fixture_throw");
    try {
        raise(FIXTURE_LOGIC);
        ADD_FAILURE();
    } catch (const Qev::ILogicException& e) {
        EXPECT_STREQ(e.GetDescription(), "Thrown in module fixture_a.\n");
    }
    try {
        raise(FIXTURE_COLLECTION);
        ADD_FAILURE();
    } catch (const Qev::ILogicException& e) {
        EXPECT_NE(dynamic_cast<const Qev::ICollectionException*>(&e), nullptr);
        EXPECT_EQ(dynamic_cast<const Qev::ICastException*>(&e), nullptr);
    }
    EXPECT_THROW(raise(FIXTURE_CAST), Qev::ICastException);
    EXPECT_THROW(raise(FIXTURE_STD), Qev::IException);
}

TEST(DllSignature, ModulesWithTheSameCodeKeepTheirOwnRegistrants)
{
    Module a("qev_fixture_registrants_a");
    Module b("qev_fixture_registrants_b");
    EXPECT_EQ(a.Get<fixture_count_t>("fixture_block_registrant_count")(), 5);
    EXPECT_EQ(b.Get<fixture_count_t>("fixture_block_registrant_count")(), 5);
    EXPECT_NE(a.Get<fixture_pointer_t>("fixture_block_registrant_list")(),
              b.Get<fixture_pointer_t>("fixture_block_registrant_list")());
    Qev::IDllSignature* first = a.Signature(1040);
    Qev::IDllSignature* second = b.Signature(1033);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetLanguageID(), 1040);
    EXPECT_EQ(second->GetLanguageID(), 1033);
    // Each lists the three blocks that fall back and its own language's one.
    EXPECT_EQ(first->GetBlockClassInfos()->GetCount(), 4);
    EXPECT_EQ(second->GetBlockClassInfos()->GetCount(), 4);
}

TEST(DllSignature, ModuleStringTableFollowsTheModuleLanguage)
{
    Module module("qev_fixture_registrants_a");
    auto load = module.Get<fixture_text_t>("fixture_load_string");
    auto setLanguage = module.Get<fixture_set_language_t>("fixture_set_language");
    bool installed = true;
    try {
        std::locale english("en_US.UTF-8");
        std::locale italian("it_IT.UTF-8");
    } catch (const std::runtime_error&) {
        installed = false;
    }
    EXPECT_STREQ(load(FIXTURE_STRING_GREETING), installed ? "Hello" : "Hi");
    setLanguage(1040);
    EXPECT_STREQ(load(FIXTURE_STRING_GREETING), installed ? "Ciao" : "Hi");
    EXPECT_STREQ(load(FIXTURE_STRING_NEUTRAL_ONLY), "Neutral only");
    EXPECT_STREQ(load(99), "");
}

}  // namespace dll_signature_impl_test

namespace dll_signature_impl_test {

// Registration runs once: an error passes out, and what was stored before it stays.
TEST(DllSignature, RegistrationErrorsPassOutOnce)
{
    const Qev::catalog_class_registrant catalog = Qev::catalog_class_registrant("broken")
        .add_language(1033).name("Broken").registrant()
        .property_set("set").add("ok", 2, std::int64_t{5}).add("bad", 9, 1.0).this_class_ref();
    try {
        Qev::GetDllSignatureWithFallback(1033);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unknown property_type (object_class_properties<catalog_class_registrant>)");
    }
    Qev::CDllSignatureImpl* signature = Qev::GetDllSignatureWithFallback(1033);
    ASSERT_NE(signature, nullptr);
    EXPECT_STREQ(signature->GetText1(), "Broken");
    EXPECT_EQ(signature->GetPropertyInt64("set", "ok"), 5);
    EXPECT_FALSE(signature->HasProperty("set", "bad"));
    Qev::DestroyDllSignatures(nullptr);
    EXPECT_EQ(Qev::GetDllSignatureWithFallback(1033), nullptr);
    EXPECT_EQ(Qev::GetDllSignatureCount(), 0);
}

// The host's own signature list: a catalog declaration fills the signature of its
// language and ends every listed signature when it ends.
TEST(DllSignature, CatalogDeclarationEndsTheListedSignatures)
{
    auto* declaration = new Qev::CDllSignatureImpl("host", "Host", "Host catalog", 3, 1033);
    ASSERT_EQ(Qev::GetDllSignatureCount(), 1);
    Qev::CDllSignatureImpl* english = Qev::FindDllSignature(1033);
    ASSERT_NE(english, nullptr);
    EXPECT_NE(english, declaration);
    EXPECT_EQ(Qev::FindDllSignature(0x10409), english);
    EXPECT_EQ(Qev::FindDllSignature(1040), nullptr);
    EXPECT_STREQ(english->GetText1(), "Host");
    EXPECT_STREQ(english->GetText2(), "Host catalog");
    EXPECT_EQ(english->GetValue(), 3);
    EXPECT_STREQ(declaration->GetCatalogID(), "host");
    EXPECT_EQ(declaration->GetBlockClassInfos(), nullptr);
    EXPECT_NO_THROW(declaration->ClearClassInfos());
    EXPECT_EQ(Qev::GetDllSignatureForLanguage(1040)->GetLanguageID(), 1040);
    EXPECT_EQ(Qev::GetDllSignatureLanguageID(1), 1040);
    EXPECT_EQ(Qev::GetDllSignatureLanguageID(2), 0);
    EXPECT_EQ(Qev::GetDllSignatureLanguageID(-1), 0);
    declaration->Destroy();
    EXPECT_EQ(Qev::GetDllSignatureCount(), 0);
    EXPECT_EQ(Qev::FindDllSignature(1033), nullptr);
}

struct unload_report {
    int calls = 0;
    bool terminated = false;
    bool registrantListsGone = false;
};
unload_report g_unloadReport;

void RecordUnload(bool terminated, bool registrantListsGone)
{
    ++g_unloadReport.calls;
    g_unloadReport.terminated = terminated;
    g_unloadReport.registrantListsGone = registrantListsGone;
}

TEST(DllSignature, ModuleTerminatesBeforeItsStaticObjectsAreDestroyed)
{
    {
        Module module("qev_fixture_registrants_a");
        ASSERT_GT(module.Get<fixture_count_t>("fixture_block_registrant_count")(), 0);
        module.Get<fixture_set_unload_probe_t>("fixture_set_unload_probe")(&RecordUnload);
    }
    EXPECT_EQ(g_unloadReport.calls, 1);
    EXPECT_TRUE(g_unloadReport.terminated);
    EXPECT_TRUE(g_unloadReport.registrantListsGone);
}

}  // namespace dll_signature_impl_test
