#include "kernel/objects/kernel_factories.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kernel/objects/kernel_object_table.h"
#include "kernel/objects/module.h"
#include "kernel/objects/test_fixtures/fake_datatype.h"

namespace {

using Qev::kernel_object_kind;
using Qev::testing::ObjectModelServices;

int g_live = 0;

// A datatype whose instances are counted; one variant cannot get memory.
class CountedDatatype : public Qev::testing::FakeDatatype {
public:
    explicit CountedDatatype(const Qev::OBJECT_CREATIONCTX* context) : FakeDatatype(context) { ++g_live; }
    ~CountedDatatype() override { --g_live; }
};

class UnallocatableDatatype : public CountedDatatype {
public:
    using CountedDatatype::CountedDatatype;
    static void* operator new(std::size_t) { throw std::bad_alloc(); }
    static void operator delete(void* p) { ::operator delete(p); }
};

TEST(KernelFactories, AllocatorMakesAnUncountedObject)
{
    ObjectModelServices services;
    Qev::IDatatype* datatype = Qev::AllocateDatatype<CountedDatatype>(services.Context(&services.valueClass));
    EXPECT_EQ(g_live, 1);
    EXPECT_EQ(datatype->AddRef(), 1);
    datatype->Release();
    EXPECT_EQ(g_live, 0);
}

TEST(KernelFactories, ConstructorFailuresPassUnchangedAndLeaveNoObject)
{
    ObjectModelServices services;
    Qev::OBJECT_CREATIONCTX context = *services.Context(&services.valueClass);
    context.instanceID = 0;
    try {
        Qev::AllocateDatatype<CountedDatatype>(&context);
        FAIL() << "a zero instance id must be refused";
    } catch (const Qev::ILogicException& e) {
        EXPECT_STREQ(e.GetDescription(), "Null (zero) object identifier.\n");
    }
    EXPECT_EQ(g_live, 0);
}

TEST(KernelFactories, OutOfMemoryGivesTheTextOfTheKind)
{
    struct kind_case {
        kernel_object_kind kind;
        const char* text;
    };
    const kind_case cases[] = {
        {kernel_object_kind::block, "Failed to istantiate a block.\n"},
        {kernel_object_kind::datatype, "Failed to istantiate a datatype.\n"},
        {kernel_object_kind::datatype_init_info, "Failed to istantiate datatype init info.\n"},
        {kernel_object_kind::datatype_domain, "Failed to istantiate a datatype domain.\n"},
        {kernel_object_kind::datatype_layout, "Failed to istantiate a datatype layout.\n"},
        {kernel_object_kind::datatype_converter, "Failed to istantiate a datatype converter.\n"},
        {kernel_object_kind::clock, "Failed to istantiate a clock.\n"},
    };
    for (const kind_case& c : cases)
        EXPECT_EQ(Qev::OutOfMemoryText(c.kind), c.text);

    ObjectModelServices services;
    try {
        Qev::AllocateDatatype<UnallocatableDatatype>(services.Context(&services.valueClass));
        FAIL() << "the allocation failure must be reported";
    } catch (const Qev::IMemoryException& e) {
        EXPECT_STREQ(e.GetDescription(), "Failed to istantiate a datatype.\n");
    }
    EXPECT_EQ(g_live, 0);
}

// The texts come from the module's string table, in the module's language.
const tqc::StringTableEntry kItalianTexts[] = {
    {Qev::kernel_factory_messages::kFailedToInstantiateBlock, Qev::LANGUAGE_ITALIAN, "Blocco non creato.\n"},
    {Qev::kernel_factory_messages::kFailedToInstantiateDatatype, Qev::LANGUAGE_ITALIAN, "Tipo non creato.\n"},
};

const char* LookUpItalian(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kItalianTexts, id, language);
}

TEST(KernelFactories, OutOfMemoryTextsComeFromTheStringTable)
{
    static int token = 0;
    if (!Qev::GetModuleInstance())
        Qev::InitModule(&token, "test");
    Qev::SetModuleStringTable(&LookUpItalian);
    Qev::SetModuleLanguage(Qev::LANGUAGE_ITALIAN);
    EXPECT_EQ(Qev::OutOfMemoryText(kernel_object_kind::block), "Blocco non creato.\n");
    ObjectModelServices services;
    try {
        Qev::AllocateDatatype<UnallocatableDatatype>(services.Context(&services.valueClass));
        ADD_FAILURE() << "the allocation failure must be reported";
    } catch (const Qev::IMemoryException& e) {
        EXPECT_STREQ(e.GetDescription(), "Tipo non creato.\n");
    }
    // A text the table lacks is the English one.
    EXPECT_EQ(Qev::OutOfMemoryText(kernel_object_kind::clock), "Failed to istantiate a clock.\n");
    tqc::UnregisterStringTable(Qev::GetModuleInstance());
    Qev::SetModuleLanguage(Qev::LANGUAGE_ENGLISH);
    EXPECT_EQ(Qev::OutOfMemoryText(kernel_object_kind::block), "Failed to istantiate a block.\n");
}

TEST(KernelObjectTable, RowsAreUniqueAndMakeTheirObjects)
{
    const Qev::kernel_object_tables& tables = Qev::KernelObjectTables();
    std::set<std::string> ids;
    for (const auto& row : tables.datatypes)
        EXPECT_TRUE(ids.insert(row.classID).second) << row.classID;

    ObjectModelServices services;
    for (const auto& row : tables.datatypes) {
        SCOPED_TRACE(row.classID);
        if (!row.createInitInfo)
            continue;
        Qev::IDatatypeInitInfo* info = row.createInitInfo(services.Context(&services.valueClass));
        info->AddRef();
        if (std::string(row.classID) == "int-matrix") {
            auto* matrix = dynamic_cast<Qev::IIntMatrixInitInfo*>(info);
            ASSERT_NE(matrix, nullptr);
            EXPECT_EQ(matrix->rows, 0);
            EXPECT_EQ(matrix->columns, 0);
        }
        info->Release();
    }
    EXPECT_TRUE(ids.count("int-matrix") && ids.count("double-matrix") && ids.count("labeled_set"));
}

}  // namespace
