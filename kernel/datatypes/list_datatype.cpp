#include "kernel/datatypes/list_datatype.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <stdexcept>
#include <vector>

#include "common/text/escaped_list.h"
#include "kernel/datatypes/binary_form.h"
#include "kernel/datatypes/number_texts.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/labelled_collection_impl.h"

namespace Qev {

namespace {

constexpr char kSeparator = ';';
constexpr char kEscape = '\\';

[[noreturn]] void ThrowNotImplemented() { throw CLogicExceptionImpl("NOTIMPL"); }

std::size_t CountOf(std::int32_t count) { return count > 0 ? static_cast<std::size_t>(count) : 0; }

std::string TextOf(IDatatype* element)
{
    if (!element)
        return {};
    char* text = element->SerializeAsText();
    std::string result = text ? text : "";
    element->FreeSerializeText(text);
    return result;
}

}  // namespace

// ---- Iterators ----------------------------------------------------------------------

class CListImpl::Iterator final
    : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<iterator>>> {
public:
    Iterator(const CListImpl* owner, bool constant, Elements::const_iterator position)
        : m_owner(owner), m_constant(constant), m_position(position)
    {
    }

    bool IsEqual(IIteratorBase* other) const override
    {
        const auto* that = dynamic_cast<const Iterator*>(other);
        return that && that->m_owner == m_owner && that->m_constant == m_constant && that->m_position == m_position;
    }
    IIteratorBase* Clone() override
    {
        Require(false);
        return new Iterator(m_owner, false, m_position);
    }
    IIteratorBase* Clone() const override
    {
        Require(true);
        return new Iterator(m_owner, true, m_position);
    }
    IDatatype* Get() override
    {
        Require(false);
        return Item();
    }
    const IDatatype* GetConst() const override
    {
        Require(true);
        return Item();
    }
    // The end is a sentinel between the last and the first element.
    void Next() override
    {
        m_position = m_position == m_owner->m_elements.end() ? m_owner->m_elements.begin() : std::next(m_position);
    }
    void Previous() override
    {
        m_position = m_position == m_owner->m_elements.begin() ? m_owner->m_elements.end() : std::prev(m_position);
    }

    const CListImpl* Owner() const { return m_owner; }
    bool IsConst() const { return m_constant; }
    Elements::const_iterator Position() const { return m_position; }

private:
    void Require(bool constant) const
    {
        if (m_constant != constant)
            detail::ThrowConstnessMismatch();
    }
    IDatatype* Item() const { return m_position == m_owner->m_elements.end() ? nullptr : m_position->get(); }

    const CListImpl* m_owner;
    bool m_constant;
    Elements::const_iterator m_position;
};

// ---- List ---------------------------------------------------------------------------

CListImpl::CListImpl(const OBJECT_CREATIONCTX* context) : CDatatypeImpl(context) {}

CListImpl::~CListImpl()
{
    if (m_initInfo)
        m_initInfo->Release();
}

IDatatype* CListImpl::Clone(IDatatype* value) { return value ? CloneDatatype(GetKernelServices(), value) : nullptr; }

IList::iterator* CListImpl::MakeIterator(Elements::const_iterator position, bool constant) const
{
    return new Iterator(this, constant, position);
}

CListImpl::Elements::iterator CListImpl::Position(iterator* position, bool requireMutable)
{
    const Iterator& it = *CheckCastResult(dynamic_cast<Iterator*>(position));
    if (requireMutable && it.IsConst())
        detail::ThrowConstnessMismatch();
    if (it.Owner() != this)
        throw CCastExceptionImpl();
    return m_elements.erase(it.Position(), it.Position());  // the same position, mutable
}

std::vector<IDatatype*> CListImpl::Range(iterator* first, iterator* last, bool constant)
{
    const Iterator& from = *CheckCastResult(dynamic_cast<Iterator*>(first));
    const Iterator& to = *CheckCastResult(dynamic_cast<Iterator*>(last));
    if (from.IsConst() != constant || to.IsConst() != constant)
        detail::ThrowConstnessMismatch();
    if (from.Owner() != to.Owner())
        throw CCastExceptionImpl();
    std::vector<IDatatype*> items;
    const Elements& elements = from.Owner()->m_elements;
    for (auto it = from.Position(); it != to.Position() && it != elements.end(); ++it)
        items.push_back(it->get());
    return items;
}

// Each clone goes in front of the one inserted before it.
void CListImpl::InsertRange(iterator* position, const std::vector<IDatatype*>& items)
{
    auto at = Position(position, true);
    for (IDatatype* item : items)
        at = m_elements.emplace(at, Clone(item));
}

void CListImpl::Shrink(std::size_t count)
{
    while (m_elements.size() > count)
        m_elements.pop_back();
}

void CListImpl::Assign(std::int32_t count, IDatatype* value)
{
    IDatatype* clone = Clone(value);
    detail::counted_item<IDatatype> holder(clone);
    m_elements.clear();
    for (std::size_t i = 0; i < CountOf(count); ++i)
        m_elements.emplace_back(clone);
}

void CListImpl::Assign(iterator* first, iterator* last)
{
    const std::vector<IDatatype*> items = Range(first, last, true);
    Elements clones;
    for (IDatatype* item : items)
        clones.emplace_back(Clone(item));
    m_elements.swap(clones);
}

void CListImpl::AssignRef(std::int32_t count, IDatatype* item)
{
    detail::counted_item<IDatatype> holder(item);
    m_elements.clear();
    for (std::size_t i = 0; i < CountOf(count); ++i)
        m_elements.emplace_back(item);
}

void CListImpl::AssignRef(iterator* first, iterator* last)
{
    const std::vector<IDatatype*> items = Range(first, last, false);
    Elements elements;
    for (IDatatype* item : items)
        elements.emplace_back(item);
    m_elements.swap(elements);
}

IDatatype* CListImpl::Front() { return const_cast<IDatatype*>(std::as_const(*this).Front()); }

const IDatatype* CListImpl::Front() const
{
    if (m_elements.empty())
        throw CLogicExceptionImpl("The list is empty.\n");
    return m_elements.front().get();
}

IDatatype* CListImpl::Back() { return const_cast<IDatatype*>(std::as_const(*this).Back()); }

const IDatatype* CListImpl::Back() const
{
    if (m_elements.empty())
        throw CLogicExceptionImpl("The list is empty.\n");
    return m_elements.back().get();
}

IList::iterator* CListImpl::Begin() const { return MakeIterator(m_elements.begin(), true); }
IList::iterator* CListImpl::Begin() { return MakeIterator(m_elements.begin(), false); }
IList::iterator* CListImpl::End() const { return MakeIterator(m_elements.end(), true); }
IList::iterator* CListImpl::End() { return MakeIterator(m_elements.end(), false); }
IList::iterator* CListImpl::RBegin() const { ThrowNotImplemented(); }
IList::iterator* CListImpl::RBegin() { ThrowNotImplemented(); }
IList::iterator* CListImpl::REnd() const { ThrowNotImplemented(); }
IList::iterator* CListImpl::REnd() { ThrowNotImplemented(); }

IList::iterator* CListImpl::Erase(iterator* first, iterator* last)
{
    const auto from = Position(first, true);
    const auto to = Position(last, true);
    return MakeIterator(m_elements.erase(from, to), false);
}

IList::iterator* CListImpl::Erase(iterator* position)
{
    const auto at = Position(position, true);
    if (at == m_elements.end())
        return MakeIterator(m_elements.begin(), false);
    return MakeIterator(m_elements.erase(at), false);
}

void CListImpl::Insert(iterator* position, iterator* first, iterator* last)
{
    InsertRange(position, Range(first, last, true));
}

void CListImpl::Insert(iterator* position, std::int32_t count, IDatatype* value)
{
    const auto at = Position(position, true);
    for (std::size_t i = 0; i < CountOf(count); ++i)
        m_elements.emplace(at, Clone(value));
}

IList::iterator* CListImpl::Insert(iterator* position, IDatatype* value)
{
    const auto at = Position(position, true);
    return MakeIterator(m_elements.emplace(at, Clone(value)), false);
}

void CListImpl::InsertRef(iterator* position, iterator* first, iterator* last)
{
    InsertRange(position, Range(first, last, false));
}

void CListImpl::InsertRef(iterator* position, std::int32_t count, IDatatype* item)
{
    const auto at = Position(position, true);
    for (std::size_t i = 0; i < CountOf(count); ++i)
        m_elements.emplace(at, item);
}

IList::iterator* CListImpl::InsertRef(iterator* position, IDatatype* item)
{
    const auto at = Position(position, true);
    return MakeIterator(m_elements.emplace(at, item), false);
}

void CListImpl::Splice(iterator*, IList*, iterator*, iterator*) { ThrowNotImplemented(); }
void CListImpl::Splice(iterator*, IList*, iterator*) { ThrowNotImplemented(); }

void CListImpl::Splice(iterator* position, IList* other)
{
    CListImpl& that = *CheckCastResult(dynamic_cast<CListImpl*>(other));
    const auto at = Position(position, true);
    if (&that != this)
        m_elements.splice(at, that.m_elements);
}

// Ordered by object address, as the standard merge orders.
void CListImpl::Merge(IList* other)
{
    CListImpl& that = *CheckCastResult(dynamic_cast<CListImpl*>(other));
    if (&that == this)
        return;
    m_elements.merge(that.m_elements, [](const detail::counted_item<IDatatype>& a,
                                         const detail::counted_item<IDatatype>& b) {
        return std::less<const IDatatype*>()(a.get(), b.get());
    });
}

void CListImpl::PopBack()
{
    if (!m_elements.empty())
        m_elements.pop_back();
}

void CListImpl::PopFront()
{
    if (!m_elements.empty())
        m_elements.pop_front();
}

void CListImpl::PushBack(IDatatype* value) { m_elements.emplace_back(Clone(value)); }
void CListImpl::PushBackRef(IDatatype* item) { m_elements.emplace_back(item); }
void CListImpl::PushFront(IDatatype* value) { m_elements.emplace_front(Clone(value)); }
void CListImpl::PushFrontRef(IDatatype* item) { m_elements.emplace_front(item); }

void CListImpl::Remove(IDatatype* item)
{
    m_elements.remove_if([item](const detail::counted_item<IDatatype>& e) { return e.get() == item; });
}

void CListImpl::Resize(std::int32_t count, IDatatype* value)
{
    Shrink(CountOf(count));
    while (m_elements.size() < CountOf(count))
        m_elements.emplace_back(Clone(value));
}

void CListImpl::Resize(std::int32_t count) { ResizeRef(count, nullptr); }

void CListImpl::ResizeRef(std::int32_t count, IDatatype* item)
{
    Shrink(CountOf(count));
    while (m_elements.size() < CountOf(count))
        m_elements.emplace_back(item);
}

void CListImpl::Sort() { ThrowNotImplemented(); }
void CListImpl::Unique() { ThrowNotImplemented(); }

// ---- IDatatype and the two forms ------------------------------------------------------

void CListImpl::Init(IDatatypeInitInfo* initInfo)
{
    IDatatypeInitInfo* created = GetKernelServices()->CreateDatatypeInitInfo("kernel", "list");
    detail::counted_item<IDatatypeInitInfo> holder(created);
    IListInitInfo* fresh = dynamic_cast<IListInitInfo*>(created);
    if (!fresh)
        throw CCastExceptionImpl();
    if (initInfo)
        fresh->CopyFrom(CheckCastResult(dynamic_cast<IListInitInfo*>(initInfo)));
    fresh->AddRef();
    if (m_initInfo)
        m_initInfo->Release();
    m_initInfo = fresh;
}

void CListImpl::Done()
{
    if (m_initInfo)
        m_initInfo->Release();
    m_initInfo = nullptr;
}

void CListImpl::Swap(IDatatype* other)
{
    CListImpl& that = *CheckCastResult(dynamic_cast<CListImpl*>(other));
    m_elements.swap(that.m_elements);
    std::swap(m_initInfo, that.m_initInfo);
}

// The clones are made before this list changes.
void CListImpl::CopyFrom(ISerialize* other)
{
    CListImpl& that = *CheckCastResult(dynamic_cast<CListImpl*>(other));
    if (&that == this)
        return;
    Elements clones;
    for (const auto& element : that.m_elements)
        clones.emplace_back(Clone(element.get()));
    m_elements.swap(clones);
}

IDatatype* CListImpl::MakeElement()
{
    if (!m_initInfo)
        return nullptr;
    return CreateInitialisedDatatype(GetKernelServices(), m_initInfo->GetCatalogID(), m_initInfo->GetClassID(),
                                     m_initInfo->GetInitInfo());
}

// Runs readAll(elements) on a new sequence; only a complete read replaces this
// list's elements. Standard exceptions give false.
template <class F>
bool CListImpl::ReadInto(F&& readAll)
{
    try {
        Elements elements;
        if (!readAll(elements))
            return false;
        m_elements.swap(elements);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

SERIALIZATION_BUFFER* CListImpl::Serialize()
{
    std::vector<SERIALIZATION_BUFFER*> blocks;
    std::uint64_t total = 0;
    for (const auto& element : m_elements) {
        SERIALIZATION_BUFFER* block = element.get() ? element.get()->Serialize() : nullptr;
        blocks.push_back(block);
        total += 4 + datatypes::PayloadSize(block);
    }
    SERIALIZATION_BUFFER* buffer =
        total <= std::numeric_limits<std::uint32_t>::max() ? AllocSerializationBuffer(static_cast<std::uint32_t>(total))
                                                            : nullptr;
    datatypes::PayloadWriter writer(buffer);
    auto element = m_elements.begin();
    for (SERIALIZATION_BUFFER* block : blocks) {
        const std::uint32_t size = datatypes::PayloadSize(block);
        writer.Put(size);
        if (block) {
            writer.PutBytes(SerializationBufferData(block), size);
            element->get()->FreeSerializeBuffer(block);
        }
        ++element;
    }
    return buffer;
}

// Every embedded length is checked against the bytes that are left.
bool CListImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    return ReadInto([&](Elements& elements) {
        datatypes::PayloadReader reader(buffer);
        while (reader.Left() > 0) {
            std::uint32_t size = 0;
            const std::uint8_t* bytes = nullptr;
            if (!reader.Get(size) || !(bytes = reader.Take(size)))
                return false;
            SERIALIZATION_BUFFER* block = AllocSerializationBuffer(size);
            if (!block)
                return false;
            if (size)
                std::memcpy(SerializationBufferData(block), bytes, size);
            detail::counted_item<IDatatype> element(MakeElement());
            const bool ok = element.get() && element.get()->Unserialize(block);
            FreeSerializationBuffer(&block);
            if (!ok)
                return false;
            elements.emplace_back(element.get());
        }
        return true;
    });
}

char* CListImpl::SerializeAsText()
{
    try {
        std::vector<std::string> parts;
        for (const auto& element : m_elements)
            parts.push_back(TextOf(element.get()));
        return datatypes::DuplicateText(tqc::JoinEscaped(parts, kSeparator, kEscape));
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool CListImpl::UnserializeFromText(const char* text)
{
    return ReadInto([&](Elements& elements) {
        for (const std::string& part : tqc::SplitEscaped(text ? text : "", kSeparator, kEscape)) {
            detail::counted_item<IDatatype> element(MakeElement());
            if (!element.get() || !element.get()->UnserializeFromText(part.c_str()))
                return false;
            elements.emplace_back(element.get());
        }
        return true;
    });
}

}  // namespace Qev
