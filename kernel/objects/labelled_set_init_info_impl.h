#pragma once
// Init infos that name an element datatype by catalog id and class id and carry
// a private copy of the init info the elements are made with: the labelled
// set's, and any other composite datatype's whose init info has these
// operations (CElementInitInfoImpl<I> over such an interface I).
//
// Text form: catalog id, class id and the element init info's own text, joined
// with ';' (backslash escapes); the block form is that text without terminator.
#include <string>

#include "kernel/objects/counted_item.h"
#include "kernel/objects/init_info_impl.h"

namespace Qev {

namespace detail {

// The value of an element init info.
struct element_init_info {
    std::string catalogID;
    std::string classID;
    counted_item<IDatatypeInitInfo> initInfo;
};

// Replaces the element init info by a copy of the given one (null for null).
void StoreInitInfoCopy(IKernelServices* services, element_init_info& value, IDatatypeInitInfo* initInfo);
std::string ElementInitInfoText(const element_init_info& value);
SERIALIZATION_BUFFER* ElementInitInfoBlock(const element_init_info& value);
bool ReadElementInitInfoText(IKernelServices* services, element_init_info& value, const char* text);
bool ReadElementInitInfoBlock(IKernelServices* services, element_init_info& value,
                              const SERIALIZATION_BUFFER* buffer);

}  // namespace detail

template <class I>
class CElementInitInfoImpl : public CDatatypeInitInfoImpl<I> {
public:
    explicit CElementInitInfoImpl(const OBJECT_CREATIONCTX* context) : CDatatypeInitInfoImpl<I>(context) {}

    void SetCatalogID(const char* id) override { m_value.catalogID = id ? id : ""; }
    const char* GetCatalogID() const override { return m_value.catalogID.c_str(); }
    void SetClassID(const char* id) override { m_value.classID = id ? id : ""; }
    const char* GetClassID() const override { return m_value.classID.c_str(); }
    // Stores a copy made through the kernel services; the caller keeps its own.
    void SetInitInfo(IDatatypeInitInfo* initInfo) override
    {
        detail::StoreInitInfoCopy(this->GetKernelServices(), m_value, initInfo);
    }
    IDatatypeInitInfo* GetInitInfo() override { return m_value.initInfo.get(); }

    SERIALIZATION_BUFFER* Serialize() override { return detail::ElementInitInfoBlock(m_value); }
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override
    {
        return detail::ReadElementInitInfoBlock(this->GetKernelServices(), m_value, buffer);
    }
    char* SerializeAsText() override { return ::strdup(detail::ElementInitInfoText(m_value).c_str()); }
    bool UnserializeFromText(const char* text) override
    {
        return detail::ReadElementInitInfoText(this->GetKernelServices(), m_value, text);
    }

    // The source must be an init info of this kind (of any module); copying
    // from itself keeps the ids and takes a fresh copy of the element init info.
    void CopyFrom(ISerialize* other) override
    {
        I* source = CheckCastResult(dynamic_cast<I*>(other));
        if (source != this) {
            m_value.catalogID = source->GetCatalogID();
            m_value.classID = source->GetClassID();
        }
        detail::StoreInitInfoCopy(this->GetKernelServices(), m_value, source->GetInitInfo());
    }

private:
    detail::element_init_info m_value;
};

class CLabelledSetInitInfoImpl final : public CElementInitInfoImpl<ILabelledSetInitInfo> {
public:
    using CElementInitInfoImpl::CElementInitInfoImpl;
};

}  // namespace Qev
