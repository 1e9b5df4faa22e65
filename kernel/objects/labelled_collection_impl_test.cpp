#include "kernel/objects/labelled_collection_impl.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace labelled_collection_impl_test {

// A counted item that reports its own deletion.
class Item : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<tqc::I_ReferenceCountedClass>>> {
public:
    Item(std::string name, int* deleted) : name(std::move(name)), m_deleted(deleted) {}
    ~Item() override
    {
        if (m_deleted)
            ++*m_deleted;
    }
    std::string name;

private:
    int* m_deleted;
};

using Collection = Qev::CLabelledCollectionImpl<Qev::ILabelledCollection<Item>>;
using Iterator = Qev::ILabelledBidirectionalIteratorBase<Item>;

// Holds a new iterator for the scope of a test.
class held {
public:
    explicit held(Iterator* it) : m_it(it) { m_it->AddRef(); }
    explicit held(Qev::IIteratorBase* it) : held(dynamic_cast<Iterator*>(it)) {}
    held(const held&) = delete;
    held& operator=(const held&) = delete;
    ~held() { m_it->Release(); }
    Iterator* operator->() const { return m_it; }
    Iterator* get() const { return m_it; }
    const Iterator* constant() const { return m_it; }

private:
    Iterator* m_it;
};

class LabelledCollection : public ::testing::Test {
protected:
    LabelledCollection() { collection->AddRef(); }
    ~LabelledCollection() override { collection->Release(); }

    Item* Make(const char* name) { return new Item(name, &deleted); }

    // The labels in collection order, walked with constant iterators.
    std::vector<std::string> Labels() const
    {
        const Collection* c = collection;
        std::vector<std::string> labels;
        held it(c->Begin());
        held end(c->End());
        for (; !it->IsEqual(end.get()); it->Next())
            labels.push_back(it->GetLabel());
        return labels;
    }

    int deleted = 0;
    Collection* collection = new Collection();
};

TEST_F(LabelledCollection, KeepsByteWiseLabelOrderAndReplacesPerLabel)
{
    collection->SetItem(Make("b"), "B");
    collection->SetItem(Make("a"), "A");
    collection->SetItem(Make("lower a"), "a");
    EXPECT_EQ(Labels(), (std::vector<std::string>{"A", "B", "a"}));
    EXPECT_EQ(collection->GetCount(), 3);
    EXPECT_EQ(collection->GetSize(), 3);

    collection->SetItem(Make("b2"), "B");
    EXPECT_EQ(collection->GetCount(), 3);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(collection->GetItem("B")->name, "b2");

    collection->SetItem(nullptr, "empty");
    EXPECT_TRUE(collection->Contains("empty"));
    EXPECT_EQ(collection->GetItem("empty"), nullptr);
}

TEST_F(LabelledCollection, InsertKeepsAnEarlierItem)
{
    collection->SetItem(Make("first"), "x");
    Item* other = Make("other");
    other->AddRef();
    {
        held at(collection->Insert("x", other));
        EXPECT_EQ(at->Get()->name, "first");
        EXPECT_STREQ(at->GetLabel(), "x");
    }
    EXPECT_EQ(collection->GetCount(), 1);
    {
        held at(collection->Insert("y", other));
        EXPECT_EQ(at->Get(), other);
    }
    EXPECT_EQ(collection->GetCount(), 2);
    other->Release();
}

TEST_F(LabelledCollection, AbsentLabels)
{
    try {
        collection->GetItem("missing");
        FAIL() << "GetItem of an absent label must raise";
    } catch (const Qev::ILogicException& e) {
        EXPECT_STREQ(e.GetDescription(), "CLabelledCollectionImpl -- item not found");
    }
    EXPECT_FALSE(collection->Contains("missing"));
    collection->Remove("missing");
    collection->EraseLabel("missing");
    const Collection* constant = collection;
    held foundConst(constant->Find("missing"));
    held endConst(constant->End());
    held foundMutable(collection->Find("missing"));
    held endMutable(collection->End());
    EXPECT_TRUE(foundConst->IsEqual(endConst.get()));
    EXPECT_TRUE(foundMutable->IsEqual(endMutable.get()));
    // Iterators of the two kinds are never equal, even at the same position.
    EXPECT_FALSE(foundConst->IsEqual(endMutable.get()));
    EXPECT_FALSE(foundConst->IsEqual(nullptr));
}

