#pragma once
// The kernel catalog's "labeled_set" datatype.
#include <string>
#include <utility>
#include <list>
#include <vector>

#include "kernel/datatypes/datatype_impl.h"
#include "kernel/objects/counted_item.h"
#include "kernel/objects/labelled_collection_impl.h"
#include "kernel/objects/labelled_set_init_info_impl.h"
#include "qev/ILabelledSet.h"

namespace Qev {

namespace datatypes {
// (label, element) pairs in label order, each holding a reference.
using LabelledElements = std::list<std::pair<std::string, detail::counted_item<IDatatype>>>;
}  // namespace datatypes

// The operations every labelled set of datatypes shares.
template <class I>
class CLabelledSetImplBase : public CDatatypeImpl<CLabelledCollectionBaseImpl<I>, IDatatypeClass>,
                             public ILabelledItemArrays {
    using Base = CDatatypeImpl<CLabelledCollectionBaseImpl<I>, IDatatypeClass>;

public:
    using iterator_type = typename CLabelledCollectionBaseImpl<I>::iterator_type;

    explicit CLabelledSetImplBase(const OBJECT_CREATIONCTX* context) : Base(context) {}

    iterator_type* AddItem(const char* label, IDatatype* item) override;

    std::uint64_t GetItemsVersion() const override { return this->ItemsVersion(); }
    std::int32_t GetItemArrays(IDatatype* const** items, const char* const** labels) const override
    {
        return this->ItemArrays(items, labels);
    }
    // The other set's elements, cloned, replace this set's.
    void CopyFrom(ISerialize* other) override;

    // Text: per element the label, (with the element class) its catalog id and
    // class id, then its text. Binary: per element the label, (the two ids,) each
    // followed by a NUL, then the element's block with its length. Reading builds
    // the new elements first and keeps the set as it was when it fails.
    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;
    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;

protected:
    // Whether the forms carry each element's catalog id and class id.
    virtual bool CarriesElementClass() const { return true; }
    // A new element for a record; by default of the class the record names,
    // without Init.
    virtual IDatatype* MakeElement(const std::string& catalogID, const std::string& classID);

    // Stores a clone of each element it is shown.
    class CopyVisitor final : public ILabelledCollectionConstVisitor<IDatatype> {
    public:
        CopyVisitor(IKernelServices* services, datatypes::LabelledElements& target)
            : m_services(services), m_target(target)
        {
        }
        bool Visit(const char* label, IDatatype* item) override;

    private:
        IKernelServices* m_services;
        datatypes::LabelledElements& m_target;
    };

    datatypes::LabelledElements Elements() const;
    // Replaces every element by the given ones.
    void Replace(datatypes::LabelledElements& elements);
    // The elements of the two sets change places.
    void SwapElements(CLabelledSetImplBase& other);
};

// The kernel's labelled set: its elements are made from its own init info.
class CLabelledSetImpl final : public CLabelledSetImplBase<ILabelledSet> {
public:
    explicit CLabelledSetImpl(const OBJECT_CREATIONCTX* context);
    ~CLabelledSetImpl() override;

    void Init(IDatatypeInitInfo* initInfo) override;
    void Done() override {}
    IDatatypeInitInfo* GetInitInfo() override { return m_initInfo; }
    void Swap(IDatatype* other) override;

private:
    // The forms carry no element class: every element is of the init info's.
    bool CarriesElementClass() const override { return false; }
    IDatatype* MakeElement(const std::string& catalogID, const std::string& classID) override;

    CLabelledSetInitInfoImpl* m_initInfo = nullptr;
};

}  // namespace Qev
