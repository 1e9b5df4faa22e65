#include "kernel/objects/kernel_factories.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <span>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "kernel/datatypes/datatype_layouts.h"
#include "kernel/datatypes/date_datatypes.h"
#include "kernel/datatypes/floating_datatypes.h"
#include "kernel/datatypes/interval_domains.h"
#include "kernel/datatypes/kernel_converters.h"
#include "kernel/datatypes/labelled_set_datatype.h"
#include "kernel/datatypes/list_datatype.h"
#include "kernel/datatypes/matrix_datatypes.h"
#include "kernel/datatypes/scalar_datatypes.h"
#include "kernel/datatypes/string_datatypes.h"
#include "kernel/datatypes/time_datatype.h"
#include "kernel/datatypes/user_interface_datatypes.h"
#include "kernel/engine/multimedia_clock.h"
#include "kernel/objects/init_info_impl.h"
#include "kernel/objects/kernel_object_table.h"
#include "kernel/objects/class_kinds_impl.h"
#include "kernel/objects/labelled_set_init_info_impl.h"
#include "kernel/objects/object_class_impl.h"
#include "kernel/objects/module.h"
#include "kernel/objects/test_fixtures/fake_datatype.h"

namespace kernel_factories_test {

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

// Every row makes an object of the class that its id names: a row wired to
// another allocator shows here.
template <class Row, class Create>
void ExpectRowsMake(std::span<const Row> rows, const std::map<std::string, std::type_index>& classes, Create&& create)
{
    std::set<std::string> seen;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.classID);
        EXPECT_TRUE(seen.insert(row.classID).second) << "two rows of one class id";
        const auto expected = classes.find(row.classID);
        ASSERT_NE(expected, classes.end()) << "a row of no known class";
        Qev::IObject* object = nullptr;
        try {
            object = create(row);
        } catch (const Qev::IException& e) {
            FAIL() << "the allocator raised " << e.GetDescription();
        }
        ASSERT_NE(object, nullptr);
        object->AddRef();
        EXPECT_EQ(std::type_index(typeid(*object)), expected->second);
        object->Release();
    }
    EXPECT_EQ(seen.size(), classes.size()) << "a class without its row";
}

// Class objects of every kind for the rows' creation contexts, alive for the test.
class RowClasses {
public:
    template <class C, class... Args>
    Qev::IObjectClass* Make(Args... args)
    {
        auto* objectClass = new C(nullptr, args...);
        objectClass->AddRef();
        m_classes.push_back(objectClass);
        return objectClass;
    }
    ~RowClasses()
    {
        for (Qev::IObjectClass* objectClass : m_classes)
            objectClass->Release();
    }

private:
    std::vector<Qev::IObjectClass*> m_classes;
};

