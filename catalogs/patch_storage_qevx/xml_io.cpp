#include "catalogs/patch_storage_qevx/xml_io.h"

#include "common/files/xml_settings.h"
#include "common/text/wide_text.h"

#include <utility>

#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/util/XMLString.hpp>

namespace Qev::qevx {

namespace x = xercesc;

namespace {

constexpr XMLCh kLoadSave[] = {u'L', u'S', 0};

}  // namespace

XmlPlatform::XmlPlatform() { tqc::XmlInitialize(); }

XmlPlatform::~XmlPlatform() { tqc::XmlTerminate(); }

OwnedDocument::OwnedDocument()
    : m_document(x::DOMImplementationRegistry::getDOMImplementation(kLoadSave)->createDocument())
{
}

OwnedDocument::OwnedDocument(OwnedDocument&& other) noexcept : m_document(std::exchange(other.m_document, nullptr))
{
}

OwnedDocument& OwnedDocument::operator=(OwnedDocument&& other) noexcept
{
    std::swap(m_document, other.m_document);
    return *this;
}

OwnedDocument::~OwnedDocument()
{
    if (m_document)
        m_document->release();
}

std::string WriteDocument(DOMDocument* document)
{
    x::MemBufFormatTarget target(1023);
    tqc::XmlSerialize(document, target);
    return std::string(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
}

// UTF-8 and the library's UTF-16 are converted by the common text routines
// rather than by the library's transcoders, which are made anew for every
// text. A malformed sequence becomes U+FFFD.
std::string ToUtf8(const XMLCh* text)
{
    const std::size_t length = x::XMLString::stringLen(text);
    std::string out(3 * length, '\0');  // a UTF-16 unit takes up to three bytes
    out.resize(tqc::Utf16ToUtf8(text, length, out.data()));
    return out;
}

XmlString FromUtf8(const std::string& text)
{
    XmlString out(text.size(), u'\0');  // never more units than bytes
    out.resize(tqc::Utf8ToUtf16(text.data(), text.size(), out.data()));
    return out;
}

const XMLCh* XmlNames::operator()(const char* name)
{
    auto found = m_names.find(name);
    if (found == m_names.end())
        found = m_names.emplace(name, FromUtf8(name)).first;
    return found->second.c_str();
}

XmlElement* FirstElementFrom(XmlElement* start, std::string_view name)
{
    for (XmlElement* element = start; element; element = element->NextSibling())
        if (element->Is(name))
            return element;
    return nullptr;
}

XmlElement* FirstChildElement(const XmlElement* parent, std::string_view name)
{
    return parent ? FirstElementFrom(parent->FirstChild(), name) : nullptr;
}

XmlElement* NextSiblingElement(const XmlElement* element, std::string_view name)
{
    return element ? FirstElementFrom(element->NextSibling(), name) : nullptr;
}

}  // namespace Qev::qevx
