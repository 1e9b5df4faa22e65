#include "kernel/objects/init_info_impl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/objects/labelled_set_init_info_impl.h"
#include "kernel/objects/sdk_utilities.h"
#include "kernel/objects/test_fixtures/fake_datatype.h"

namespace init_info_impl_test {

using Qev::testing::ObjectModelServices;

template <class T>
struct counted {
    explicit counted(T* object) : p(object) { p->AddRef(); }
    counted(const counted&) = delete;
    counted& operator=(const counted&) = delete;
    ~counted() { p->Release(); }
    T* operator->() const { return p; }
    T* p;
};

std::string Text(Qev::ISerialize* object) { return Qev::SerializeToString(object, false); }

Qev::SERIALIZATION_BUFFER* Block(const std::vector<std::uint8_t>& bytes)
{
    Qev::SERIALIZATION_BUFFER* buffer = Qev::AllocSerializationBuffer(static_cast<std::uint32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), Qev::SerializationBufferData(buffer));
    return buffer;
}

class MatrixInitInfo : public ::testing::Test {
protected:
    Qev::CIntMatrixInitInfoImpl* Make(std::int32_t rows, std::int32_t columns)
    {
        auto* info = new Qev::CIntMatrixInitInfoImpl(services.Context(&services.intMatrixClass));
        info->rows = rows;
        info->columns = columns;
        return info;
    }
    ObjectModelServices services;
};

TEST_F(MatrixInitInfo, TextForm)
{
    counted info(Make(0, 0));
    EXPECT_EQ(Text(info.p), "0x0");

    struct text_case {
        const char* text;
        const char* written;  // null: refused, nothing changes
        std::int32_t rows;
        std::int32_t columns;
    };
    const text_case cases[] = {
        {"3x4", "3x4", 3, 4},          {"-2x+7", "-2x7", -2, 7},        {"3x4x5", nullptr, 0, 0},
        {"3", nullptr, 0, 0},          {"3xfour", nullptr, 0, 0},       {"3x", nullptr, 0, 0},
        {"x4", nullptr, 0, 0},         {"3 x4", nullptr, 0, 0},         {"99999999999x1", nullptr, 0, 0},
        {"", nullptr, 0, 0},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.text);
        info->rows = 0;
        info->columns = 0;
        EXPECT_EQ(info->UnserializeFromText(c.text), c.written != nullptr);
        EXPECT_EQ(info->rows, c.rows);
        EXPECT_EQ(info->columns, c.columns);
        if (c.written) {
            EXPECT_EQ(Text(info.p), c.written);
        }
    }
    EXPECT_FALSE(info->UnserializeFromText(nullptr));
}

TEST_F(MatrixInitInfo, BlockForm)
{
    counted info(Make(3, 258));
    Qev::SERIALIZATION_BUFFER* block = info->Serialize();
    ASSERT_EQ(block->size, 8u);
    const std::vector<std::uint8_t> bytes(Qev::SerializationBufferData(block), Qev::SerializationBufferData(block) + 8);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{3, 0, 0, 0, 2, 1, 0, 0}));
    info->FreeSerializeBuffer(block);

    Qev::SERIALIZATION_BUFFER* shortBlock = Block({1, 0, 0, 0, 2, 0, 0});
    EXPECT_FALSE(info->Unserialize(shortBlock));
    EXPECT_EQ(info->rows, 3);
    Qev::SERIALIZATION_BUFFER* longBlock = Block({5, 0, 0, 0, 6, 0, 0, 0, 9, 9, 9, 9});
    EXPECT_TRUE(info->Unserialize(longBlock));
    EXPECT_EQ(info->rows, 5);
    EXPECT_EQ(info->columns, 6);
    Qev::FreeSerializationBuffer(&shortBlock);
    Qev::FreeSerializationBuffer(&longBlock);
}

TEST_F(MatrixInitInfo, CopyAndCompare)
{
    counted source(Make(2, 5));
    counted target(Make(0, 0));
    target->CopyFrom(source.p);
    EXPECT_EQ(target->rows, 2);
    EXPECT_EQ(target->columns, 5);
    EXPECT_TRUE(target->IsEqual(source.p));
    target->columns = 6;
    EXPECT_FALSE(target->IsEqual(source.p));
}

class LabelledSetInitInfo : public ::testing::Test {
protected:
    Qev::CLabelledSetInitInfoImpl* Make()
    {
        return new Qev::CLabelledSetInitInfoImpl(services.Context(&services.labelledSetClass));
    }
    ObjectModelServices services;
};

