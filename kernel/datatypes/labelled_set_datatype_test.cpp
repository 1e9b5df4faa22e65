#include "kernel/datatypes/labelled_set_datatype.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "kernel/datatypes/kernel_scalars_fixture.h"

namespace Qev {
namespace labelled_set_datatype_test {

using testing::Held;
using testing::PayloadOf;
using testing::TextOf;
using testing::ThrownText;
using Iterator = Held<ILabelledSet::iterator_type>;

class LabelledSet : public testing::KernelScalarsFixture {
protected:
    Held<ILabelledSet> IntSet(const std::vector<std::pair<const char*, std::int32_t>>& items = {})
    {
        auto set = Make<ILabelledSet>("labeled_set");
        Held<ILabelledSetInitInfo> info(
            dynamic_cast<ILabelledSetInitInfo*>(services.CreateDatatypeInitInfo("kernel", "labeled_set")));
        info->SetCatalogID("kernel");
        info->SetClassID("int");
        set->Init(info.get());
        for (const auto& [label, value] : items)
            set->SetItem(Int(value).get(), label);
        return set;
    }
    static std::string Labels(ILabelledSet& set)
    {
        std::string labels;
        Iterator it(set.Begin());
        Iterator end(set.End());
        for (; !it->IsEqual(end.get()); it->Next())
            labels += std::string("[") + it->GetLabel() + "]";
        return labels;
    }
    static std::int32_t ValueAt(ILabelledSet& set, const char* label)
    {
        return dynamic_cast<IInt*>(set.GetItem(label))->GetValue();
    }
};

TEST_F(LabelledSet, LabelsAreOrderedAsBytes)
{
    auto set = IntSet({{"b", 1}, {"a", 2}, {"B", 3}, {"", 4}});
    EXPECT_EQ(Labels(*set), "[][B][a][b]");
    set->SetItem(Int(9).get(), nullptr);
    EXPECT_EQ(ValueAt(*set, ""), 9);
    EXPECT_EQ(set->GetCount(), 4);
}

TEST_F(LabelledSet, AddItemClonesInsertStoresSetItemReplaces)
{
    auto set = IntSet({{"x", 1}});
    auto item = Int(5);
    Iterator existing(set->AddItem("x", item.get()));
    EXPECT_STREQ(existing->GetLabel(), "x");
    EXPECT_EQ(ValueAt(*set, "x"), 1);
    Iterator added(set->AddItem("y", item.get()));
    item->SetValue(6);
    EXPECT_EQ(ValueAt(*set, "y"), 5);
    Iterator inserted(set->Insert("z", item.get()));
    item->SetValue(7);
    EXPECT_EQ(ValueAt(*set, "z"), 7);
    set->SetItem(Int(2).get(), "x");
    EXPECT_EQ(ValueAt(*set, "x"), 2);
    EXPECT_EQ(ThrownText([&] { set->GetItem("missing"); }), "CLabelledCollectionImpl -- item not found");
    EXPECT_FALSE(set->Contains("missing"));
    set->Remove("missing");
    EXPECT_EQ(set->GetCount(), 3);
}

TEST_F(LabelledSet, TextForm)
{
    auto set = IntSet({{"x", 1}, {"y", 2}});
    EXPECT_EQ(TextOf(*set), "x;1;y;2");
    auto odd = IntSet({{"a;b\\", 3}});
    EXPECT_EQ(TextOf(*odd), "a\\;b\\\\;3");
    auto read = IntSet({{"old", 0}});
    EXPECT_TRUE(read->UnserializeFromText("a\\;b\\\\;3"));
    EXPECT_EQ(ValueAt(*read, "a;b\\"), 3);
    EXPECT_TRUE(read->UnserializeFromText("k;1;k;2"));
    EXPECT_EQ(ValueAt(*read, "k"), 2);
    EXPECT_EQ(read->GetCount(), 1);
    EXPECT_FALSE(read->UnserializeFromText("a;1;b"));
    EXPECT_FALSE(read->UnserializeFromText("a;one"));
    EXPECT_EQ(TextOf(*read), "k;2");
    EXPECT_TRUE(read->UnserializeFromText(nullptr));
    EXPECT_TRUE(read->IsEmpty());
    EXPECT_EQ(TextOf(*read), "");
}

TEST_F(LabelledSet, BinaryForm)
{
    auto set = IntSet({{"a", 1}, {"bc", 2}});
    const std::string bytes = PayloadOf(*set).bytes;
    EXPECT_EQ(bytes, std::string("a\0\x04\x00\x00\x00\x01\x00\x00\x00"
                                 "bc\0\x04\x00\x00\x00\x02\x00\x00\x00",
                                 21));
    auto read = IntSet({{"old", 0}});
    testing::BlockHolder block(bytes);
    EXPECT_TRUE(read->Unserialize(block.block));
    EXPECT_TRUE(read->IsEqual(set.get()));
    const std::string bad[] = {
        std::string("abc", 3),                                   // a label without its end
        std::string("a\0\x04\x00\x00\x00\x01\x00", 8),           // a block past the end
        std::string("a\0\x02\x00\x00\x00\x01\x00", 8),           // refused by the element
        std::string("a\0\x04\x00", 4),                           // a cut length word
    };
    for (const auto& b : bad) {
        testing::BlockHolder badBlock(b);
        EXPECT_FALSE(read->Unserialize(badBlock.block)) << b.size();
        EXPECT_EQ(read->GetCount(), 2) << b.size();
    }
    EXPECT_TRUE(read->Unserialize(nullptr));
    EXPECT_TRUE(read->IsEmpty());
    EXPECT_EQ(PayloadOf(*read).bytes, "");
}

TEST_F(LabelledSet, CopyFromClonesSwapExchangesInitInfoStays)
{
    auto source = IntSet({{"x", 1}});
    auto copy = IntSet();
    copy->CopyFrom(source.get());
    dynamic_cast<IInt*>(copy->GetItem("x"))->SetValue(5);
    EXPECT_EQ(ValueAt(*source, "x"), 1);
    EXPECT_EQ(ThrownText([&] { copy->CopyFrom(Int(1).get()); }), "Invalid type cast.\n");

    auto other = Make<ILabelledSet>("labeled_set");
    IDatatypeInitInfo* before = copy->GetInitInfo();
    copy->Swap(other.get());
    EXPECT_TRUE(copy->IsEmpty());
    EXPECT_EQ(ValueAt(*other, "x"), 5);
    EXPECT_EQ(other->GetInitInfo(), before);
    other->Done();
    EXPECT_EQ(other->GetCount(), 1);
    EXPECT_EQ(TextOf(*other->GetInitInfo()), "kernel;int;;");
}

TEST_F(LabelledSet, EraseNeedsMutableIteratorsOfThisSet)
{
    auto set = IntSet({{"a", 1}, {"b", 2}, {"c", 3}});
    Iterator constant(std::as_const(*set).Begin());
    Iterator first(set->Begin());
    EXPECT_THROW(set->Erase(constant.get()), std::runtime_error);
    Iterator next(set->Erase(first.get()));
    EXPECT_STREQ(next->GetLabel(), "b");
    auto otherSet = IntSet({{"z", 0}});
    Iterator foreign(otherSet->Begin());
    EXPECT_EQ(ThrownText([&] { set->Erase(foreign.get()); }), "Invalid type cast.\n");
    EXPECT_EQ(Labels(*set), "[b][c]");
}

// Which changes give a set a new items version, and that its arrays then
// hold what a walk of the set finds.
TEST_F(LabelledSet, ItemsVersionFollowsLabelsAndItemsNotValues)
{
    using Change = std::function<void(ILabelledSet&)>;
    const struct {
        const char* name;
        Change change;
        bool changes;
    } cases[] = {
        {"a value changed in place", [](ILabelledSet& s) { dynamic_cast<IInt*>(s.GetItem("b"))->SetValue(7); }, false},
        {"only read", [](ILabelledSet& s) { Iterator(s.Find("b")); EXPECT_TRUE(s.Contains("a")); PayloadOf(s); },
         false},
        {"an item stored anew", [this](ILabelledSet& s) { s.SetItem(Int(7).get(), "b"); }, true},
        {"an item added", [this](ILabelledSet& s) { Iterator(s.AddItem("d", Int(4).get())); }, true},
        {"an item added under a label taken", [this](ILabelledSet& s) { Iterator(s.AddItem("b", Int(4).get())); },
         false},
        {"inserted under a label taken", [this](ILabelledSet& s) { Iterator(s.Insert("c", Int(4).get())); }, false},
        {"a label removed", [](ILabelledSet& s) { s.Remove("a"); }, true},
        {"a missing label removed", [](ILabelledSet& s) { s.EraseLabel("z"); }, false},
        {"an item erased", [](ILabelledSet& s) { Iterator at(s.Begin()); Iterator(s.Erase(at.get())); }, true},
        {"a range erased",
         [](ILabelledSet& s) {
             Iterator from(s.Begin());
             Iterator to(s.Find("c"));
             Iterator(s.Erase(from.get(), to.get()));
         },
         true},
        {"cleared", [](ILabelledSet& s) { s.Clear(); }, true},
        {"copied from another", [this](ILabelledSet& s) { s.CopyFrom(IntSet({{"a", 1}, {"b", 2}, {"c", 3}}).get()); },
         true},
        {"swapped with another", [this](ILabelledSet& s) { s.Swap(IntSet({{"x", 9}}).get()); }, true},
        {"read from a text", [](ILabelledSet& s) { EXPECT_TRUE(s.UnserializeFromText("a;1;b;5")); }, true},
        {"a text that does not read", [](ILabelledSet& s) { EXPECT_FALSE(s.UnserializeFromText("a;1;b")); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto set = IntSet({{"a", 1}, {"b", 2}, {"c", 3}});
        auto& arrays = dynamic_cast<ILabelledItemArrays&>(*set);
        const std::uint64_t before = arrays.GetItemsVersion();
        EXPECT_NE(before, 0u);
        IDatatype* const* items = nullptr;
        EXPECT_EQ(arrays.GetItemArrays(&items, nullptr), 3);
        c.change(*set);
        EXPECT_EQ(arrays.GetItemsVersion() != before, c.changes);
        const char* const* labels = nullptr;
        const std::int32_t count = arrays.GetItemArrays(&items, &labels);
        ASSERT_EQ(count, set->GetCount());
        std::string walked, listed;
        Iterator at(set->Begin());
        Iterator end(set->End());
        for (std::int32_t k = 0; !at->IsEqual(end.get()); at->Next(), ++k) {
            walked += std::string("[") + at->GetLabel() + "]";
            listed += std::string("[") + labels[k] + "]";
            EXPECT_EQ(items[k], at->Get()) << labels[k];
        }
        EXPECT_EQ(listed, walked);
    }
    // Two sets never share a version.
    auto one = IntSet({{"a", 1}});
    auto two = IntSet({{"a", 1}});
    EXPECT_NE(dynamic_cast<ILabelledItemArrays&>(*one).GetItemsVersion(),
              dynamic_cast<ILabelledItemArrays&>(*two).GetItemsVersion());
}

}  // namespace labelled_set_datatype_test
}  // namespace Qev

namespace Qev {
namespace labelled_set_datatype_test {

// The shared base on its own: each element carries its class in both forms.
class BaseLabelledSet final : public CLabelledSetImplBase<ILabelledSet> {
public:
    using CLabelledSetImplBase::CLabelledSetImplBase;
};

class LabelledSetBaseForms : public testing::KernelScalarsFixture {
protected:
    testing::Held<ILabelledSet> Set() { return testing::Held<ILabelledSet>(services.MakeObject<BaseLabelledSet>()); }
};

TEST_F(LabelledSetBaseForms, ElementsCarryTheirClass)
{
    auto set = Set();
    set->SetItem(Int(5).get(), "a");
    set->SetItem(MakeWith<IString>("string", "x;y").get(), "b");
    EXPECT_EQ(testing::TextOf(*set), "a;kernel;int;5;b;kernel;string;x\\;y");
    EXPECT_EQ(testing::PayloadOf(*set).bytes.substr(0, 21),
              std::string("a\0kernel\0int\0\x04\x00\x00\x00\x05\x00\x00\x00", 21));

    auto read = Set();
    EXPECT_TRUE(read->UnserializeFromText(testing::TextOf(*set).c_str()));
    EXPECT_TRUE(read->IsEqual(set.get()));
    testing::BlockHolder block(testing::PayloadOf(*set).bytes);
    auto fromBlock = Set();
    EXPECT_TRUE(fromBlock->Unserialize(block.block));
    EXPECT_STREQ(dynamic_cast<IString*>(fromBlock->GetItem("b"))->GetValue(), "x;y");

    EXPECT_FALSE(read->UnserializeFromText("a;kernel;int"));
    EXPECT_FALSE(read->UnserializeFromText("a;kernel;nosuchclass;1"));
    EXPECT_EQ(read->GetCount(), 2);
    EXPECT_EQ(read->GetInitInfo(), nullptr);
}

}  // namespace labelled_set_datatype_test
}  // namespace Qev
