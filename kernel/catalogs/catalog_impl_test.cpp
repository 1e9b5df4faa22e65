#include "kernel/catalogs/catalog_impl.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/core/testing/fake_objects.h"
#include "kernel/objects/class_kinds_impl.h"
#include "kernel/objects/module_bitmaps.h"
#include "kernel/objects/test_fixtures/fake_kernel_services.h"

namespace Qev {
namespace catalog_impl_test {

using testing::FakeObject;

class FakeDevice : public FakeObject<IDevice> {
public:
    void SetDeviceID(const char* id) override { deviceID = id; }
    IObject* SetOwner(IObject*) override { return nullptr; }
    void ClearOwner() override {}
    std::string deviceID;
};

// A catalog whose hooks answer what the test sets (null by default).
class TestCatalog : public CCatalogImpl {
public:
    explicit TestCatalog(IKernelServices* services) : CCatalogImpl(services, "test", "Test", "A test catalog") {}

    bool IsKernelCatalog() const override { return false; }
    bool DatatypeHasInitInfo(IDatatypeClass*) override { return false; }

    IObject* made = nullptr;
    IKernelServices* servicesSeen = nullptr;

protected:
    template <class T>
    T* Made(IKernelServices* services)
    {
        servicesSeen = services;
        return dynamic_cast<T*>(made);
    }
    IBlock* InstantiateBlock(IKernelServices* s, IBlockClass*) override { return Made<IBlock>(s); }
    IBlock* InstantiateSubpatch(IKernelServices* s, ISignedObjectClass*) override { return Made<IBlock>(s); }
    IDatatype* InstantiateDatatype(IKernelServices* s, IDatatypeClass*) override { return Made<IDatatype>(s); }
    IDatatypeInitInfo* InstantiateDatatypeInitInfo(IKernelServices* s, IDatatypeClass*) override
    {
        return Made<IDatatypeInitInfo>(s);
    }
    IDatatypeDomain* InstantiateDatatypeDomain(IKernelServices* s, IDatatypeDomainClass*) override
    {
        return Made<IDatatypeDomain>(s);
    }
    IDatatypeLayout* InstantiateDatatypeLayout(IKernelServices* s, IDatatypeLayoutClass*) override
    {
        return Made<IDatatypeLayout>(s);
    }
    IDatatypeConverter* InstantiateDatatypeConverter(IKernelServices* s, IDatatypeConverterClass*) override
    {
        return Made<IDatatypeConverter>(s);
    }
    IDevice* InstantiateDevice(IKernelServices* s, IDeviceClass*) override { return Made<IDevice>(s); }
    IDeviceEnumerator* InstantiateDeviceEnumerator(IKernelServices* s, IDeviceClass*) override
    {
        return Made<IDeviceEnumerator>(s);
    }
    IClock* InstantiateClock(IKernelServices* s, ISignedObjectClass*) override { return Made<IClock>(s); }
};

class CatalogTest : public ::testing::Test {
protected:
    CatalogTest() : catalog(new TestCatalog(&services)) { catalog->AddRef(); }
    ~CatalogTest() override { catalog->Release(); }

    counted_ref<CBlockClassImpl> Block(const char* id)
    {
        auto* c = new CBlockClassImpl(catalog, id, id, "");
        return counted_ref<CBlockClassImpl>(c);
    }

