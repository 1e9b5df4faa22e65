#include "kernel/datatypes/list_datatype.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "kernel/datatypes/kernel_scalars_fixture.h"

namespace Qev {
namespace list_datatype_test {

using testing::Held;
using testing::PayloadOf;
using testing::TextOf;
using testing::ThrownText;
using Iterator = Held<IList::iterator>;

class ListDatatype : public testing::KernelScalarsFixture {
protected:
    Held<IList> IntList(const std::vector<std::int32_t>& values = {})
    {
        auto list = Make<IList>("list");
        Held<IListInitInfo> info(dynamic_cast<IListInitInfo*>(services.CreateDatatypeInitInfo("kernel", "list")));
        info->SetCatalogID("kernel");
        info->SetClassID("int");
        list->Init(info.get());
        for (std::int32_t v : values)
            list->PushBack(Int(v).get());
        return list;
    }
    static std::vector<std::int32_t> ValuesOf(IList& list)
    {
        std::vector<std::int32_t> values;
        Iterator it(list.Begin());
        Iterator end(list.End());
        for (; !it->IsEqual(end.get()); it->Next())
            values.push_back(it->Get() ? dynamic_cast<IInt*>(it->Get())->GetValue() : -999);
        return values;
    }
};

TEST_F(ListDatatype, TextAndBinaryForms)
{
    auto list = IntList({1, 2, 3});
    EXPECT_EQ(TextOf(*list), "1;2;3");
    EXPECT_EQ(PayloadOf(*list).bytes, std::string("\x04\x00\x00\x00\x01\x00\x00\x00"
                                                  "\x04\x00\x00\x00\x02\x00\x00\x00"
                                                  "\x04\x00\x00\x00\x03\x00\x00\x00",
                                                  24));
    auto copy = IntList();
    EXPECT_TRUE(copy->UnserializeFromText("4;5"));
    EXPECT_EQ(ValuesOf(*copy), (std::vector<std::int32_t>{4, 5}));
    testing::BlockHolder block(PayloadOf(*list).bytes);
    EXPECT_TRUE(copy->Unserialize(block.block));
    EXPECT_EQ(ValuesOf(*copy), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_TRUE(copy->IsEqual(list.get()));
    EXPECT_TRUE(copy->UnserializeFromText(""));
    EXPECT_EQ(copy->GetCount(), 0);
    EXPECT_TRUE(copy->Unserialize(nullptr));
    EXPECT_EQ(TextOf(*copy), "");
    EXPECT_EQ(PayloadOf(*copy).bytes, "");
}

TEST_F(ListDatatype, FailedReadsKeepTheOldElements)
{
    auto list = IntList({7, 8});
    EXPECT_FALSE(list->UnserializeFromText("1;x;3"));
    EXPECT_EQ(ValuesOf(*list), (std::vector<std::int32_t>{7, 8}));
    const std::string badBlocks[] = {
        std::string("\x04\x00\x00\x00\x01\x00\x00\x00\xFF\xFF\xFF\x7F", 12),  // length past the end
        std::string("\x04\x00\x00\x00\x01\x00\x00\x00\x02\x00", 10),          // cut length word
        std::string("\x02\x00\x00\x00\x01\x00", 6),                              // refused by the element
    };
    for (const auto& bytes : badBlocks) {
        testing::BlockHolder block(bytes);
        EXPECT_FALSE(list->Unserialize(block.block)) << bytes.size();
        EXPECT_EQ(ValuesOf(*list), (std::vector<std::int32_t>{7, 8}));
    }
    auto uninitialised = Make<IList>("list");
    EXPECT_FALSE(uninitialised->UnserializeFromText("1"));
}

TEST_F(ListDatatype, InitInfoText)
{
    auto list = IntList();
    EXPECT_EQ(TextOf(*list->GetInitInfo()), "kernel;int;;");
    Held<IListInitInfo> info(dynamic_cast<IListInitInfo*>(services.CreateDatatypeInitInfo("kernel", "list")));
    EXPECT_TRUE(info->UnserializeFromText("kernel;int-matrix;2x3;ignored"));
    EXPECT_STREQ(info->GetClassID(), "int-matrix");
    ASSERT_NE(info->GetInitInfo(), nullptr);
    EXPECT_EQ(TextOf(*info->GetInitInfo()), "2x3");
    EXPECT_EQ(TextOf(*info), "kernel;int-matrix;2x3");
    EXPECT_FALSE(info->UnserializeFromText("kernel;int"));
    EXPECT_FALSE(info->UnserializeFromText(nullptr));
    EXPECT_STREQ(info->GetClassID(), "int-matrix");
    list->Done();
    EXPECT_EQ(list->GetInitInfo(), nullptr);
}


TEST_F(ListDatatype, InitInfoBlockFormAndCopy)
{
    Held<IListInitInfo> info(dynamic_cast<IListInitInfo*>(services.CreateDatatypeInitInfo("kernel", "list")));
    ASSERT_TRUE(info->UnserializeFromText("kernel;int-matrix;2x3"));
    SERIALIZATION_BUFFER* block = info->Serialize();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(SerializationBufferData(block)), block->size),
              "kernel;int-matrix;2x3");

