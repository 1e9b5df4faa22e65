#include "kernel/objects/class_reference_impl.h"

#include <gtest/gtest.h>

#include "kernel/objects/exception_impl.h"

namespace class_reference_impl_test {

using Collection = Qev::CObjectClassReferenceCollectionImpl;

TEST(ClassReferences, NullTextsGiveEmptyIds)
{
    Qev::CObjectClassReferenceImpl reference(nullptr, nullptr);
    EXPECT_STREQ(reference.GetCatalogID(), "");
    EXPECT_STREQ(reference.GetClassID(), "");
    Qev::CCategoryItemReferenceImpl item("base", "development_stage", "alpha");
    EXPECT_STREQ(item.GetItemID(), "alpha");
    item.SetItemID("beta");
    EXPECT_STREQ(item.GetItemID(), "beta");
}

TEST(ClassReferences, IdsAreSharedBetweenReferencesAndChangeAlone)
{
    // The inputs of every block of a class require the same interface.
    Qev::CObjectClassReferenceImpl first("kernel", "scalar_arith_op_int");
    Qev::CObjectClassReferenceImpl second("kernel", "scalar_arith_op_int");
    EXPECT_EQ(first.GetClassID(), second.GetClassID());
    EXPECT_EQ(first.GetCatalogID(), second.GetCatalogID());
    second.SetClassID("scalar_arith_op_double");
    second.SetCatalogID(nullptr);
    EXPECT_STREQ(second.GetClassID(), "scalar_arith_op_double");
    EXPECT_STREQ(second.GetCatalogID(), "");
    EXPECT_STREQ(first.GetClassID(), "scalar_arith_op_int");
    EXPECT_STREQ(first.GetCatalogID(), "kernel");
    EXPECT_LE(sizeof(Qev::CObjectClassReferenceImpl), 4 * sizeof(void*));
}

TEST(ClassReferenceCollection, KeepsPairsOnceCaseSensitively)
{
    Collection collection;
    collection.Add("kernel", "arith_op");
    collection.Add("kernel", "arith_op");
    collection.Add("base", "arith_op");
    EXPECT_EQ(collection.GetCount(), 2);
    EXPECT_TRUE(collection.Contains("base", "arith_op"));
    EXPECT_FALSE(collection.Contains("Kernel", "arith_op"));
    EXPECT_STREQ(collection.Find("base", "arith_op")->GetCatalogID(), "base");
    EXPECT_THROW(collection.Find("kernel", "missing"), Qev::ICollectionException);
    EXPECT_THROW(collection.Remove("kernel", "missing"), Qev::ICollectionException);
}

TEST(ClassReferenceCollection, RemoveShiftsTheRest)
{
    Collection collection;
    collection.Add("a", "1");
    collection.Add("b", "2");
    collection.Add("c", "3");
    collection.Remove("a", "1");
    ASSERT_EQ(collection.GetCount(), 2);
    EXPECT_STREQ(collection.GetAt(0)->GetCatalogID(), "b");
    EXPECT_STREQ(collection.GetAt(1)->GetCatalogID(), "c");
}

TEST(ClassReferenceCollection, BadIndexesReportTheRange)
{
    Collection collection;
    try {
        collection.GetAt(0);
        ADD_FAILURE();
    } catch (const Qev::ICollectionException& e) {
        EXPECT_STREQ(e.GetDescription(), Qev::CCollectionExceptionImpl(0, 0, -1).GetDescription());
    }
    collection.Add("a", "1");
    EXPECT_THROW(collection.GetAt(-1), Qev::ICollectionException);
    EXPECT_THROW(collection.GetAt(1), Qev::ICollectionException);
}

TEST(ClassReferenceCollection, AddAllAndContainsAll)
{
    Collection a, b;
    a.Add("kernel", "arith_op");
    a.AddAll(&a);
    EXPECT_EQ(a.GetCount(), 1);
    EXPECT_TRUE(a.ContainsAll(&b));
    EXPECT_TRUE(a.ContainsAll(nullptr));
    b.Add("kernel", "arith_op");
    b.Add("kernel", "logic_op");
    EXPECT_FALSE(a.ContainsAll(&b));
    a.AddAll(&b);
    EXPECT_TRUE(a.ContainsAll(&b));
    EXPECT_EQ(a.GetCount(), 2);
    a.Clear();
    EXPECT_EQ(a.GetCount(), 0);
}

}  // namespace class_reference_impl_test