TEST(KernelObjectTable, EachRowMakesItsClass)
{
    using std::type_index;
    const Qev::kernel_object_tables& tables = Qev::KernelObjectTables();
    ObjectModelServices services;
    RowClasses classes;
    const auto datatypeContext = [&](const char* id) {
        const bool composite = std::string(id) == "list" || std::string(id) == "labeled_set";
        return services.Context(composite ? classes.Make<Qev::CCompositeDatatypeClassImpl>(id, id, "")
                                          : classes.Make<Qev::CDatatypeClassImpl>(id, id, ""));
    };
    const auto context = [&]<class C>(const char* id) { return services.Context(classes.Make<C>(id, id, "")); };

    ExpectRowsMake(tables.datatypes,
                   {{"int", type_index(typeid(Qev::CIntImpl))},
                    {"byte", type_index(typeid(Qev::CByteImpl))},
                    {"string", type_index(typeid(Qev::CStringImpl))},
                    {"string_pair", type_index(typeid(Qev::CStringPairImpl))},
                    {"date", type_index(typeid(Qev::CDateImpl))},
                    {"datetime", type_index(typeid(Qev::CDateTimeImpl))},
                    {"bool", type_index(typeid(Qev::CBoolImpl))},
                    {"double", type_index(typeid(Qev::CDoubleImpl))},
                    {"physical_double", type_index(typeid(Qev::CPhysicalDoubleImpl))},
                    {"time", type_index(typeid(Qev::CTimeImpl))},
                    {"trigger", type_index(typeid(Qev::CTriggerImpl))},
                    {"acceleratorkey", type_index(typeid(Qev::CAcceleratorKeyImpl))},
                    {"int-matrix", type_index(typeid(Qev::CIntMatrixImpl))},
                    {"double-matrix", type_index(typeid(Qev::CDoubleMatrixImpl))},
                    {"rgbcolor", type_index(typeid(Qev::CRGBColorImpl))},
                    {"font", type_index(typeid(Qev::CFontImpl))},
                    {"list", type_index(typeid(Qev::CListImpl))},
                    {"labeled_set", type_index(typeid(Qev::CLabelledSetImpl))}},
                   [&](const Qev::kernel_datatype_row& row) { return row.create(datatypeContext(row.classID)); });
    // The init infos of the datatypes that have one.
    std::vector<Qev::kernel_datatype_row> withInitInfo;
    for (const auto& row : tables.datatypes)
        if (row.createInitInfo)
            withInitInfo.push_back(row);
    ExpectRowsMake(std::span<const Qev::kernel_datatype_row>(withInitInfo),
                   {{"int-matrix", type_index(typeid(Qev::CIntMatrixInitInfoImpl))},
                    {"double-matrix", type_index(typeid(Qev::CDoubleMatrixInitInfoImpl))},
                    {"list", type_index(typeid(Qev::CListInitInfoImpl))},
                    {"labeled_set", type_index(typeid(Qev::CLabelledSetInitInfoImpl))}},
                   [&](const Qev::kernel_datatype_row& row) { return row.createInitInfo(datatypeContext(row.classID)); });
    ExpectRowsMake(tables.domains,
                   {{"int-domain", type_index(typeid(Qev::CIntDomainImpl))},
                    {"double-domain", type_index(typeid(Qev::CDoubleDomainImpl))}},
                   [&](const Qev::kernel_domain_row& row) {
                       return row.create(context.operator()<Qev::CDatatypeDomainClassImpl>(row.classID));
                   });
    ExpectRowsMake(tables.layouts,
                   {{"combo", type_index(typeid(Qev::CComboDatatypeLayoutImpl))},
                    {"filename", type_index(typeid(Qev::CFilenameDatatypeLayoutImpl))},
                    {"foldername", type_index(typeid(Qev::CFoldernameDatatypeLayoutImpl))},
                    {"datatype_selector_combo", type_index(typeid(Qev::CDatatypeSelectorComboLayoutImpl))}},
                   [&](const Qev::kernel_layout_row& row) {
                       return row.create(context.operator()<Qev::CDatatypeLayoutClassImpl>(row.classID));
                   });
    ExpectRowsMake(tables.converters,
                   {{"any-to-trigger", type_index(typeid(Qev::CAnyToTriggerConverterImpl))},
                    {"int-to-double", type_index(typeid(Qev::CIntToDoubleConverterImpl))},
                    {"double-to-int", type_index(typeid(Qev::CDoubleToIntConverterImpl))},
                    {"physicaldouble-to-double", type_index(typeid(Qev::CPhysicalDoubleToDoubleConverterImpl))},
                    {"int-to-byte", type_index(typeid(Qev::CIntToByteConverterImpl))},
                    {"byte-to-int", type_index(typeid(Qev::CByteToIntConverterImpl))},
                    {"int-to-bool", type_index(typeid(Qev::CIntToBoolConverterImpl))},
                    {"bool-to-int", type_index(typeid(Qev::CBoolToIntConverterImpl))},
                    {"double_to_time", type_index(typeid(Qev::CDoubleToTimeConverterImpl))},
                    {"time_to_double", type_index(typeid(Qev::CTimeToDoubleConverterImpl))},
                    {"intmatrix_to_doublematrix", type_index(typeid(Qev::CIntMatrixToDoubleMatrixConverterImpl))},
                    {"doublematrix_to_intmatrix", type_index(typeid(Qev::CDoubleMatrixToIntMatrixConverterImpl))},
                    {"any_to_string", type_index(typeid(Qev::CAnyToStringConverterImpl))}},
                   [&](const Qev::kernel_converter_row& row) {
                       return row.create(services.Context(
                           classes.Make<Qev::CDatatypeConverterClassImpl>(row.classID, row.classID, "", "kernel",
                                                                          "kernel", "", "", 0)));
                   });
    ExpectRowsMake(tables.clocks, {{"multimedia", type_index(typeid(Qev::CMultimediaClockImpl))}},
                   [&](const Qev::kernel_clock_row& row) {
                       return row.create(context.operator()<Qev::CSignedClassImpl>(row.classID));
                   });

    // Blocks need a kernel: every block row is a block allocator that refuses
    // to make one without (the blocks' own tests make them).
    std::set<std::string> blocks;
    for (const auto& row : tables.blocks) {
        EXPECT_TRUE(blocks.insert(row.classID).second) << row.classID;
        EXPECT_THROW(row.create(context.operator()<Qev::CBlockClassImpl>(row.classID), nullptr),
                     Qev::ILogicException)
            << row.classID;
    }
    EXPECT_EQ(blocks.size(), 45u);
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

}  // namespace kernel_factories_test
