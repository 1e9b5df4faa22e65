#pragma once
// The kernel catalog's "list" datatype and its init info.
#include <list>
#include <vector>
#include <string>

#include "kernel/datatypes/datatype_impl.h"
#include "kernel/objects/counted_item.h"
#include "kernel/objects/init_info_impl.h"
#include "kernel/objects/labelled_set_init_info_impl.h"
#include "qev/IClassKinds.h"
#include "qev/IList.h"

namespace Qev {

// Element catalog id, element class id and a copy of the element init info.
// Text: the three parts as an escaped list ("kernel;int;;"). The block form is
// the default one over the text form, so an empty block reads as nothing.
class CListInitInfoImpl final : public CElementInitInfoImpl<IListInitInfo> {
public:
    using CElementInitInfoImpl::CElementInitInfoImpl;

    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override
    {
        return CDatatypeInitInfoImpl<IListInitInfo>::Unserialize(buffer);
    }
};

// Elements are held by reference (null elements are allowed). Reading a form
// builds a new sequence and keeps the old one unless the whole form was read.
class CListImpl final : public CDatatypeImpl<IList, ICompositeDatatypeClass> {
public:
    using Elements = std::list<detail::counted_item<IDatatype>>;
    class Iterator;

    explicit CListImpl(const OBJECT_CREATIONCTX* context);
    ~CListImpl() override;

    // ---- IContainer
    std::int32_t GetCount() const override { return static_cast<std::int32_t>(m_elements.size()); }
    bool IsEmpty() const override { return m_elements.empty(); }
    void Clear() override { m_elements.clear(); }

    // ---- IDatatype and ISerialize
    void Init(IDatatypeInitInfo* initInfo) override;
    void Done() override;
    IDatatypeInitInfo* GetInitInfo() override { return m_initInfo; }
    void Swap(IDatatype* other) override;
    void CopyFrom(ISerialize* other) override;
    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;

    // ---- IList
    void Assign(std::int32_t count, IDatatype* value) override;
    void Assign(iterator* first, iterator* last) override;
    void AssignRef(std::int32_t count, IDatatype* item) override;
    void AssignRef(iterator* first, iterator* last) override;
    IDatatype* Front() override;
    const IDatatype* Front() const override;
    IDatatype* Back() override;
    const IDatatype* Back() const override;
    iterator* Begin() const override;
    iterator* Begin() override;
    iterator* End() const override;
    iterator* End() override;
    iterator* RBegin() const override;
    iterator* RBegin() override;
    iterator* REnd() const override;
    iterator* REnd() override;
    iterator* Erase(iterator* first, iterator* last) override;
    iterator* Erase(iterator* position) override;
    void Insert(iterator* position, iterator* first, iterator* last) override;
    void Insert(iterator* position, std::int32_t count, IDatatype* value) override;
    iterator* Insert(iterator* position, IDatatype* value) override;
    void InsertRef(iterator* position, iterator* first, iterator* last) override;
    void InsertRef(iterator* position, std::int32_t count, IDatatype* item) override;
    iterator* InsertRef(iterator* position, IDatatype* item) override;
    void Splice(iterator* position, IList* other, iterator* first, iterator* last) override;
    void Splice(iterator* position, IList* other, iterator* element) override;
    void Splice(iterator* position, IList* other) override;
    void Merge(IList* other) override;
    void PopBack() override;
    void PopFront() override;
    void PushBack(IDatatype* value) override;
    void PushBackRef(IDatatype* item) override;
    void PushFront(IDatatype* value) override;
    void PushFrontRef(IDatatype* item) override;
    void RemoveIf(void*) override {}
    void Remove(IDatatype* item) override;
    void Resize(std::int32_t count, IDatatype* value) override;
    void Resize(std::int32_t count) override;
    void ResizeRef(std::int32_t count, IDatatype* item) override;
    void Reverse() override { m_elements.reverse(); }
    void Sort() override;
    void Unique() override;

private:
    // A clone of the value (its class, init info, value and times); null for null.
    IDatatype* Clone(IDatatype* value);
    iterator* MakeIterator(Elements::const_iterator position, bool constant) const;
    Elements::iterator Position(iterator* position, bool requireMutable);
    // The elements of [first, last) of whatever list they belong to.
    std::vector<IDatatype*> Range(iterator* first, iterator* last, bool constant);
    void InsertRange(iterator* position, const std::vector<IDatatype*>& items);
    void Shrink(std::size_t count);
    // A new element of the element class; null before Init.
    IDatatype* MakeElement();
    template <class F>
    bool ReadInto(F&& readAll);

    Elements m_elements;
    IListInitInfo* m_initInfo = nullptr;
};

}  // namespace Qev
