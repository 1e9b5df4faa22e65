#include "kernel/objects/object_impl.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "kernel/objects/module.h"
#include "kernel/objects/test_fixtures/fake_kernel_services.h"

namespace object_impl_test {

using Qev::testing::FakeKernelServices;

int g_deleted = 0;

class Plain : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<tqc::I_ReferenceCountedClass>>> {
public:
    ~Plain() override { ++g_deleted; }
};

class Block : public Qev::CObjectImpl<Qev::IBlock> {
public:
    using CObjectImpl::CObjectImpl;
    ~Block() override { ++g_deleted; }
};

class SomeClass : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<Qev::IObjectClass>>> {
public:
    const char* GetID() const override { return "some"; }
    const char* GetName() const override { return ""; }
    const char* GetDescription() const override { return ""; }
    Qev::HBITMAP GetBitmap() const override { return nullptr; }
    Qev::ICatalog* GetCatalog() const override { return nullptr; }
    const char* GetDetails() const override { return ""; }
    const char* GetNotes() const override { return ""; }
};

class BlockOfDatatypeClass : public Qev::CObjectImpl<Qev::IBlock, Qev::IDatatypeClass> {
public:
    using CObjectImpl::CObjectImpl;
};

TEST(ReferenceCounting, CountsFromZeroAndDeletesAtTheLastRelease)
{
    g_deleted = 0;
    auto* object = new Plain;
    EXPECT_EQ(object->AddRef(), 1);
    for (int i = 0; i < 4; ++i)
        object->AddRef();
    EXPECT_EQ(object->AddRef(), 6);
    EXPECT_EQ(object->Release(), 5);
    EXPECT_EQ(g_deleted, 0);
    while (object->Release() > 0) {
    }
    EXPECT_EQ(g_deleted, 1);
}

TEST(ReferenceCounting, DestroyDeletesWhateverTheCount)
{
    g_deleted = 0;
    auto* object = new Plain;
    object->AddRef();
    object->AddRef();
    object->AddRef();
    object->Destroy();
    EXPECT_EQ(g_deleted, 1);
}

TEST(ReferenceCounting, ConcurrentAddRefAndReleaseBalance)
{
    g_deleted = 0;
    auto* object = new Plain;
    object->AddRef();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([object] {
            for (int i = 0; i < 10000; ++i) {
                object->AddRef();
                object->Release();
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(g_deleted, 0);
    EXPECT_EQ(object->Release(), 0);
    EXPECT_EQ(g_deleted, 1);
}

TEST(ObjectImpl, InitialisesFromTheCreationContext)
{
    FakeKernelServices services;
    SomeClass someClass;
    Qev::OBJECT_CREATIONCTX context{42, 1033, &someClass, &services};
    Block block(&context);
    EXPECT_EQ(block.GetInstanceID(), 42u);
    EXPECT_EQ(block.GetClass(), &someClass);
    EXPECT_EQ(block.GetKernelServices(), &services);
    EXPECT_EQ(block.GetObjectAbortTimeout(), 50000000);
}

TEST(ObjectImpl, RefusesBadCreationContexts)
{
    FakeKernelServices services;
    SomeClass someClass;
    const Qev::OBJECT_CREATIONCTX zeroAndNoServices{0, 1033, nullptr, nullptr};
    const Qev::OBJECT_CREATIONCTX noServices{3, 1033, nullptr, nullptr};
    const Qev::OBJECT_CREATIONCTX wrongClass{3, 1033, &someClass, &services};
    struct Case {
        const Qev::OBJECT_CREATIONCTX* context;
        std::string message;
    } cases[] = {
        {nullptr, "Null pointer to creation context.\n"},
        {&zeroAndNoServices, "Null (zero) object identifier.\n"},
        {&noServices, "Null pointer to kernel services.\n"},
        {&wrongClass, "Invalid type cast.\n"},
    };
    for (const Case& c : cases) {
        try {
            BlockOfDatatypeClass block(c.context);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const Qev::IException& e) {
            EXPECT_EQ(e.GetDescription(), c.message);
        }
    }
}

TEST(ObjectImpl, NullClassIsKept)
{
    FakeKernelServices services;
    const Qev::OBJECT_CREATIONCTX context{3, 1033, nullptr, &services};
    BlockOfDatatypeClass block(&context);
    EXPECT_EQ(block.GetClass(), nullptr);
}

TEST(ObjectImpl, DestroyGoesThroughTheKernelServicesAndReleaseDeletesDirectly)
{
    g_deleted = 0;
    FakeKernelServices services;
    Block* destroyed = new Block(&services, nullptr);
    destroyed->AddRef();
    destroyed->Destroy();
    EXPECT_EQ(services.destroyed, 1);
    EXPECT_EQ(g_deleted, 1);

    Block* released = new Block(&services, nullptr);
    released->AddRef();
    EXPECT_EQ(released->Release(), 0);
    EXPECT_EQ(services.destroyed, 1);
    EXPECT_EQ(g_deleted, 2);
}

TEST(ObjectImpl, KernelMadeObjectsTakeConsecutiveIdentifiers)
{
    FakeKernelServices services;
    Block first(&services, nullptr);
    Block second(&services, nullptr);
    EXPECT_EQ(first.GetInstanceID(), 1u);
    EXPECT_EQ(second.GetInstanceID(), 2u);
    EXPECT_THROW(Block(nullptr, nullptr), Qev::ILogicException);
}

TEST(SmartPtr, CreateAddsTheFirstReferenceAndRefusesASecondCreate)
{
    g_deleted = 0;
    FakeKernelServices services;
    auto* block = new Block(&services, nullptr);
    services.createdBlock = block;
    {
        Qev::CSmartPtr<Qev::IBlock, Qev::CBlockFactory<>> holder;
        EXPECT_EQ(holder.Create(&services, "kernel", "x"), block);
        EXPECT_EQ(block->AddRef(), 2);
        block->Release();
        try {
            holder.Create(&services, "kernel", "x");
            ADD_FAILURE();
        } catch (const Qev::ILogicException& e) {
            EXPECT_STREQ(e.GetDescription(), "ILogicException");
        }
        EXPECT_EQ(holder.Get(), block);
    }
    EXPECT_EQ(g_deleted, 1);
}

TEST(SmartPtr, EmptyHolderThrowsOnGuardedAccess)
{
    FakeKernelServices services;
    Qev::CSmartPtr<Qev::IBlock, Qev::CBlockFactory<>> holder;
    EXPECT_EQ(holder.Create(&services, "kernel", "missing"), nullptr);
    EXPECT_EQ(holder.Get(), nullptr);
    EXPECT_THROW(holder->GetInstanceID(), Qev::ILogicException);
}

TEST(SmartPtr, AssignmentCastsAndCountsReferences)
{
    g_deleted = 0;
    FakeKernelServices services;
    auto* block = new Block(&services, nullptr);
    Qev::CSmartPtr<Qev::IBlock, Qev::CBlockFactory<>> holder;
    Qev::IObject* asObject = block;
    EXPECT_EQ(holder = asObject, block);
    EXPECT_EQ(block->AddRef(), 2);
    block->Release();
    Qev::CSmartPtr<Qev::IDatatype, Qev::CDatatypeFactory<>> wrongKind;
    EXPECT_THROW(wrongKind = asObject, Qev::ICastException);
    holder = static_cast<Qev::IObject*>(nullptr);
    EXPECT_EQ(g_deleted, 1);
}

// ---- The module record ---------------------------------------------------------

std::string NameOf(const std::locale& locale) { return locale.name(); }

TEST(ModuleRecord, LanguageStartsEnglishAndSwitchesLocales)
{
    EXPECT_EQ(Qev::GetModuleLanguage(), 1033);
    EXPECT_EQ(NameOf(Qev::GetModuleLocale()), NameOf(Qev::MakeLanguageLocale(1033)));
    Qev::SetModuleLanguage(1040);
    EXPECT_EQ(Qev::GetModuleLanguage(), 1040);
    EXPECT_EQ(NameOf(Qev::GetModuleLocale()), NameOf(Qev::MakeLanguageLocale(1040)));
    Qev::SetModuleLanguage(1031);
    EXPECT_EQ(NameOf(Qev::GetModuleLocale()), NameOf(std::locale()));
    Qev::SetModuleLanguage(1033);
}

TEST(ModuleRecord, LanguagesMapToTheirLocalesWhenInstalled)
{
    struct Case {
        Qev::LANGID language;
        const char* locale;
    } cases[] = {{1033, "en_US.UTF-8"}, {1040, "it_IT.UTF-8"}};
    for (const Case& c : cases) {
        bool installed = true;
        try {
            std::locale probe(c.locale);
        } catch (const std::runtime_error&) {
            installed = false;
        }
        EXPECT_EQ(NameOf(Qev::MakeLanguageLocale(c.language)), installed ? c.locale : NameOf(std::locale()));
    }
    EXPECT_EQ(NameOf(Qev::MakeLanguageLocale(1031)), NameOf(std::locale()));
}

TEST(ModuleRecord, LanguageMayChangeWhileOtherThreadsReadIt)
{
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop)
            (void)Qev::GetModuleLocale().name();
    });
    for (int i = 0; i < 200; ++i)
        Qev::SetModuleLanguage(i % 2 ? 1040 : 1033);
    stop = true;
    reader.join();
    Qev::SetModuleLanguage(1033);
    EXPECT_EQ(Qev::GetModuleLanguage(), 1033);
}

TEST(ModuleRecord, InitModuleRecordsOnce)
{
    static int token;
    if (!Qev::GetModuleInstance()) {
        EXPECT_TRUE(Qev::InitModule(&token, "kernel"));
    }
    const std::string name = Qev::GetModuleName();
    EXPECT_FALSE(Qev::InitModule(&token + 1, "other"));
    EXPECT_EQ(Qev::GetModuleName(), name);
    EXPECT_NE(Qev::GetModuleMutex(0), nullptr);
    EXPECT_NE(Qev::GetModuleMutex(1), nullptr);
}

TEST(ModuleRecord, CreationContextsTakeConsecutiveIdentifiersFromOne)
{
    FakeKernelServices services;
    Qev::OBJECT_CREATIONCTX first, second;
    Qev::MakeCreationContext(&first, &services, nullptr);
    Qev::MakeCreationContext(&second, &services, nullptr);
    EXPECT_EQ(first.instanceID, 1u);
    EXPECT_EQ(second.instanceID, 2u);
    EXPECT_EQ(first.language, Qev::GetModuleLanguage());
    EXPECT_EQ(first.kernelServices, &services);

    Qev::OBJECT_CREATIONCTX untouched{77, 5, nullptr, nullptr};
    try {
        Qev::MakeCreationContext(&untouched, nullptr, nullptr);
        ADD_FAILURE();
    } catch (const Qev::ILogicException& e) {
        EXPECT_STREQ(e.GetDescription(), "Null pointer to kernel services.\n");
    }
    EXPECT_EQ(untouched.instanceID, 77u);
    EXPECT_EQ(Qev::GetAbortTimeout(&services), 50000000);
    EXPECT_EQ(Qev::GetClockInterval(&services), 100000);
}

}  // namespace object_impl_test
