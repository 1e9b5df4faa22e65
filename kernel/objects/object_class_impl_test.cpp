#include "kernel/objects/object_class_impl.h"

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/objects/module_bitmaps.h"

namespace object_class_impl_test {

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

// A decoder that counts its calls: "w x h" gives a picture of that size,
// anything else none.
int g_decodes = 0;
HBITMAP DecodeSize(const std::string& stored)
{
    ++g_decodes;
    int width = 0;
    int height = 0;
    if (std::sscanf(stored.c_str(), "%d x %d", &width, &height) != 2)
        return nullptr;
    return MakeBitmap(width, height);
}

TEST(ObjectClass, DeferredBitmapIsDecodedOnceWhenFirstAskedFor)
{
    g_decodes = 0;
    auto shared = std::make_shared<const Qev::CDeferredBitmap>("5 x 7", &DecodeSize);
    Qev::CPlainObjectClassImpl first(nullptr, "a", "A", "");
    Qev::CSignedClassImpl second(nullptr, "b", "B", "");
    first.SetDeferredBitmap(shared);
    second.SetDeferredBitmap(shared);
    EXPECT_EQ(g_decodes, 0);

    // Asked for from several threads at once: one decoding, one handle.
    std::vector<HBITMAP> seen(8);
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < seen.size(); ++i)
        readers.emplace_back([&, i] { seen[i] = (i % 2 ? second.GetBitmap() : first.GetBitmap()); });
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(g_decodes, 1);
    ASSERT_NE(seen[0], nullptr);
    for (HBITMAP bitmap : seen)
        EXPECT_EQ(bitmap, seen[0]);
    EXPECT_EQ(seen[0]->picture.width(), 5);
    EXPECT_EQ(seen[0]->picture.height(), 7);

    // The picture outlives the table that made it while a class shows it.
    shared.reset();
    EXPECT_EQ(first.GetBitmap()->picture.width(), 5);
    EXPECT_EQ(g_decodes, 1);

    // Setting a bitmap replaces the deferred picture.
    HBITMAP callers = MakeBitmap(2, 3);
    EXPECT_EQ(first.SetBitmap(callers)->picture.width(), 2);
    Qev::DeleteBitmap(callers);
    EXPECT_EQ(first.GetBitmap()->picture.width(), 2);
    EXPECT_EQ(second.GetBitmap()->picture.width(), 5);
}

TEST(ObjectClass, DeferredBitmapThatDoesNotDecodeLeavesTheClassOwn)
{
    g_decodes = 0;
    Qev::CPlainObjectClassImpl plain(nullptr, "a", "A", "");
    HBITMAP callers = MakeBitmap(3, 3);
    HBITMAP own = plain.SetBitmap(callers);
    Qev::DeleteBitmap(callers);
    plain.SetDeferredBitmap(std::make_shared<const Qev::CDeferredBitmap>("not a size", &DecodeSize));
    EXPECT_EQ(plain.GetBitmap(), own);
    EXPECT_EQ(plain.GetBitmap(), own);
    EXPECT_EQ(g_decodes, 1);

    Qev::CPlainObjectClassImpl bare(nullptr, "b", "B", "");
    bare.SetDeferredBitmap(std::make_shared<const Qev::CDeferredBitmap>("", &DecodeSize));
    EXPECT_EQ(bare.GetBitmap(), nullptr);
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

}  // namespace object_class_impl_test
