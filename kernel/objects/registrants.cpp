#include "kernel/objects/registrants.h"

#include "kernel/objects/registrant_infos.h"

namespace Qev {

// ---- block_class_registrant ---------------------------------------------------------
block_class_registrant::block_signature& block_class_registrant::signature()
{
    m_signature = std::make_unique<block_signature>(this);
    return *m_signature;
}

block_class_registrant::block_static_signature& block_class_registrant::static_signature()
{
    m_staticSignature = std::make_unique<block_static_signature>(this);
    return *m_staticSignature;
}

block_class_registrant::block_signature& block_class_registrant::get_signature() const
{
    if (!m_signature)
        throw std::runtime_error("block_class_registrant does not have a non-static signature");
    return *m_signature;
}

block_class_registrant::block_static_signature& block_class_registrant::get_static_signature() const
{
    if (!m_staticSignature)
        throw std::runtime_error("block_class_registrant does not have a static signature");
    return *m_staticSignature;
}

// ---- registrant-side infos ------------------------------------------------------------
datatype_class_info_impl::datatype_class_info_impl(datatype_class_registrant* registrant, LANGID language)
    : creating_info_impl(registrant, language), m_interfaces(new CObjectClassReferenceCollectionImpl())
{
    m_interfaces->AddRef();
}

datatype_class_info_impl::~datatype_class_info_impl() { m_interfaces->Release(); }

IObjectClassReferenceCollection* datatype_class_info_impl::GetInterfaces()
{
    for (const auto& [catalogID, interfaceID] : registrant()->get_interfaces())
        m_interfaces->Add(catalogID, interfaceID);
    return m_interfaces;
}

STRING_TRIPLE_ARRAY* category_info_impl::GetItems() const
{
    const auto& items = registrant()->get_items();
    STRING_TRIPLE_ARRAY* array = NewStringTripleArray(static_cast<std::int32_t>(items.size()), {});
    std::int32_t index = 0;
    for (const auto& [id, texts] : items)
        SetStringTripleArrayItem(array, index++, id, texts.first, texts.second);
    return array;
}

}  // namespace Qev