    testing::FakeKernelServices services;
    TestCatalog* catalog;
};

std::vector<std::string> ChildNames(ILibrary* library)
{
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < library->GetLibraries()->GetCount(); ++i)
        names.emplace_back(library->GetLibraries()->GetAt(i)->GetID());
    return names;
}

ILibrary* Child(ILibrary* library, const std::string& name)
{
    for (std::int32_t i = 0; i < library->GetLibraries()->GetCount(); ++i)
        if (name == library->GetLibraries()->GetAt(i)->GetID())
            return library->GetLibraries()->GetAt(i);
    return nullptr;
}

// A clock that does nothing: the catalog only hands it out and ends it.
class FakeClock : public testing::FakeObject<IClock> {
public:
    using FakeObject::FakeObject;
    void SetClockCallback(IClockCallback*) override {}
    IClockCallback* GetClockCallback() override { return nullptr; }
    const IClockCallback* GetClockCallback() const override { return nullptr; }
    void SetPeriod(TIME) override {}
    TIME GetPeriod() const override { return 0; }
    void SetTickOrigin(TIME) override {}
    TIME GetTickOrigin() const override { return 0; }
    std::uint32_t AddAlarm(TIME, std::int64_t, std::int64_t) override { return 0; }
    std::uint32_t AddPeriodicAlarm(TIME, TIME, std::int64_t, std::int64_t) override { return 0; }
    void RemoveAlarm(std::uint32_t) override {}
    void RemoveAllAlarms() override {}
    void Start() override {}
    TIME GetTime() override { return 0; }
    void SetReservedTime1(TIME) override {}
    void Stop() override {}
    TIME GetReservedTime() override { return 0; }
    void SetReservedTime2(TIME) override {}
};

TEST_F(CatalogTest, StartsEnabledEmptyAndWithoutOwner)
{
    EXPECT_TRUE(catalog->IsEnabled());
    EXPECT_STREQ(catalog->GetID(), "test");
    EXPECT_STREQ(catalog->GetName(), "Test");
    EXPECT_EQ(catalog->GetCatalog(), nullptr);
    EXPECT_EQ(catalog->GetBitmap(), nullptr);
    const std::vector<IContainer*> collections = {
        catalog->GetBlockClasses(), catalog->GetSubpatchClasses(), catalog->GetDatatypeClasses(),
        catalog->GetDatatypeDomainClasses(), catalog->GetDatatypeLayoutClasses(),
        catalog->GetDatatypeInterfaceClasses(), catalog->GetDatatypeConverterClasses(), catalog->GetDeviceClasses(),
        catalog->GetClockClasses(), catalog->GetAuthorClasses(), catalog->GetCompanyClasses(),
        catalog->GetLicenceClasses(), catalog->GetCategoryClasses(), catalog->GetPatchStorageClasses()};
    for (IContainer* collection : collections)
        EXPECT_EQ(collection->GetCount(), 0);
    EXPECT_EQ(catalog->GetLibrary()->GetID(), nullptr);
    EXPECT_EQ(catalog->GetLibrary()->GetParent(), nullptr);
    EXPECT_EQ(catalog->GetLibrary()->GetLibraries()->GetCount(), 0);
}

TEST_F(CatalogTest, FilesBlockClassesUnderEveryLibraryPath)
{
    auto generator = Block("int_generator");
    auto other = Block("double_generator");
    catalog->AddBlockClass(generator.get(), "Math.Scalar.Generator");
    catalog->AddBlockClass(other.get(), "Math.Scalar.Other;Flow");

    ILibrary* root = catalog->GetLibrary();
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Math", "Flow"}));
    ILibrary* math = Child(root, "Math");
    ILibrary* scalar = Child(math, "Scalar");
    EXPECT_EQ(math->GetParent(), root);
    EXPECT_EQ(math->GetBlockClasses()->GetCount(), 0);
    EXPECT_EQ(ChildNames(scalar), (std::vector<std::string>{"Generator", "Other"}));
    EXPECT_EQ(scalar->GetBlockClasses()->GetCount(), 0);
    EXPECT_EQ(Child(scalar, "Generator")->GetBlockClasses()->GetAt(0), generator.get());
    EXPECT_EQ(Child(scalar, "Other")->GetBlockClasses()->GetAt(0), other.get());
    EXPECT_EQ(Child(root, "Flow")->GetBlockClasses()->GetAt(0), other.get());
    EXPECT_EQ(catalog->GetBlockClasses()->GetCount(), 2);
}

// Where one class lands, by libraries text: the path of library names from the
// root ("" is the root itself), or nothing when the class is filed nowhere.
TEST_F(CatalogTest, LibraryTextsTable)
{
    struct Case {
        const char* libraries;
        std::vector<std::vector<std::string>> filedIn;
    };
    const Case cases[] = {
        {"", {}},
        {";", {}},
        {";;", {}},
        {"Math", {{"Math"}}},
        {"A;B", {{"A"}, {"B"}}},
        {"A; B", {{"A"}, {" B"}}},
        {"A..B", {{"A"}}},
        {"A.", {{"A"}}},
        {".A", {{}}},
        {"math;Math", {{"math"}, {"Math"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.libraries);
        TestCatalog* fresh = new TestCatalog(&services);
        counted_ref<TestCatalog> held(fresh);
        counted_ref<CBlockClassImpl> block(new CBlockClassImpl(fresh, "b", "b", ""));
        fresh->AddBlockClass(block.get(), c.libraries);
        EXPECT_EQ(fresh->GetBlockClasses()->GetCount(), 1);
        std::int32_t filed = fresh->GetLibrary()->GetBlockClasses()->GetCount();
        for (const auto& path : c.filedIn) {
            ILibrary* library = fresh->GetLibrary();
            for (const std::string& name : path)
                library = library ? Child(library, name) : nullptr;
            ASSERT_NE(library, nullptr);
            EXPECT_EQ(library->GetBlockClasses()->GetAt(0), block.get());
            if (!path.empty())
                filed += library->GetBlockClasses()->GetCount();
        }
        EXPECT_EQ(filed, static_cast<std::int32_t>(c.filedIn.size()));
    }
}

TEST_F(CatalogTest, FilingTwiceListsTheClassTwiceAndSubpatchesApart)
{
    auto block = Block("b");
    counted_ref<CSignedClassImpl> subpatch(new CSignedClassImpl(catalog, "s", "s", ""));
    catalog->AddBlockClass(block.get(), "Flow");
    catalog->AddBlockClass(block.get(), "Flow");
    catalog->AddSubpatchClass(subpatch.get(), "Flow");
    ILibrary* flow = Child(catalog->GetLibrary(), "Flow");
    EXPECT_EQ(flow->GetBlockClasses()->GetCount(), 2);
    EXPECT_EQ(flow->GetClasses()->GetCount(), 1);
    EXPECT_EQ(flow->GetClasses()->GetAt(0), subpatch.get());
    EXPECT_EQ(catalog->GetBlockClasses()->GetCount(), 2);
    EXPECT_TRUE(catalog->GetBlockClasses()->Contains("b"));
    EXPECT_FALSE(catalog->GetBlockClasses()->Contains("B"));
}

TEST_F(CatalogTest, GuardedCreatorsReportNullByKind)
{
    struct Case {
        std::function<void(CCatalogImpl*)> create;
        const char* text;
    };
    const Case cases[] = {
        {[](CCatalogImpl* c) { c->CreateBlock(nullptr); }, "Catalog error: failed to instantiate block.\n"},
        {[](CCatalogImpl* c) { c->CreateSubpatch(nullptr); }, "Catalog error: failed to instantiate subpatch.\n"},
        {[](CCatalogImpl* c) { c->CreateDatatype(nullptr); }, "Catalog error: failed to instantiate datatype.\n"},
        {[](CCatalogImpl* c) { c->CreateDatatypeInitInfo(nullptr); },
         "Catalog error: failed to instantiate datatype initinfo.\n"},
        {[](CCatalogImpl* c) { c->CreateDatatypeDomain(nullptr); },
         "Catalog error: failed to instantiate datatype domain.\n"},
        {[](CCatalogImpl* c) { c->CreateDatatypeLayout(nullptr); },
         "Catalog error: failed to instantiate datatype layout.\n"},
        {[](CCatalogImpl* c) { c->CreateDatatypeConverter(nullptr); },
         "Catalog error: failed to instantiate datatype converter.\n"},
        {[](CCatalogImpl* c) { c->CreateDevice(nullptr, "id"); }, "Catalog error: failed to instantiate device.\n"},
        {[](CCatalogImpl* c) { c->CreateDeviceEnumerator(nullptr); },
         "Catalog error: failed to instantiate device enumerator.\n"},
        {[](CCatalogImpl* c) { c->CreateClock(nullptr); }, "Catalog error: failed to instantiate clock.\n"},
        {[](CCatalogImpl* c) { c->CreatePatchStorage(nullptr); },
         "Catalog error: failed to instantiate patch storage.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            c.create(catalog);
            ADD_FAILURE() << "no exception";
        } catch (const IMemoryException& e) {
            EXPECT_STREQ(e.GetDescription(), c.text);
        }
    }
}

TEST_F(CatalogTest, DisabledCatalogRefusesCreationOnly)
{
    auto* device = new FakeDevice();
    catalog->made = device;
    catalog->SetEnabled(false);
    try {
        catalog->CreateDevice(nullptr, "hw:0");
        ADD_FAILURE() << "no exception";
    } catch (const ILogicException& e) {
        EXPECT_STREQ(e.GetDescription(), "Catalog Error: catalog is disabled, cannot instantiate objects.\n");
    }
    EXPECT_EQ(catalog->GetBlockClasses()->GetCount(), 0);

    catalog->SetEnabled(true);
    EXPECT_EQ(catalog->CreateDevice(nullptr, "hw:0"), device);
    EXPECT_EQ(device->deviceID, "hw:0");
    EXPECT_EQ(catalog->servicesSeen, &services);
    catalog->DestroyObject(nullptr);
    testing::LiveCount live;
    catalog->made = new FakeClock(&live);
    IClock* clock = catalog->CreateClock(nullptr);
    EXPECT_EQ(live.alive, 1);
    catalog->SetEnabled(false);
    catalog->DestroyObject(clock);
    EXPECT_EQ(live.alive, 0);
    delete device;
}

TEST_F(CatalogTest, BitmapIsACopyAndNullClearsIt)
{
    HBITMAP picture = new HBITMAP__{tqc::draw::CTQBitmap(2, 2)};
    HBITMAP first = catalog->SetBitmap(picture);
    EXPECT_NE(first, picture);
    EXPECT_EQ(first->picture, picture->picture);
    HBITMAP second = catalog->SetBitmap(picture);
    EXPECT_EQ(catalog->GetBitmap(), second);
    EXPECT_EQ(catalog->SetBitmap(static_cast<HBITMAP>(nullptr)), nullptr);
    EXPECT_EQ(catalog->GetBitmap(), nullptr);
    DeleteBitmap(picture);
}

}  // namespace catalog_impl_test
}  // namespace Qev
