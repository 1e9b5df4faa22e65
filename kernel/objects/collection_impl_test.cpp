#include "kernel/objects/collection_impl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kernel/objects/compact_recursive_mutex.h"

namespace collection_impl_test {

class Item : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<tqc::I_ReferenceCountedClass>>> {
public:
    explicit Item(const char* id = "", int* deleted = nullptr) : m_id(id), m_deleted(deleted) {}
    ~Item() override
    {
        if (m_deleted)
            ++*m_deleted;
    }
    const char* GetID() const { return m_id; }
    int Count()
    {
        AddRef();
        return Release();
    }

private:
    const char* m_id;
    int* m_deleted;
};

// A stack item that keeps a reference on itself, so collections never delete it.
struct Held : Item {
    explicit Held(const char* id = "") : Item(id) { AddRef(); }
};

using Collection = Qev::CCollectionImpl<Qev::ICollection<Item>>;
using ClassCollection = Qev::CObjectClassCollectionImpl<Qev::IObjectClassCollection<Item>>;

std::string RangeMessage(int requested, int high)
{
    return Qev::CCollectionExceptionImpl(requested, 0, high).GetDescription();
}

template <class F>
std::string MessageOf(F&& f)
{
    try {
        f();
    } catch (const Qev::ICollectionException& e) {
        return e.GetDescription();
    }
    return "<none>";
}

TEST(Collection, IndexChecksReportTheRange)
{
    Collection collection;
    EXPECT_EQ(MessageOf([&] { collection.GetAt(0); }), RangeMessage(0, -1));
    Held a, b, c;
    collection.Add(&a);
    collection.Add(&b);
    collection.Add(&c);
    EXPECT_EQ(MessageOf([&] { collection.GetAt(3); }), RangeMessage(3, 2));
    EXPECT_EQ(MessageOf([&] { collection.GetAt(-1); }), RangeMessage(-1, 2));
    EXPECT_EQ(MessageOf([&] { collection.Remove(&a); }), "<none>");
    collection.Clear();
}

TEST(Collection, ElementsHoldOneReferenceEach)
{
    int deleted = 0;
    auto* item = new Item("x", &deleted);
    item->AddRef();
    {
        auto* collection = new Collection;
        collection->AddRef();
        EXPECT_EQ(collection->Add(item), 0);
        EXPECT_EQ(collection->Add(item), 1);
        EXPECT_EQ(item->Count(), 3);
        collection->Remove(item);
        EXPECT_EQ(collection->GetCount(), 1);
        EXPECT_EQ(collection->GetAt(0), item);
        collection->SetAt(0, item);
        EXPECT_EQ(item->Count(), 2);
        collection->Release();
    }
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(item->Release(), 0);
    EXPECT_EQ(deleted, 1);
}

TEST(Collection, ClearDeletesWhatItHoldsAlone)
{
    int deleted = 0;
    Collection collection;
    collection.Add(new Item("a", &deleted));
    collection.Add(new Item("b", &deleted));
    collection.Clear();
    EXPECT_EQ(deleted, 2);
    EXPECT_TRUE(collection.IsEmpty());
}

TEST(Collection, EveryLengthKeepsItsOrderThroughAddsRemovalsAndClear)
{
    // One element lies in place, more apart: lengths on both sides, each
    // element removed in turn, the collection cleared and filled again.
    for (int length = 0; length <= 6; ++length) {
        for (int removed = 0; removed < std::max(length, 1); ++removed) {
            int deleted = 0;
            Collection collection;
            std::vector<Item*> items;
            for (int i = 0; i < length; ++i) {
                items.push_back(new Item("", &deleted));
                EXPECT_EQ(collection.Add(items.back()), i);
            }
            ASSERT_EQ(collection.GetCount(), length);
            EXPECT_EQ(collection.IsEmpty(), length == 0);
            if (length > 0) {
                collection.RemoveAt(removed);
                EXPECT_EQ(deleted, 1);
                items.erase(items.begin() + removed);
            }
            ASSERT_EQ(collection.GetCount(), static_cast<int>(items.size()));
            for (int i = 0; i < collection.GetCount(); ++i)
                EXPECT_EQ(collection.GetAt(i), items[static_cast<std::size_t>(i)]) << length << " " << removed;
            collection.Clear();
            EXPECT_EQ(deleted, length);
            EXPECT_TRUE(collection.IsEmpty());
            Item* kept = new Item("", &deleted);
            kept->AddRef();
            collection.Add(kept);
            collection.Add(kept);
            EXPECT_EQ(collection.GetCount(), 2);
            EXPECT_EQ(kept->Count(), 3);
            collection.Remove(kept);
            EXPECT_EQ(collection.GetAt(0), kept);
            collection.Clear();
            EXPECT_EQ(kept->Count(), 1);
            kept->Release();
            EXPECT_EQ(deleted, length + 1);
        }
    }
}

TEST(Collection, RemoveOfAMissingItemNamesThePointer)
{
    Held a, b;
    Collection collection;
    collection.Add(&a);
    EXPECT_EQ(MessageOf([&] { collection.Remove(&b); }),
              Qev::CCollectionExceptionImpl(static_cast<const void*>(&b)).GetDescription());
    collection.RemoveAt(0);
    EXPECT_EQ(MessageOf([&] { collection.Remove(&a); }), RangeMessage(0, -1));
}

TEST(ClassCollection, FindsByIdAfterContains)
{
    Held a("int"), b("double"), c("");
    ClassCollection collection;
    collection.Add(&a);
    collection.Add(&b);
    collection.Add(&c);
    EXPECT_TRUE(collection.Contains("double"));
    EXPECT_EQ(collection.GetByID("double"), &b);
    EXPECT_EQ(collection.IndexOf("int"), 0);
    EXPECT_EQ(collection.IndexOf(""), 2);
    EXPECT_FALSE(collection.Contains("Int"));
    EXPECT_EQ(MessageOf([&] { collection.IndexOf("bool"); }),
              Qev::CCollectionExceptionImpl("bool").GetDescription());
    collection.Clear();
    EXPECT_EQ(MessageOf([&] { collection.IndexOf("int"); }), RangeMessage(0, -1));
}

// An item that carries an instance id, for the object collection.
struct Object : Held {
    explicit Object(Qev::INST_ID id) : instanceID(id) {}
    Qev::INST_ID GetInstanceID() const { return instanceID; }
    Qev::INST_ID instanceID;
};
using ObjectCollection = Qev::CObjectCollectionImpl<Object>;

TEST(ObjectCollection, FindsAndRemovesByInstanceID)
{
    ObjectCollection objects;
    Object a(7);
    Object b(9);
    objects.Add(&a);
    objects.Add(&b);
    EXPECT_TRUE(objects.Contains(Qev::INST_ID{9}));
    EXPECT_FALSE(objects.Contains(Qev::INST_ID{8}));
    EXPECT_EQ(objects.IndexOf(Qev::INST_ID{9}), 1);
    EXPECT_EQ(objects.GetByInstID(7), &a);
    EXPECT_EQ(MessageOf([&] { objects.IndexOf(Qev::INST_ID{8}); }),
              Qev::CCollectionExceptionImpl(Qev::INST_ID{8}).GetDescription());

    objects.Remove(Qev::INST_ID{7});
    EXPECT_EQ(objects.GetCount(), 1);
    EXPECT_EQ(objects.GetAt(0), &b);
    EXPECT_EQ(MessageOf([&] { objects.Remove(Qev::INST_ID{7}); }),
              Qev::CCollectionExceptionImpl(Qev::INST_ID{7}).GetDescription());
    EXPECT_EQ(objects.GetCount(), 1);
    objects.Clear();
}

// Threads that take the collections' lock again while they hold it, and
// others that wait for it, each see the counter alone: every increment lands.
TEST(CompactRecursiveMutex, ExcludesOtherThreadsAndLetsItsOwnerLockAgain)
{
    Qev::detail::compact_recursive_mutex lock;
    long counter = 0;
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                const std::lock_guard outer(lock);
                const long seen = counter;
                {
                    const std::lock_guard inner(lock);
                    counter = seen + 1;
                }
                if (i % 1000 == 0)
                    std::this_thread::yield();  // holding it, so that others wait
                counter += 1;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 2L * kThreads * kRounds);
}

// A collection filled and read from many threads at once, through operations
// that call one another under the lock, holds every element once.
TEST(Collection, ManyThreadsAddAndReadAtOnce)
{
    constexpr int kThreads = 8;
    constexpr int kItems = 2000;
    std::vector<Held> items(kThreads * kItems);
    Collection collection;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kItems; ++i) {
                Held& item = items[static_cast<std::size_t>(t * kItems + i)];
                collection.Add(&item);
                EXPECT_TRUE(collection.Contains(&item));
                EXPECT_GT(collection.GetCount(), 0);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_EQ(collection.GetCount(), kThreads * kItems);
    for (Held& item : items)
        EXPECT_TRUE(collection.Contains(&item));
    collection.Clear();
}

}  // namespace collection_impl_test