    Held<IListInitInfo> copy(dynamic_cast<IListInitInfo*>(services.CreateDatatypeInitInfo("kernel", "list")));
    ASSERT_TRUE(copy->Unserialize(block));
    info->FreeSerializeBuffer(block);
    EXPECT_EQ(TextOf(*copy), "kernel;int-matrix;2x3");
    // An empty block holds nothing to read: the init info keeps what it has.
    const SERIALIZATION_BUFFER empty{};
    EXPECT_TRUE(copy->Unserialize(&empty));
    EXPECT_EQ(TextOf(*copy), "kernel;int-matrix;2x3");

    Held<IListInitInfo> other(dynamic_cast<IListInitInfo*>(services.CreateDatatypeInitInfo("kernel", "list")));
    other->CopyFrom(info.get());
    EXPECT_EQ(TextOf(*other), "kernel;int-matrix;2x3");
    EXPECT_NE(other->GetInitInfo(), info->GetInitInfo());
}
TEST_F(ListDatatype, CloneAndReferenceForms)
{
    auto value = Int(5);
    auto list = IntList();
    list->Assign(3, value.get());
    EXPECT_EQ(ValuesOf(*list), (std::vector<std::int32_t>{5, 5, 5}));
    dynamic_cast<IInt*>(list->Front())->SetValue(6);
    EXPECT_EQ(ValuesOf(*list), (std::vector<std::int32_t>{6, 6, 6}));
    EXPECT_EQ(value->GetValue(), 5);

    auto resized = IntList();
    resized->Resize(3, value.get());
    dynamic_cast<IInt*>(resized->Front())->SetValue(9);
    EXPECT_EQ(ValuesOf(*resized), (std::vector<std::int32_t>{9, 5, 5}));
    resized->Resize(1);
    EXPECT_EQ(resized->GetCount(), 1);

    auto refs = IntList();
    refs->PushBackRef(value.get());
    refs->PushFrontRef(value.get());
    value->SetValue(11);
    EXPECT_EQ(ValuesOf(*refs), (std::vector<std::int32_t>{11, 11}));
    refs->PushBack(Int(1).get());
    refs->Remove(value.get());
    EXPECT_EQ(ValuesOf(*refs), (std::vector<std::int32_t>{1}));

    auto nulls = IntList();
    nulls->Resize(2);
    EXPECT_EQ(TextOf(*nulls), ";;");
}

TEST_F(ListDatatype, InsertAndErase)
{
    auto source = IntList({1, 2, 3});
    auto target = IntList({10});
    Iterator position(target->Begin());
    Iterator first(std::as_const(*source).Begin());
    Iterator last(std::as_const(*source).End());
    target->Insert(position.get(), first.get(), last.get());
    EXPECT_EQ(ValuesOf(*target), (std::vector<std::int32_t>{3, 2, 1, 10}));

    Iterator at(target->Begin());
    at->Next();
    Iterator next(target->Erase(at.get()));
    EXPECT_EQ(dynamic_cast<IInt*>(next->Get())->GetValue(), 1);
    Iterator end(target->End());
    Iterator wrapped(target->Erase(end.get()));
    EXPECT_EQ(dynamic_cast<IInt*>(wrapped->Get())->GetValue(), 3);
    EXPECT_EQ(ValuesOf(*target), (std::vector<std::int32_t>{3, 1, 10}));

    Iterator inserted(target->Insert(end.get(), Int(4).get()));
    EXPECT_EQ(dynamic_cast<IInt*>(inserted->Get())->GetValue(), 4);
    target->InsertRef(inserted.get(), 2, Int(0).get());
    EXPECT_EQ(ValuesOf(*target), (std::vector<std::int32_t>{3, 1, 10, 0, 0, 4}));
    Iterator from(target->Begin());
    Iterator to(target->End());
    Iterator afterErase(target->Erase(from.get(), to.get()));
    EXPECT_TRUE(target->IsEmpty());
}

TEST_F(ListDatatype, IteratorsKeepTheirConstness)
{
    auto list = IntList({1});
    Iterator constant(std::as_const(*list).Begin());
    Iterator mutableIt(list->Begin());
    auto text = [](auto&& f) {
        try {
            f();
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(text([&] { constant->Get(); }), "Iterator constness mismatch");
    EXPECT_EQ(text([&] { mutableIt->GetConst(); }), "Iterator constness mismatch");
    EXPECT_EQ(text([&] { list->Erase(constant.get()); }), "Iterator constness mismatch");
    EXPECT_EQ(text([&] { list->Insert(mutableIt.get(), mutableIt.get(), mutableIt.get()); }),
              "Iterator constness mismatch");
    EXPECT_FALSE(constant->IsEqual(mutableIt.get()));
    Iterator clone(static_cast<IList::iterator*>(mutableIt->Clone()));
    EXPECT_TRUE(clone->IsEqual(mutableIt.get()));
    mutableIt->Next();
    mutableIt->Next();
    EXPECT_TRUE(clone->IsEqual(mutableIt.get()));
    EXPECT_EQ(ThrownText([&] { list->RBegin(); }), "NOTIMPL");
    EXPECT_EQ(ThrownText([&] { list->Sort(); }), "NOTIMPL");
}

TEST_F(ListDatatype, SpliceMergeReverseAndPops)
{
    auto a = IntList({1, 2});
    auto b = IntList({3});
    Iterator end(a->End());
    a->Splice(end.get(), b.get());
    EXPECT_EQ(ValuesOf(*a), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_TRUE(b->IsEmpty());
    a->Reverse();
    EXPECT_EQ(ValuesOf(*a), (std::vector<std::int32_t>{3, 2, 1}));
    b->Merge(a.get());
    EXPECT_EQ(b->GetCount(), 3);
    EXPECT_TRUE(a->IsEmpty());
    a->PopBack();
    a->PopFront();
    EXPECT_EQ(ThrownText([&] { a->Front(); }), "The list is empty.\n");
    EXPECT_EQ(ThrownText([&] { a->Merge(nullptr); }), "Invalid type cast.\n");
}

TEST_F(ListDatatype, CopyFromClonesAndSwapExchanges)
{
    auto source = IntList({1, 2});
    auto copy = IntList({9});
    copy->CopyFrom(source.get());
    dynamic_cast<IInt*>(copy->Front())->SetValue(7);
    EXPECT_EQ(ValuesOf(*source), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(ThrownText([&] { copy->CopyFrom(Int(1).get()); }), "Invalid type cast.\n");
    EXPECT_EQ(ValuesOf(*copy), (std::vector<std::int32_t>{7, 2}));
    auto other = Make<IList>("list");
    copy->Swap(other.get());
    EXPECT_TRUE(copy->IsEmpty());
    EXPECT_EQ(copy->GetInitInfo(), nullptr);
    EXPECT_EQ(ValuesOf(*other), (std::vector<std::int32_t>{7, 2}));
}

}  // namespace list_datatype_test
}  // namespace Qev
