#pragma once
// The labelled collection: an ordered map from label to a counted item, and the
// counted iterator objects that walk it.
//
// The map holds one reference on every stored item (null items are allowed).
// An iterator is a map position of its collection: it holds no reference on the
// collection and stays valid while its item stays in it. The collection has no
// lock; its owner serialises access.
//
// Every change of the labels or of the items stored under them (not of the
// items' values) gives the collection a new items version, taken from one
// counter of the module, and the items and labels are also offered as two
// arrays in label order, made again on the first request after a change.
#include <atomic>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kernel/objects/counted_item.h"
#include "kernel/objects/exception_impl.h"
#include "qev/ILabelledCollection.h"

namespace Qev {

namespace detail {

[[noreturn]] inline void ThrowConstnessMismatch() { throw std::runtime_error("Iterator constness mismatch"); }

}  // namespace detail

template <class I>
class CLabelledCollectionBaseImpl : public I {
public:
    using T = typename I::value_type;
    using iterator_type = ILabelledBidirectionalIteratorBase<T>;
    using visitor_type = ILabelledCollectionConstVisitor<T>;
    using Map = std::map<std::string, detail::counted_item<T>>;

    // A position in a collection, mutable or constant.
    class CLabelledCollectionIteratorImpl
        : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<iterator_type>>> {
    public:
        CLabelledCollectionIteratorImpl(const CLabelledCollectionBaseImpl* owner, bool constant,
                                        typename Map::const_iterator position)
            : m_owner(owner), m_constant(constant), m_position(position)
        {
        }

        bool IsEqual(IIteratorBase* other) const override
        {
            if (!other)
                return false;
            other->AddRef();
            const auto* mine = dynamic_cast<const CLabelledCollectionIteratorImpl*>(other);
            const bool equal = mine && mine->m_owner == m_owner && mine->m_constant == m_constant &&
                               mine->m_position == m_position;
            other->Release();
            return equal;
        }

        IIteratorBase* Clone() override
        {
            RequireMutable();
            return new CLabelledCollectionIteratorImpl(m_owner, false, m_position);
        }
        IIteratorBase* Clone() const override
        {
            RequireConstant();
            return new CLabelledCollectionIteratorImpl(m_owner, true, m_position);
        }

        T* Get() override
        {
            RequireMutable();
            return Current().second.get();
        }
        const T* GetConst() const override
        {
            RequireConstant();
            return Current().second.get();
        }

        // Next at End stays at End.
        void Next() override
        {
            if (m_position != m_owner->m_map.end())
                ++m_position;
        }

        // Previous at End moves to the last label.
        void Previous() override
        {
            if (m_position == m_owner->m_map.begin())
                throw std::out_of_range("Iterator before the first label");
            --m_position;
        }

        const char* GetLabel() const override { return Current().first.c_str(); }

        const CLabelledCollectionBaseImpl* Owner() const { return m_owner; }
        bool IsConstant() const { return m_constant; }
        typename Map::const_iterator Position() const { return m_position; }

    private:
        const typename Map::value_type& Current() const
        {
            if (m_position == m_owner->m_map.end())
                throw std::out_of_range("Iterator at the end of the collection");
            return *m_position;
        }
        void RequireMutable() const
        {
            if (m_constant)
                detail::ThrowConstnessMismatch();
        }
        void RequireConstant() const
        {
            if (!m_constant)
                detail::ThrowConstnessMismatch();
        }

        const CLabelledCollectionBaseImpl* m_owner;
        bool m_constant;
        typename Map::const_iterator m_position;
    };

    CLabelledCollectionBaseImpl() : m_version(NextVersion()) {}
    CLabelledCollectionBaseImpl(const CLabelledCollectionBaseImpl&) = delete;
    CLabelledCollectionBaseImpl& operator=(const CLabelledCollectionBaseImpl&) = delete;
    virtual ~CLabelledCollectionBaseImpl() = default;

    std::int32_t GetCount() const override { return static_cast<std::int32_t>(m_map.size()); }
    bool IsEmpty() const override { return GetCount() == 0; }
    void Clear() override
    {
        Map items;
        items.swap(m_map);
        Changed();
    }
    std::int32_t GetSize() const override { return GetCount(); }

    iterator_type* Find(const char* label) const override { return MakeIterator(true, m_map.find(Key(label))); }
    iterator_type* Find(const char* label) override { return MakeIterator(false, m_map.find(Key(label))); }

    T* GetItem(const char* label) override { return ItemOf(label); }
    const T* GetItem(const char* label) const override { return ItemOf(label); }

    bool Contains(const char* label) const override { return m_map.count(Key(label)) != 0; }

    void SetItem(T* item, const char* label) override
    {
        m_map[Key(label)].reset(item);
        Changed();
    }

