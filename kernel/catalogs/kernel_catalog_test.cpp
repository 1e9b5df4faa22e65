#include "kernel/catalogs/kernel_catalog.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/objects/kernel_object_table.h"
#include "kernel/objects/test_fixtures/fake_kernel_services.h"
#include "qev/IException.h"

namespace Qev {
namespace kernel_catalog_test {

template <class C>
std::vector<std::string> Ids(IObjectClassCollection<C>* classes)
{
    std::vector<std::string> ids;
    for (std::int32_t i = 0; i < classes->GetCount(); ++i)
        ids.emplace_back(classes->GetAt(i)->GetID());
    return ids;
}

std::vector<std::string> AuthorIds(ISignedObjectClass* c)
{
    return Ids(c->GetAuthors());
}

class KernelCatalogTest : public ::testing::Test {
protected:
    KernelCatalogTest() : catalog(new CKernelCatalogImpl(&services, nullptr, 50000000)) {}

    testing::FakeKernelServices services;
    counted_ref<CKernelCatalogImpl> catalog;
};

TEST_F(KernelCatalogTest, ClassesByKindInRegistrationOrder)
{
    EXPECT_STREQ(catalog->GetID(), "kernel");
    EXPECT_STREQ(catalog->GetName(), "Kernel");
    EXPECT_TRUE(catalog->IsKernelCatalog());
    EXPECT_EQ(catalog->GetBlockClasses()->GetCount(), 45);
    EXPECT_EQ(catalog->GetDatatypeClasses()->GetCount(), 19);
    EXPECT_EQ(catalog->GetDatatypeDomainClasses()->GetCount(), 2);
    EXPECT_EQ(catalog->GetDatatypeLayoutClasses()->GetCount(), 4);
    EXPECT_EQ(catalog->GetDatatypeInterfaceClasses()->GetCount(), 14);
    EXPECT_EQ(catalog->GetDatatypeConverterClasses()->GetCount(), 13);
    EXPECT_EQ(Ids(catalog->GetClockClasses()), std::vector<std::string>{"multimedia"});
    EXPECT_EQ(Ids(catalog->GetCompanyClasses()), (std::vector<std::string>{"tenquil", "sorvel"}));
    EXPECT_EQ(Ids(catalog->GetLicenceClasses()), (std::vector<std::string>{"tenquil_licence", "sorvel_licence"}));
    EXPECT_EQ(catalog->GetAuthorClasses()->GetCount(), 6);
    EXPECT_STREQ(catalog->GetLicenceClasses()->GetAt(0)->GetName(), "Software License");

    const std::vector<std::string> blocks = Ids(catalog->GetBlockClasses());
    EXPECT_EQ(blocks.front(), "int_generator");
    EXPECT_EQ(blocks[8], "bool_generator");
    EXPECT_EQ(blocks[26], "extract_time");
    EXPECT_EQ(blocks.back(), "for_loop_index");
    EXPECT_EQ(std::set<std::string>(blocks.begin(), blocks.end()).size(), 45u);
    const std::vector<std::string> datatypes = Ids(catalog->GetDatatypeClasses());
    EXPECT_EQ(datatypes.front(), "generic_datatype");
    EXPECT_EQ(datatypes.back(), "labeled_set");
    EXPECT_EQ(Ids(catalog->GetDatatypeConverterClasses()).back(), "any_to_string");
    EXPECT_FALSE(catalog->GetDatatypeClasses()->Contains("Int"));

    ILibrary* root = catalog->GetLibrary();
    std::vector<std::string> top;
    for (std::int32_t i = 0; i < root->GetLibraries()->GetCount(); ++i)
        top.emplace_back(root->GetLibraries()->GetAt(i)->GetID());
    EXPECT_EQ(top, (std::vector<std::string>{"Math", "TimeAndDate", "String", "FlowAndControlStructures",
                                             "DataStructures", "Operations", "Filesystem"}));
}

// Every block class shows the name and description of its row in the kernel
// blocks' one table; the multi-sentence help texts as well.
TEST_F(KernelCatalogTest, BlockClassesShowTheTextsOfTheBlocksTable)
{
    for (const kernel_block_row& row : KernelObjectTables().blocks) {
        SCOPED_TRACE(row.classID);
        IBlockClass* block = catalog->GetBlockClasses()->GetByID(row.classID);
        EXPECT_STREQ(block->GetName(), row.name);
        EXPECT_STREQ(block->GetDescription(), row.description);
    }
    EXPECT_EQ(std::string(catalog->GetBlockClasses()->GetByID("output_selector")->GetDescription()).rfind(
                  "Let one choose which of the outputs is the active one.", 0),
              0u);
    EXPECT_EQ(std::string(catalog->GetBlockClasses()->GetByID("arith_op")->GetDescription()).rfind(
                  "Perform an arithmetic operation on different datatype classes.", 0),
              0u);
}

TEST_F(KernelCatalogTest, AuthorGroupsTable)
{
    const std::vector<std::string> groupA = {"kernel_author_1", "kernel_author_2", "kernel_author_3"};
    struct Case {
        const char* block;
        std::vector<std::string> authors;
        const char* company;
        const char* licence;
    };
    const Case cases[] = {
        {"arith_op", groupA, "tenquil", "tenquil_licence"},
        {"extract_time", {"time_author"}, "sorvel", "sorvel_licence"},
        {"get_current_time", {"time_author"}, "sorvel", "sorvel_licence"},
        {"logical_op", {"logic_author_1", "logic_author_2"}, "sorvel", "sorvel_licence"},
        {"monadic_logic_op", {"logic_author_1", "logic_author_2"}, "sorvel", "sorvel_licence"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        IBlockClass* block = catalog->GetBlockClasses()->GetByID(c.block);
        EXPECT_EQ(AuthorIds(block), c.authors);
        EXPECT_STREQ(block->GetCompany()->GetID(), c.company);
        EXPECT_STREQ(block->GetLicence()->GetID(), c.licence);
    }
    EXPECT_EQ(AuthorIds(catalog->GetDatatypeClasses()->GetByID("int")), groupA);
    EXPECT_EQ(AuthorIds(catalog->GetClockClasses()->GetByID("multimedia")), groupA);
}

TEST_F(KernelCatalogTest, DatatypesAndTheirInitInfos)
{
    IDatatypeClass* generic = catalog->GetDatatypeClasses()->GetByID("generic_datatype");
    EXPECT_NE(std::string(generic->GetDetails()).find("placeholder"), std::string::npos);
    EXPECT_EQ(generic->GetInterfaces()->GetCount(), 0);
    EXPECT_THROW(catalog->CreateDatatype(generic), IMemoryException);
    EXPECT_EQ(catalog->GetDatatypeClasses()->GetByID("int")->GetInterfaces()->GetCount(), 11);
    EXPECT_EQ(catalog->GetDatatypeClasses()->GetByID("list")->GetInterfaces()->GetCount(), 1);

    const std::set<std::string> withInitInfo = {"int-matrix", "double-matrix", "list", "labeled_set"};
    for (const std::string& id : Ids(catalog->GetDatatypeClasses())) {
        SCOPED_TRACE(id);
        IDatatypeClass* datatype = catalog->GetDatatypeClasses()->GetByID(id.c_str());
        if (!catalog->DatatypeHasInitInfo(datatype))
            continue;
        EXPECT_TRUE(withInitInfo.count(id));
        IDatatypeInitInfo* info = catalog->CreateDatatypeInitInfo(datatype);
        EXPECT_EQ(info->GetClass(), datatype);
        catalog->DestroyObject(info);
    }
    EXPECT_TRUE(catalog->DatatypeHasInitInfo(catalog->GetDatatypeClasses()->GetByID("int-matrix")));
    EXPECT_FALSE(catalog->DatatypeHasInitInfo(nullptr));
}

TEST_F(KernelCatalogTest, CannotBeDisabled)
{
    try {
        catalog->SetEnabled(false);
        ADD_FAILURE() << "no exception";
    } catch (const ILogicException& e) {
        EXPECT_STREQ(e.GetDescription(), "Kernel Catalog cannot be disabled.\n");
    }
    EXPECT_TRUE(catalog->IsEnabled());
    catalog->SetEnabled(true);
    EXPECT_TRUE(catalog->IsEnabled());
    EXPECT_THROW(catalog->CreateSubpatch(nullptr), IMemoryException);
    EXPECT_THROW(catalog->CreatePatchStorage(nullptr), IMemoryException);
}

}  // namespace kernel_catalog_test
}  // namespace Qev
