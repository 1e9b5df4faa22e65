#include "kernel/objects/object_class_impl.h"

#include <gtest/gtest.h>

#include "kernel/objects/module_bitmaps.h"

namespace {

using Qev::HBITMAP;

HBITMAP MakeBitmap(int width, int height) { return new Qev::HBITMAP__{tqc::draw::CTQBitmap(width, height)}; }

Qev::ICatalog* FakeCatalog() { return reinterpret_cast<Qev::ICatalog*>(0x1000); }

TEST(ObjectClass, StartsWithItsTextsAndNothingElse)
{
    Qev::CPlainObjectClassImpl plain(FakeCatalog(), "int", "Integer", "A whole number");
    EXPECT_STREQ(plain.GetID(), "int");
    EXPECT_STREQ(plain.GetName(), "Integer");
    EXPECT_STREQ(plain.GetDescription(), "A whole number");
    EXPECT_STREQ(plain.GetDetails(), "");
    EXPECT_STREQ(plain.GetNotes(), "");
    EXPECT_EQ(plain.GetBitmap(), nullptr);
    EXPECT_EQ(plain.GetCatalog(), FakeCatalog());

    Qev::CPlainObjectClassImpl unnamed(nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(unnamed.GetID(), "");
    EXPECT_STREQ(unnamed.GetName(), "");

    plain.SetName("Int");
    plain.SetDescription("Whole");
    plain.SetDetails("Details");
    plain.SetNotes(nullptr);
    EXPECT_STREQ(plain.GetName(), "Int");
    EXPECT_STREQ(plain.GetDescription(), "Whole");
    EXPECT_STREQ(plain.GetDetails(), "Details");
    EXPECT_STREQ(plain.GetNotes(), "");
}

TEST(ObjectClass, KeepsItsOwnCopyOfTheBitmap)
{
    Qev::CPlainObjectClassImpl plain(nullptr, "int", "Integer", "");
    HBITMAP callers = MakeBitmap(4, 3);
    HBITMAP stored = plain.SetBitmap(callers);
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored, callers);
    Qev::DeleteBitmap(callers);
    EXPECT_EQ(plain.GetBitmap(), stored);
    EXPECT_EQ(plain.GetBitmap()->picture.width(), 4);

    // A second bitmap replaces (and frees) the first copy.
    HBITMAP second = MakeBitmap(2, 2);
    EXPECT_EQ(plain.SetBitmap(second)->picture.width(), 2);
    Qev::DeleteBitmap(second);
    EXPECT_EQ(plain.SetBitmap(HBITMAP{}), nullptr);

    // A bitmap the module does not have leaves the class without one.
    HBITMAP third = MakeBitmap(1, 1);
    plain.SetBitmap(third);
    Qev::DeleteBitmap(third);
    EXPECT_EQ(plain.SetBitmap(std::uint32_t{999}), nullptr);
    EXPECT_EQ(plain.GetBitmap(), nullptr);
}

TEST(ObjectClass, SignedClassStartsUnsigned)
{
    Qev::CPlainObjectClassImpl company(nullptr, "lab", "Lab", "");
    Qev::CSignedClassImpl signedClass(nullptr, "image", "Image", "");
    EXPECT_EQ(signedClass.GetAuthors()->GetCount(), 0);
    EXPECT_EQ(signedClass.GetCategories()->GetCount(), 0);
    EXPECT_EQ(signedClass.GetCompany(), nullptr);
    EXPECT_EQ(signedClass.GetLicence(), nullptr);

    auto* author = new Qev::CPlainObjectClassImpl(nullptr, "someone", "Someone", "");
    author->AddRef();
    signedClass.Authors().Add(author);
    signedClass.SetCompany(&company);
    EXPECT_EQ(signedClass.GetAuthors()->GetByID("someone"), author);
    EXPECT_EQ(signedClass.GetCompany(), &company);
    // The collection holds its own reference and releases it with the class.
    EXPECT_EQ(author->Release(), 1);
}

TEST(ObjectClass, DatatypeClassListsItsInterfacesOnce)
{
    Qev::CDatatypeClassImpl datatypeClass(nullptr, "image", "Image", "");
    const Qev::CDatatypeClassImpl& constant = datatypeClass;
    EXPECT_EQ(datatypeClass.GetInterfaces(), constant.GetInterfaces());
    datatypeClass.GetInterfaces()->Add("kernel", "container");
    EXPECT_TRUE(constant.GetInterfaces()->Contains("kernel", "container"));
}

}  // namespace