    void Remove(const char* label) override
    {
        if (m_map.erase(Key(label)) != 0)
            Changed();
    }
    void EraseLabel(const char* label) override { Remove(label); }

    iterator_type* Erase(iterator_type* first, iterator_type* last) override
    {
        const CLabelledCollectionIteratorImpl& from = Own(first);
        const CLabelledCollectionIteratorImpl& to = Own(last);
        if (to.IsConstant())
            detail::ThrowConstnessMismatch();
        auto following = to.Position();
        if (following != m_map.end())
            ++following;
        if (from.IsConstant())
            detail::ThrowConstnessMismatch();
        if (Before(to.Position(), from.Position()))
            throw CLogicExceptionImpl("CLabelledCollectionImpl -- the range ends before it starts");
        m_map.erase(from.Position(), to.Position());
        Changed();
        return MakeIterator(false, following);
    }

    iterator_type* Erase(iterator_type* position) override
    {
        const CLabelledCollectionIteratorImpl& at = Own(position);
        if (at.IsConstant())
            detail::ThrowConstnessMismatch();
        if (at.Position() == m_map.end())
            throw std::out_of_range("Iterator at the end of the collection");
        const auto next = m_map.erase(at.Position());
        Changed();
        return MakeIterator(false, next);
    }

    iterator_type* Insert(const char* label, T* item) override
    {
        auto [position, inserted] = m_map.try_emplace(Key(label), item);
        if (inserted)
            Changed();
        return MakeIterator(false, position);
    }

    void Accept(visitor_type* visitor) override { Visit(visitor); }
    void Accept(visitor_type* visitor) const override { Visit(visitor); }

    iterator_type* Begin() const override { return MakeIterator(true, m_map.begin()); }
    iterator_type* Begin() override { return MakeIterator(false, m_map.begin()); }
    iterator_type* End() const override { return MakeIterator(true, m_map.end()); }
    iterator_type* End() override { return MakeIterator(false, m_map.end()); }

    // Changes with every change of the labels or of the items under them;
    // never 0, and never the same for two states of collections of one module.
    std::uint64_t ItemsVersion() const { return m_version; }
    // The number of items, and (when asked) the items and their labels in
    // label order: arrays owned by the collection, valid while the version
    // stays.
    std::int32_t ItemArrays(T* const** items, const char* const** labels) const
    {
        if (m_arraysVersion != m_version) {
            m_itemArray.clear();
            m_labelArray.clear();
            m_itemArray.reserve(m_map.size());
            m_labelArray.reserve(m_map.size());
            for (const auto& [label, item] : m_map) {
                m_itemArray.push_back(item.get());
                m_labelArray.push_back(label.c_str());
            }
            m_arraysVersion = m_version;
        }
        if (items)
            *items = m_itemArray.data();
        if (labels)
            *labels = m_labelArray.data();
        return static_cast<std::int32_t>(m_itemArray.size());
    }

private:
    static std::uint64_t NextVersion()
    {
        static std::atomic<std::uint64_t> last{0};
        return ++last;
    }
    void Changed() { m_version = NextVersion(); }

    static std::string Key(const char* label) { return label ? label : ""; }

    // Whether position a comes before position b (End comes after every label).
    bool Before(typename Map::const_iterator a, typename Map::const_iterator b) const
    {
        if (a == m_map.end())
            return false;
        return b == m_map.end() || m_map.key_comp()(a->first, b->first);
    }

    T* ItemOf(const char* label) const
    {
        const auto found = m_map.find(Key(label));
        if (found == m_map.end())
            throw CLogicExceptionImpl("CLabelledCollectionImpl -- item not found");
        return found->second.get();
    }

    iterator_type* MakeIterator(bool constant, typename Map::const_iterator position) const
    {
        return new CLabelledCollectionIteratorImpl(this, constant, position);
    }

    // An iterator that this collection made; anything else is a cast failure.
    const CLabelledCollectionIteratorImpl& Own(iterator_type* iterator) const
    {
        const auto* own = dynamic_cast<const CLabelledCollectionIteratorImpl*>(iterator);
        if (!own || own->Owner() != this)
            throw CCastExceptionImpl();
        return *own;
    }

    void Visit(visitor_type* visitor) const
    {
        if (!visitor)
            return;
        for (const auto& [label, item] : m_map)
            visitor->Visit(label.c_str(), item.get());
    }

    Map m_map;
    std::uint64_t m_version;
    mutable std::uint64_t m_arraysVersion = 0;
    mutable std::vector<T*> m_itemArray;
    mutable std::vector<const char*> m_labelArray;
};

// The counted collection; its last Release deletes it.
template <class I>
class CLabelledCollectionImpl
    : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<CLabelledCollectionBaseImpl<I>>>> {
};

}  // namespace Qev