TEST_F(LabelledCollection, EraseRangesAndPositions)
{
    for (const char* label : {"a", "b", "c"})
        collection->SetItem(Make(label), label);
    {
        held first(collection->Begin());
        held last(collection->Find("b"));
        held next(collection->Erase(first.get(), last.get()));
        // The returned position is the label after last.
        EXPECT_STREQ(next->GetLabel(), "c");
    }
    EXPECT_EQ(Labels(), (std::vector<std::string>{"b", "c"}));
    {
        held at(collection->Find("b"));
        held next(collection->Erase(at.get()));
        EXPECT_STREQ(next->GetLabel(), "c");
    }
    collection->SetItem(Make("d"), "d");
    {
        held first(collection->Begin());
        held last(collection->End());
        held next(collection->Erase(first.get(), last.get()));
        held end(collection->End());
        EXPECT_TRUE(next->IsEqual(end.get()));
    }
    EXPECT_TRUE(collection->IsEmpty());
    EXPECT_EQ(deleted, 4);
}

TEST_F(LabelledCollection, AReversedRangeIsRefusedAndErasesNothing)
{
    for (const char* label : {"a", "b", "c"})
        collection->SetItem(Make(label), label);
    const std::pair<const char*, const char*> ranges[] = {{"c", "a"}, {"b", "a"}, {nullptr, "b"}};
    for (const auto& [from, to] : ranges) {
        held first(from ? collection->Find(from) : collection->End());
        held last(collection->Find(to));
        try {
            collection->Erase(first.get(), last.get());
            ADD_FAILURE() << "a reversed range was accepted";
        } catch (const Qev::ILogicException& e) {
            EXPECT_STREQ(e.GetDescription(), "CLabelledCollectionImpl -- the range ends before it starts");
        }
    }
    EXPECT_EQ(Labels(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(deleted, 0);
    // An empty range is no reversed one.
    held at(collection->Find("b"));
    held again(collection->Find("b"));
    held next(collection->Erase(at.get(), again.get()));
    EXPECT_STREQ(next->GetLabel(), "c");
    EXPECT_EQ(Labels(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(LabelledCollection, IteratorsOfTheWrongKindOrCollectionAreRefused)
{
    collection->SetItem(Make("a"), "a");
    const Collection* constant = collection;
    held constantBegin(constant->Begin());
    held mutableBegin(collection->Begin());

    const auto mismatch = [](auto&& call) {
        try {
            call();
            return std::string("no exception");
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
    };
    EXPECT_EQ(mismatch([&] { constantBegin->Get(); }), "Iterator constness mismatch");
    EXPECT_EQ(mismatch([&] { constantBegin->Clone(); }), "Iterator constness mismatch");
    EXPECT_EQ(mismatch([&] { mutableBegin.constant()->GetConst(); }), "Iterator constness mismatch");
    EXPECT_EQ(mismatch([&] { mutableBegin.constant()->Clone(); }), "Iterator constness mismatch");
    EXPECT_EQ(mismatch([&] { collection->Erase(constantBegin.get()); }), "Iterator constness mismatch");
    EXPECT_EQ(collection->GetCount(), 1);

    Collection foreign;
    held foreignBegin(foreign.Begin());
    EXPECT_THROW(collection->Erase(foreignBegin.get()), Qev::ICastException);

    held clone(mutableBegin->Clone());
    EXPECT_TRUE(clone->IsEqual(mutableBegin.get()));
    held constantClone(constantBegin.constant()->Clone());
    EXPECT_TRUE(constantClone->IsEqual(constantBegin.get()));
}

TEST_F(LabelledCollection, IteratorsMoveBothWays)
{
    for (const char* label : {"a", "b"})
        collection->SetItem(Make(label), label);
    held it(collection->End());
    it->Next();  // stays at End
    it->Previous();
    EXPECT_STREQ(it->GetLabel(), "b");
    it->Previous();
    EXPECT_STREQ(it->GetLabel(), "a");
    EXPECT_THROW(it->Previous(), std::out_of_range);
    held end(collection->End());
    EXPECT_THROW(end->GetLabel(), std::out_of_range);
}

TEST_F(LabelledCollection, AcceptVisitsEveryLabelOnceInOrder)
{
    struct recorder : Qev::ILabelledCollectionConstVisitor<Item> {
        bool Visit(const char* label, Item* item) override
        {
            seen.push_back(std::string(label) + "=" + (item ? item->name : "null"));
            return false;
        }
        std::vector<std::string> seen;
    };
    collection->SetItem(Make("two"), "2");
    collection->SetItem(Make("one"), "1");
    collection->Accept(nullptr);
    recorder visitor;
    collection->Accept(&visitor);
    static_cast<const Collection*>(collection)->Accept(&visitor);
    EXPECT_EQ(visitor.seen, (std::vector<std::string>{"1=one", "2=two", "1=one", "2=two"}));
}

}  // namespace labelled_collection_impl_test