TEST_F(LabelledSetInitInfo, TextFormEscapesEachItem)
{
    counted info(Make());
    EXPECT_EQ(Text(info.p), ";;;");
    info->SetCatalogID("kernel");
    info->SetClassID("int");
    EXPECT_EQ(Text(info.p), "kernel;int;;");
    info->SetCatalogID("a;b\\c");
    EXPECT_EQ(Text(info.p), "a\\;b\\\\c;int;;");
    info->SetCatalogID(nullptr);
    EXPECT_STREQ(info->GetCatalogID(), "");
}

TEST_F(LabelledSetInitInfo, RoundTripsInBothFormsWithAnElementInitInfo)
{
    // A labelled set of labelled sets of 3x4 matrices: the element texts nest.
    counted matrix(new Qev::CIntMatrixInitInfoImpl(services.Context(&services.intMatrixClass)));
    matrix->rows = 3;
    matrix->columns = 4;
    counted inner(Make());
    inner->SetCatalogID("kernel");
    inner->SetClassID("int-matrix");
    inner->SetInitInfo(matrix.p);
    counted outer(Make());
    outer->SetCatalogID("kernel");
    outer->SetClassID("labeled_set");
    outer->SetInitInfo(inner.p);
    const std::string text = Text(outer.p);
    EXPECT_EQ(text, "kernel;labeled_set;kernel\\;int-matrix\\;3x4");

    counted fromText(Make());
    ASSERT_TRUE(fromText->UnserializeFromText(text.c_str()));
    EXPECT_EQ(Text(fromText.p), text);
    EXPECT_TRUE(fromText->IsEqual(outer.p));

    Qev::SERIALIZATION_BUFFER* block = outer->Serialize();
    ASSERT_EQ(block->size, text.size());
    counted fromBlock(Make());
    ASSERT_TRUE(fromBlock->Unserialize(block));
    outer->FreeSerializeBuffer(block);
    EXPECT_EQ(Text(fromBlock.p), text);
    auto* element = dynamic_cast<Qev::ILabelledSetInitInfo*>(fromBlock->GetInitInfo());
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(element->GetClassID(), "int-matrix");
    EXPECT_EQ(Text(element->GetInitInfo()), "3x4");
}

TEST_F(LabelledSetInitInfo, KeepsPrivateCopies)
{
    counted matrix(new Qev::CIntMatrixInitInfoImpl(services.Context(&services.intMatrixClass)));
    matrix->rows = 1;
    counted info(Make());
    info->SetInitInfo(matrix.p);
    ASSERT_NE(info->GetInitInfo(), matrix.p);
    matrix->rows = 9;
    EXPECT_EQ(Text(info->GetInitInfo()), "1x0");

    // Copying from itself keeps the ids and takes a fresh copy of the element.
    info->SetCatalogID("kernel");
    Qev::IDatatypeInitInfo* before = info->GetInitInfo();
    info->CopyFrom(info.p);
    EXPECT_STREQ(info->GetCatalogID(), "kernel");
    EXPECT_NE(info->GetInitInfo(), before);
    EXPECT_EQ(Text(info->GetInitInfo()), "1x0");

    info->SetInitInfo(nullptr);
    EXPECT_EQ(info->GetInitInfo(), nullptr);
}

TEST_F(LabelledSetInitInfo, RefusedInputsChangeNothing)
{
    counted info(Make());
    ASSERT_TRUE(info->UnserializeFromText("kernel;int-matrix;2x2"));
    const std::string before = Text(info.p);

    EXPECT_FALSE(info->UnserializeFromText("base;image"));
    EXPECT_FALSE(info->UnserializeFromText(nullptr));
    EXPECT_FALSE(info->Unserialize(nullptr));
    Qev::SERIALIZATION_BUFFER* empty = Block({});
    EXPECT_FALSE(info->Unserialize(empty));
    Qev::FreeSerializationBuffer(&empty);
    EXPECT_THROW(info->UnserializeFromText("kernel;unknown;1"), Qev::ICollectionException);
    EXPECT_EQ(Text(info.p), before);

    // A class without init info: new ids, the element init info stays.
    EXPECT_TRUE(info->UnserializeFromText("kernel;int;5"));
    EXPECT_EQ(Text(info.p), "kernel;int;2x2");

    counted matrix(new Qev::CIntMatrixInitInfoImpl(services.Context(&services.intMatrixClass)));
    EXPECT_THROW(info->CopyFrom(matrix.p), Qev::ICastException);
    EXPECT_THROW(info->CopyFrom(nullptr), Qev::ICastException);
    EXPECT_EQ(Text(info.p), "kernel;int;2x2");
}

}  // namespace init_info_impl_test
