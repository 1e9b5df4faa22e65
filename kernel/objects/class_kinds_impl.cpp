#include "kernel/objects/class_kinds_impl.h"

namespace Qev {

// ---- Block classes ---------------------------------------------------------------

CBlockClassImpl::CBlockClassImpl(ICatalog* catalog, const char* id, const char* name, const char* description)
    : CSignedObjectClassImpl(catalog, id, name, description)
{
}

CBlockClassImpl::~CBlockClassImpl()
{
    for (TextMap& texts : m_texts)
        texts.clear();
}

void CBlockClassImpl::SetText(Table table, const char* pinID, const char* text)
{
    m_texts[table][detail::TextOrEmpty(pinID)] = detail::TextOrEmpty(text);
}

const char* CBlockClassImpl::GetText(Table table, const char* pinID) const
{
    const TextMap& texts = m_texts[table];
    const auto found = texts.find(detail::TextOrEmpty(pinID));
    return found == texts.end() ? nullptr : found->second.c_str();
}

#define QEV_BLOCK_CLASS_PIN_TEXT(Kind, table)                                                                 \
    void CBlockClassImpl::Set##Kind(const char* pinID, const char* text) { SetText(table, pinID, text); }     \
    const char* CBlockClassImpl::Get##Kind(const char* pinID) const { return GetText(table, pinID); }

QEV_BLOCK_CLASS_PIN_TEXT(InputName, kInputNames)
QEV_BLOCK_CLASS_PIN_TEXT(InputDescription, kInputDescriptions)
QEV_BLOCK_CLASS_PIN_TEXT(OutputName, kOutputNames)
QEV_BLOCK_CLASS_PIN_TEXT(OutputDescription, kOutputDescriptions)
QEV_BLOCK_CLASS_PIN_TEXT(ParameterName, kParameterNames)
QEV_BLOCK_CLASS_PIN_TEXT(ParameterDescription, kParameterDescriptions)

#undef QEV_BLOCK_CLASS_PIN_TEXT

// ---- Composite datatype, converter and device classes ----------------------------

CCompositeDatatypeClassImpl::CCompositeDatatypeClassImpl(ICatalog* catalog, const char* id, const char* name,
                                                         const char* description)
    : CDatatypeClassImplBase(catalog, id, name, description)
{
}

CDatatypeConverterClassImpl::CDatatypeConverterClassImpl(ICatalog* catalog, const char* id, const char* name,
                                                         const char* description, const char* sourceCatalogID,
                                                         const char* destCatalogID, const char* sourceClassID,
                                                         const char* destClassID, std::int32_t precisionDelta)
    : CSignedObjectClassImpl(catalog, id, name, description),
      m_sourceCatalogID(detail::TextOrEmpty(sourceCatalogID)),
      m_sourceClassID(detail::TextOrEmpty(sourceClassID)),
      m_destCatalogID(detail::TextOrEmpty(destCatalogID)),
      m_destClassID(detail::TextOrEmpty(destClassID)),
      m_precisionDelta(precisionDelta)
{
}

CDeviceClassImpl::CDeviceClassImpl(ICatalog* catalog, const char* id, const char* name, const char* description,
                                   bool shared)
    : CSignedObjectClassImpl(catalog, id, name, description), m_shared(shared)
{
}

// ---- Category classes --------------------------------------------------------------

CCategoryItemImpl::CCategoryItemImpl(const char* name, const char* description)
    : m_name(detail::TextOrEmpty(name)), m_description(detail::TextOrEmpty(description))
{
}

CCategoryClassImpl::CCategoryClassImpl(ICatalog* catalog, const char* id, const char* name,
                                       const char* description)
    : CObjectClassImpl(catalog, id, name, description), m_items(new ItemCollection())
{
    m_items->AddRef();
}

CCategoryClassImpl::~CCategoryClassImpl() { m_items->Release(); }

void CCategoryClassImpl::SetItems(const ItemTexts& items)
{
    m_items->Clear();
    for (const auto& [itemID, texts] : items)
        m_items->SetItem(new CCategoryItemImpl(texts.first.c_str(), texts.second.c_str()), itemID.c_str());
}

}  // namespace Qev
