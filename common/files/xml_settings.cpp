#include "common/files/xml_settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/Base64.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "common/base/win32.h"
#include "common/files/files.h"
#include "common/files/memory_blocks.h"
#include "common/text/c_locale.h"
#include "common/text/utf8_sequence.h"
#include "common/text/xml_text.h"

namespace xml = xercesc;

namespace {

constexpr const char* kKeyElement = "Key";
constexpr const char* kValueElement = "Value";
constexpr const char* kNameAttribute = "Name";
constexpr const char* kTypeAttribute = "Type";

// Texts of the "Type" attribute, by value type.
constexpr const char* kTypeNames[] = {"Null", "Integer", "Int64", "Long", "Double",
                                      "Boolean", "String", "Date", "Binary"};
constexpr int kTypeCount = static_cast<int>(std::size(kTypeNames));

// Texts of the DOM error codes 1 to 16.
constexpr const char* kDomErrorTexts[] = {
    "Index or size is negative, or greater than the allowed value.",
    "The specified range of text does not fit into a DOMString.",
    "A node was inserted somewhere it doesn't belong.",
    "A node was used in a different document than the one that created it (that doesn't support it).",
    "An invalid or illegal character was specified, such as in a name: XML allows neither that character in a "
    "document nor that name character in a name.",
    "Data was specified for a node which does not support data.",
    "An attempt was made to modify an object where modifications are notallowed.",
    "An attempt was made to reference a node in a context where it does not exist.",
    "The implementation does not support the requested type of object or operation.",
    "An attempt was made to add an attribute that is already in use elsewhere.",
    "An attempt was made to to use an object that is not, or is no longer, usable.",
    "An invalid or illegal string was specified.",
    "An attempt was made to modify the type of the underlying object.",
    "An attempt was made to create or change an object in a way which is incorrect with regard to namespaces.",
    "A parameter or an operation is not supported by the underlying object.",
    "A call to a method such as insertBefore() or removeChild() would make the Node invalid with respect to "
    "partial validity, this exception would be raised and the operation would not be done.",
};

// The node of the wrong kind, the missing attribute, the file with errors.
constexpr int kWrongDocumentError = 4;

// Upper bound of the entities a parsed file may expand.
constexpr XMLSize_t kEntityExpansionLimit = 10000;

// Elements of a loaded file nest at most this deep (the writer recurses per level).
constexpr int kMaxDocumentDepth = 2 * CTQXmlSettings::kMaxKeyDepth;

constexpr const char* kUnstorableText = "A text holds a character that a settings file cannot hold";

[[noreturn]] void ThrowDomError(int code)
{
    throw CTQXmlException::FromDomCode(code);
}

[[noreturn]] void ThrowStoreError(const char* text)
{
    throw CTQXmlException(text);
}

bool IsUtf8(std::string_view text) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    char32_t cp;
    for (std::size_t i = 0; i < text.size();)
        if (!tqc::detail::DecodeUtf8Sequence(bytes, text.size(), i, cp))
            return false;
    return true;
}

// Refuses a text that a saved file could not hold.
void CheckStorable(const char* text)
{
    const std::string_view view = text ? text : "";
    if (tqc::FindXmlForbiddenChar(view) || !IsUtf8(view))
        ThrowStoreError(kUnstorableText);
}

// Visits every node below `top` in document order with its depth (1 for the
// children of `top`) until the visitor returns false; no recursion, however
// deep the tree. False when the visitor stopped the walk.
template <typename Visitor>
bool VisitNodes(xml::DOMNode* top, Visitor&& visit)
{
    int depth = 0;
    xml::DOMNode* node = top;
    for (;;) {
        if (xml::DOMNode* child = node->getFirstChild()) {
            node = child;
            ++depth;
        } else {
            while (node != top && !node->getNextSibling()) {
                node = node->getParentNode();
                --depth;
            }
            if (node == top)
                return true;
            node = node->getNextSibling();
        }
        if (!visit(node, depth))
            return false;
    }
}

// Whether the elements below `top` nest at most `limit` deep.
bool NestsAtMost(xml::DOMNode* top, int limit)
{
    return VisitNodes(top, [limit](const xml::DOMNode* node, int depth) {
        return depth <= limit || node->getNodeType() != xml::DOMNode::ELEMENT_NODE;
    });
}

// An element, comment or processing instruction: what the serializer indents.
bool IsMarkup(const xml::DOMNode* node) noexcept
{
    if (!node)
        return false;
    const auto type = node->getNodeType();
    return type == xml::DOMNode::ELEMENT_NODE || type == xml::DOMNode::COMMENT_NODE ||
           type == xml::DOMNode::PROCESSING_INSTRUCTION_NODE;
}

// Removes the white space that indents markup: the serializer indents the
// document itself, and indentation read back from a file would otherwise pile
// up with every save where text and markup are mixed. Blank text beside markup
// goes, and so does the end of a text before markup (or before the end tag of an
// element that holds markup) from the first line break of its closing white
// space on.
void RemoveIndentation(xml::DOMDocument* document)
{
    const auto isSpace = [](XMLCh c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::vector<xml::DOMNode*> blanks;
    std::vector<std::pair<xml::DOMNode*, XMLSize_t>> cut;
    VisitNodes(document, [&](xml::DOMNode* node, int) {
        if (node->getNodeType() != xml::DOMNode::TEXT_NODE)
            return true;
        const bool afterMarkup = IsMarkup(node->getPreviousSibling());
        // The serializer indents markup and, in an element that holds markup, its end tag.
        bool beforeMarkup = IsMarkup(node->getNextSibling());
        if (!beforeMarkup && !node->getNextSibling())
            for (const xml::DOMNode* sibling = node->getPreviousSibling(); sibling && !beforeMarkup;
                 sibling = sibling->getPreviousSibling())
                beforeMarkup = IsMarkup(sibling);
        if (!afterMarkup && !beforeMarkup)
            return true;
        const XMLCh* text = node->getNodeValue();
        const XMLSize_t length = xml::XMLString::stringLen(text);
        XMLSize_t start = length;  // of the closing white space
        while (start > 0 && isSpace(text[start - 1]))
            --start;
        if (start == 0) {
            blanks.push_back(node);
        } else if (beforeMarkup) {
            XMLSize_t lineBreak = start;
            while (lineBreak < length && text[lineBreak] != '\n' && text[lineBreak] != '\r')
                ++lineBreak;
            if (lineBreak < length)
                cut.emplace_back(node, lineBreak);
        }
        return true;
    });
    for (const auto& [node, keep] : cut)
        static_cast<xml::DOMText*>(node)->deleteData(keep, xml::XMLString::stringLen(node->getNodeValue()) - keep);
    for (xml::DOMNode* blank : blanks)
        blank->getParentNode()->removeChild(blank)->release();
}

char* DuplicateText(const char* text) noexcept
{
    return text ? ::strdup(text) : nullptr;
}

// The UTF-8 form of a library text.
CTQString ToUtf8(const XMLCh* text)
{
    if (!text || !*text)
        return CTQString();
    const xml::TranscodeToStr utf8(text, "UTF-8");
    return CTQString(reinterpret_cast<const char*>(utf8.str()));
}

bool SameText(const XMLCh* a, const XMLCh* b) noexcept
{
    return xml::XMLString::equals(a, b);
}

// Runs a store operation or DOM routine, turning the library's exceptions into
// the common library's.
template <typename Operation>
auto Guarded(Operation&& operation) -> decltype(operation())
{
    try {
        return operation();
    } catch (const xml::DOMException& e) {
        throw CTQXmlException(e);
    } catch (const xml::XMLException& e) {
        throw CTQXmlException(e);
    } catch (const xml::OutOfMemoryException&) {
        throw CTQMemoryException();
    }
}

// The first element child of `parent` that the filter accepts, in document order.
xml::DOMElement* FirstAcceptedChild(const xml::DOMNode* parent, const xml::DOMNodeFilter& filter)
{
    for (xml::DOMNode* child = parent->getFirstChild(); child; child = child->getNextSibling())
        if (child->getNodeType() == xml::DOMNode::ELEMENT_NODE &&
            filter.acceptNode(child) == xml::DOMNodeFilter::FILTER_ACCEPT)
            return static_cast<xml::DOMElement*>(child);
    return nullptr;
}

// The first element at or below `start` that the filter accepts.
xml::DOMElement* FirstAccepted(xml::DOMNode* start, xml::DOMNodeFilter& filter)
{
    if (!start)
        return nullptr;
    xml::DOMDocument* document = start->getNodeType() == xml::DOMNode::DOCUMENT_NODE
                                     ? static_cast<xml::DOMDocument*>(start)
                                     : start->getOwnerDocument();
    xml::DOMNodeIterator* iterator =
        document->createNodeIterator(start, xml::DOMNodeFilter::SHOW_ELEMENT, &filter, false);
    xml::DOMNode* node = iterator->nextNode();
    iterator->release();
    return static_cast<xml::DOMElement*>(node);
}


// Whole-text number conversions; false when the text holds anything else.
bool ParseInt32(const char* text, std::int32_t& value) noexcept
{
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (*end != '\0' || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = static_cast<std::int32_t>(parsed);
    return true;
}

bool ParseInt64(const char* text, std::int64_t& value) noexcept
{
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text, &end, 10);
    if (*end != '\0' || errno == ERANGE)
        return false;
    value = parsed;
    return true;
}

bool ParseDouble(const char* text, double& value) noexcept
{
    char* end = nullptr;
    value = ::strtod_l(text, &end, tqc::detail::CLocale());
    return *end == '\0';
}

void ReleaseXmlBytes(XMLByte* bytes) noexcept
{
    if (bytes)
        xml::XMLPlatformUtils::fgMemoryManager->deallocate(bytes);
}

}  // namespace

// ---- CTQXmlException ------------------------------------------------------------------

CTQXmlException::CTQXmlException(const char* text) noexcept : m_text(DuplicateText(text)) {}

CTQXmlException::CTQXmlException(const xml::DOMException& e) noexcept
{
    const int code = e.code;
    if (code >= 1 && code <= static_cast<int>(std::size(kDomErrorTexts)))
        m_text = DuplicateText(kDomErrorTexts[code - 1]);
}

CTQXmlException::CTQXmlException(const xml::XMLException& e) noexcept
{
    // Without the parser's transcoding service (the parser was shut down) there is no text.
    if (!xml::XMLPlatformUtils::fgTransService)
        return;
    try {
        m_text = DuplicateText(ToUtf8(e.getMessage()).GetString());
    } catch (...) {
        m_text = nullptr;  // the message could not be converted
    }
}

CTQXmlException::CTQXmlException(const CTQXmlException& other) noexcept
    : CTQLogicException(other), m_text(DuplicateText(other.m_text))
{
}

CTQXmlException& CTQXmlException::operator=(const CTQXmlException& other) noexcept
{
    if (this != &other) {
        CTQLogicException::operator=(other);
        std::free(m_text);
        m_text = DuplicateText(other.m_text);
    }
    return *this;
}

CTQXmlException::~CTQXmlException()
{
    std::free(m_text);
}

void CTQXmlException::FormatDescription(char* buffer, std::size_t size) const noexcept
{
    if (size == 0)
        return;
    std::snprintf(buffer, size, "<XML Exception> %s", m_text ? m_text : "");
    buffer[size - 1] = '\0';
}

CTQXmlException CTQXmlException::FromDomCode(int code) noexcept
{
    const bool known = code >= 1 && code <= static_cast<int>(std::size(kDomErrorTexts));
    return CTQXmlException(known ? kDomErrorTexts[code - 1] : nullptr);
}

// ---- Texts and filters ------------------------------------------------------------------

namespace tqc::detail {

void XmlTextDeleter::operator()(XMLCh* text) const noexcept
{
    xml::XMLString::release(&text);
}

XmlText ToXmlText(const char* text)
{
    if (!text)
        text = "";
    xml::TranscodeFromStr utf16(reinterpret_cast<const XMLByte*>(text), std::strlen(text), "UTF-8");
    return XmlText(utf16.adopt());
}

}  // namespace tqc::detail

using tqc::detail::ToXmlText;

CTQXmlFilter_Elem::CTQXmlFilter_Elem(const char* name, bool reject) : m_name(ToXmlText(name)), m_reject(reject) {}

bool CTQXmlFilter_Elem::IsNamed(const xml::DOMNode* node) const noexcept
{
    return node->getNodeType() == xml::DOMNode::ELEMENT_NODE && SameText(node->getNodeName(), m_name.get());
}

xml::DOMNodeFilter::FilterAction CTQXmlFilter_Elem::acceptNode(const xml::DOMNode* node) const
{
    return IsNamed(node) ? FILTER_ACCEPT : Refused();
}

CTQXmlFilter_Attribute::CTQXmlFilter_Attribute(const char* name, const char* attribute, const char* value,
                                               bool reject)
    : CTQXmlFilter_Elem(name, reject), m_attribute(ToXmlText(attribute)), m_value(ToXmlText(value))
{
}

xml::DOMNodeFilter::FilterAction CTQXmlFilter_Attribute::acceptNode(const xml::DOMNode* node) const
{
    if (!IsNamed(node))
        return Refused();
    const xml::DOMAttr* attribute = static_cast<const xml::DOMElement*>(node)->getAttributeNode(m_attribute.get());
    return attribute && SameText(attribute->getValue(), m_value.get()) ? FILTER_ACCEPT : Refused();
}

CTQXmlFilter_WalkChildElems::CTQXmlFilter_WalkChildElems(const xml::DOMNode* parent, const char* name)
    : m_parent(parent), m_name(ToXmlText(name))
{
}

xml::DOMNodeFilter::FilterAction CTQXmlFilter_WalkChildElems::acceptNode(const xml::DOMNode* node) const
{
    if (node->getParentNode() != m_parent)
        return FILTER_REJECT;
    if (*m_name.get() == 0)
        return FILTER_ACCEPT;
    return node->getNodeType() == xml::DOMNode::ELEMENT_NODE && SameText(node->getNodeName(), m_name.get())
               ? FILTER_ACCEPT
               : FILTER_REJECT;
}

CTQXmlFilter_WalkChildElemsAttr::CTQXmlFilter_WalkChildElemsAttr(const xml::DOMNode* parent, const char* name,
                                                                 const char* attribute, const char* value)
    : CTQXmlFilter_WalkChildElems(parent, name), m_attribute(ToXmlText(attribute)), m_value(ToXmlText(value))
{
}

xml::DOMNodeFilter::FilterAction CTQXmlFilter_WalkChildElemsAttr::acceptNode(const xml::DOMNode* node) const
{
    if (CTQXmlFilter_WalkChildElems::acceptNode(node) != FILTER_ACCEPT ||
        node->getNodeType() != xml::DOMNode::ELEMENT_NODE)
        return FILTER_REJECT;
    const xml::DOMAttr* attribute = static_cast<const xml::DOMElement*>(node)->getAttributeNode(m_attribute.get());
    return attribute && SameText(attribute->getValue(), m_value.get()) ? FILTER_ACCEPT : FILTER_REJECT;
}

// ---- DOM routines ------------------------------------------------------------------------

namespace tqc {

void XmlInitialize()
{
    Guarded([] { xml::XMLPlatformUtils::Initialize(); });
}

void XmlTerminate()
{
    xml::XMLPlatformUtils::Terminate();
}

xml::DOMDocument* XmlCreateDocument()
{
    return Guarded([] { return xml::DOMImplementation::getImplementation()->createDocument(); });
}

void XmlReleaseDocument(xml::DOMDocument* document)
{
    if (document)
        Guarded([document] { document->release(); });
}

xml::DOMElement* XmlFindElement(xml::DOMNode* start, const char* name)
{
    return Guarded([&] {
        CTQXmlFilter_Elem filter(name, false);
        return FirstAccepted(start, filter);
    });
}

xml::DOMElement* XmlFindElementWithAttribute(xml::DOMNode* start, const char* name, const char* attribute,
                                             const char* value)
{
    return Guarded([&] {
        CTQXmlFilter_Attribute filter(name, attribute, value, false);
        return FirstAccepted(start, filter);
    });
}

xml::DOMElement* XmlAppendElement(xml::DOMNode* parent, const char* name)
{
    return Guarded([&] {
        xml::DOMDocument* document = parent->getNodeType() == xml::DOMNode::DOCUMENT_NODE
                                         ? static_cast<xml::DOMDocument*>(parent)
                                         : parent->getOwnerDocument();
        xml::DOMElement* element = document->createElement(ToXmlText(name).get());
        parent->appendChild(element);
        return element;
    });
}

CTQString XmlGetElementName(const xml::DOMNode* node)
{
    return Guarded([&] {
        if (!node || node->getNodeType() != xml::DOMNode::ELEMENT_NODE)
            ThrowDomError(kWrongDocumentError);
        return ToUtf8(node->getNodeName());
    });
}

CTQString XmlGetAttribute(const xml::DOMElement* element, const char* name)
{
    return Guarded([&] {
        const xml::DOMAttr* attribute = element->getAttributeNode(ToXmlText(name).get());
        if (!attribute)
            ThrowDomError(kWrongDocumentError);
        return ToUtf8(attribute->getValue());
    });
}

void XmlSetAttribute(xml::DOMElement* element, const char* name, const char* value)
{
    Guarded([&] { element->setAttribute(ToXmlText(name).get(), ToXmlText(value).get()); });
}

CTQString XmlGetText(const xml::DOMElement* element)
{
    return Guarded([&] {
        const xml::DOMNode* child = element->getFirstChild();
        if (!child)
            return CTQString();
        if (child->getNodeType() != xml::DOMNode::TEXT_NODE)
            ThrowDomError(kWrongDocumentError);
        return ToUtf8(child->getNodeValue());
    });
}

void XmlSetText(xml::DOMElement* element, const char* text)
{
    Guarded([&] {
        const tqc::detail::XmlText value = ToXmlText(text);
        xml::DOMNode* child = element->getFirstChild();
        if (!child) {
            element->appendChild(element->getOwnerDocument()->createTextNode(value.get()));
            return;
        }
        if (child->getNodeType() != xml::DOMNode::TEXT_NODE)
            ThrowDomError(kWrongDocumentError);
        child->setNodeValue(value.get());
    });
}

void XmlCheckElement(const xml::DOMNode* node, const char* name)
{
    Guarded([&] {
        if (!node || CTQXmlFilter_Elem(name, true).acceptNode(node) != xml::DOMNodeFilter::FILTER_ACCEPT)
            ThrowDomError(kWrongDocumentError);
    });
}

void XmlCheckText(const xml::DOMNode* node)
{
    if (!node || node->getNodeType() != xml::DOMNode::TEXT_NODE)
        ThrowDomError(kWrongDocumentError);
}

bool XmlSerialize(const xml::DOMNode* node, xml::XMLFormatTarget& target)
{
    xml::DOMImplementation* implementation = xml::DOMImplementation::getImplementation();
    struct Release {
        void operator()(xml::DOMLSSerializer* s) const { s->release(); }
        void operator()(xml::DOMLSOutput* o) const { o->release(); }
    };
    const std::unique_ptr<xml::DOMLSSerializer, Release> serializer(implementation->createLSSerializer());
    const std::unique_ptr<xml::DOMLSOutput, Release> output(implementation->createLSOutput());
    serializer->getDomConfig()->setParameter(xml::XMLUni::fgDOMWRTFormatPrettyPrint, true);
    output->setByteStream(&target);
    output->setEncoding(xml::XMLUni::fgUTF8EncodingString);
    return serializer->write(node, output.get());
}

namespace {

template <class Parser>
void SetUpDataParser(Parser& parser, xml::SecurityManager& security, XMLSize_t entityLimit,
                     CTQXmlErrorCounter& errors)
{
    security.setEntityExpansionLimit(entityLimit);
    parser.setValidationScheme(Parser::Val_Never);
    parser.setDoNamespaces(false);
    parser.setDoSchema(false);
    parser.setLoadExternalDTD(false);
    parser.setDisableDefaultEntityResolution(true);
    parser.setSecurityManager(&security);
    parser.setErrorHandler(&errors);
}

}  // namespace

void XmlSetUpDataParser(xml::XercesDOMParser& parser, xml::SecurityManager& security, XMLSize_t entityLimit,
                        CTQXmlErrorCounter& errors)
{
    SetUpDataParser(parser, security, entityLimit, errors);
    parser.setCreateEntityReferenceNodes(false);
}

void XmlSetUpDataParser(xml::SAXParser& parser, xml::SecurityManager& security, XMLSize_t entityLimit,
                        CTQXmlErrorCounter& errors)
{
    SetUpDataParser(parser, security, entityLimit, errors);
}

CTQString XmlNodeToString(const xml::DOMNode* node)
{
    return Guarded([&] {
        xml::MemBufFormatTarget target(1023);
        if (!XmlSerialize(node, target) || target.getLen() == 0)
            return CTQString();
        return CTQString(reinterpret_cast<const char*>(target.getRawBuffer()));
    });
}

}  // namespace tqc

// ---- CTQXmlSettings ----------------------------------------------------------------------

CTQXmlSettings::CTQXmlSettings(const char* storeName) : m_storeName(storeName ? storeName : kDefaultStoreName) {}

CTQXmlSettings::CTQXmlSettings(const char* storeName, const char* fileName, bool discard)
    : CTQXmlSettings(storeName)
{
    if (fileName)
        Open(fileName, discard);
}

CTQXmlSettings::CTQXmlSettings(const char* fileName, bool discard) : CTQXmlSettings(kDefaultStoreName, fileName, discard)
{
}

CTQXmlSettings::~CTQXmlSettings()
{
    // Close released the document whatever happened; what it throws has no
    // caller to go to, so it is told here.
    try {
        Close();
    } catch (const CTQException& e) {
        const char* description = e.GetDescription();
        std::fprintf(stderr, "CTQXmlSettings: changes to \"%s\" were not saved: %s\n", m_fileName.GetString(),
                     description ? description : "");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "CTQXmlSettings: changes to \"%s\" were not saved: %s\n", m_fileName.GetString(),
                     e.what());
    } catch (...) {
        std::fprintf(stderr, "CTQXmlSettings: changes to \"%s\" were not saved\n", m_fileName.GetString());
    }
}

void CTQXmlSettings::ReleaseDocument() noexcept
{
    if (m_parser)
        m_parser.reset();  // frees the document it parsed
    else if (m_document)
        m_document->release();
    m_document = nullptr;
    m_root = nullptr;
}

void CTQXmlSettings::Close()
{
    if (m_document && m_modified) {
        try {
            Save();
        } catch (...) {
            ReleaseDocument();
            m_modified = false;
            throw;
        }
    }
    ReleaseDocument();
    m_modified = false;
}

void CTQXmlSettings::Open(const char* fileName, bool discard)
{
    Close();
    if (!fileName || !*fileName)
        throw CTQWin32Exception(ERROR_INVALID_NAME);
    struct stat info {};
    const bool exists = ::stat(fileName, &info) == 0;
    if (!exists && errno != ENOENT)
        throw CTQWin32Exception(qev::ErrorFromErrno(errno));
    if (exists && !discard) {
        Load(fileName);  // a file that cannot be loaded is reported and left alone
        return;
    }
    if (exists && ::unlink(fileName) != 0)
        throw CTQWin32Exception(qev::ErrorFromErrno(errno));
    CreateStore(fileName);
}

void CTQXmlSettings::CreateStore(const char* fileName)
{
    Guarded([&] {
        m_document = tqc::XmlCreateDocument();
        m_document->setXmlStandalone(true);
        m_root = tqc::XmlAppendElement(m_document, m_storeName);
    });
    m_fileName = fileName;
    Save();
}

void CTQXmlSettings::Load(const char* fileName)
{
    Close();
    if (!fileName || !*fileName)
        throw CTQWin32Exception(ERROR_INVALID_NAME);
    if (!tqc::FileExists(fileName))
        throw CTQWin32Exception(ERROR_FILE_NOT_FOUND);
    CTQLocalMem bytes;
    if (!tqc::ReadFileToMem(fileName, bytes))
        throw CTQWin32Exception(GetLastError());
    Guarded([&] {
        // The parser refers to these while it parses; they outlive it.
        xml::SecurityManager security;
        CTQXmlErrorCounter errors;
        auto parser = std::make_unique<xml::XercesDOMParser>();
        // Settings files are plain data.
        tqc::XmlSetUpDataParser(*parser, security, kEntityExpansionLimit, errors);
        const xml::MemBufInputSource source(static_cast<const XMLByte*>(bytes.GetData()),
                                            static_cast<XMLSize_t>(bytes.GetSize()), fileName);
        parser->parse(source);
        parser->setErrorHandler(nullptr);
        parser->setSecurityManager(nullptr);
        if (errors.GetCount() > 0 || parser->getErrorCount() > 0)
            ThrowDomError(kWrongDocumentError);
        xml::DOMDocument* document = parser->getDocument();
        // Settings are written as XML 1.0; a 1.1 document can hold characters
        // (control characters by reference) that a saved 1.0 file cannot.
        if (const XMLCh* version = document->getXmlVersion();
            version && !xml::XMLString::equals(version, u"1.0"))
            ThrowDomError(kWrongDocumentError);
        if (!NestsAtMost(document, kMaxDocumentDepth))
            ThrowStoreError("The settings file is nested too deeply");
        xml::DOMElement* root = tqc::XmlFindElement(document, m_storeName);
        if (!root)
            ThrowStoreError("Root element not found");
        m_parser = std::move(parser);
        m_document = document;
        m_root = root;
    });
    m_fileName = fileName;
}

void CTQXmlSettings::Save()
{
    if (!m_document)
        throw CTQXmlException();
    xml::MemBufFormatTarget target(4096);
    const bool serialized = Guarded([&] {
        RemoveIndentation(m_document);
        return tqc::XmlSerialize(m_document, target);
    });
    if (!serialized || !tqc::ReplaceFileFromMem(target.getRawBuffer(), target.getLen(), m_fileName))
        throw CTQWin32Exception(ERROR_INVALID_HANDLE);
}

void CTQXmlSettings::SetScrambleKey(const char* key)
{
    m_scrambleKey = key;
}

const char* CTQXmlSettings::RequireScrambleKey() const
{
    if (m_scrambleKey.IsEmpty())
        ThrowStoreError("No scramble key set");
    return m_scrambleKey;
}

// ---- Finding keys and values ---------------------------------------------------------------

xml::DOMElement* CTQXmlSettings::FindKey(const char* path, bool create)
{
    if (!m_document)
        throw CTQXmlException();
    if (create)
        CheckStorable(path);
    return Guarded([&] {
        xml::DOMElement* current = m_root;
        CTQString rest(path);
        for (int depth = 0;; ++depth) {
            CTQString head;
            CTQString tail;
            CTQString::SplitAtAny(rest, head, tail, "\\/");
            if (head.IsEmpty())
                return current;
            xml::DOMElement* key =
                FirstAcceptedChild(current, CTQXmlFilter_WalkChildElemsAttr(current, kKeyElement, kNameAttribute, head));
            if (!key) {
                if (!create) {
                    CTQString text("Key not found ( ");
                    text.Append(rest);
                    text.Append(" )");
                    ThrowStoreError(text);
                }
                if (depth >= kMaxKeyDepth)
                    ThrowStoreError("The key path is nested too deeply");
                key = tqc::XmlAppendElement(current, kKeyElement);
                tqc::XmlSetAttribute(key, kNameAttribute, head);
            }
            current = key;
            rest = tail;
        }
    });
}

xml::DOMElement* CTQXmlSettings::FindValue(xml::DOMElement* key, const char* name, int type, bool create)
{
    if (type < 0 || type >= kTypeCount)
        ThrowStoreError("Invalid value type");
    if (create)
        CheckStorable(name);
    return Guarded([&] {
        xml::DOMElement* value =
            FirstAcceptedChild(key, CTQXmlFilter_WalkChildElemsAttr(key, kValueElement, kNameAttribute, name));
        if (value) {
            if (tqc::XmlGetAttribute(value, kTypeAttribute) != kTypeNames[type]) {
                if (!create)
                    ThrowStoreError("Invalid value type");
                tqc::XmlSetAttribute(value, kTypeAttribute, kTypeNames[type]);
            }
            return value;
        }
        if (!create)
            ThrowStoreError("Value not found");
        value = tqc::XmlAppendElement(key, kValueElement);
        tqc::XmlSetAttribute(value, kNameAttribute, name);
        tqc::XmlSetAttribute(value, kTypeAttribute, kTypeNames[type]);
        return value;
    });
}

CTQString CTQXmlSettings::ReadText(const char* path, const char* name, int type)
{
    return tqc::XmlGetText(FindValue(FindKey(path, false), name, type, false));
}

void CTQXmlSettings::WriteText(const char* text, const char* path, const char* name, int type)
{
    CheckStorable(text);
    tqc::XmlSetText(FindValue(FindKey(path, true), name, type, true), text);
    m_modified = true;
}

// ---- Typed reads ---------------------------------------------------------------------------

namespace {

// The read with a fallback: the fallback for every failure of the store.
template <typename Read, typename Value>
Value ReadOr(Read&& read, const Value& fallback)
{
    try {
        return read();
    } catch (const CTQXmlException&) {
        return fallback;
    }
}

}  // namespace

std::int32_t CTQXmlSettings::ReadInteger(const char* path, const char* name)
{
    std::int32_t value = 0;
    if (!ParseInt32(ReadText(path, name, TQXmlInteger), value))
        ThrowStoreError("Wrong integer value");
    return value;
}

std::int32_t CTQXmlSettings::ReadLong(const char* path, const char* name)
{
    std::int32_t value = 0;
    if (!ParseInt32(ReadText(path, name, TQXmlLong), value))
        ThrowStoreError("Wrong long value");
    return value;
}

std::int64_t CTQXmlSettings::ReadInt64(const char* path, const char* name)
{
    std::int64_t value = 0;
    if (!ParseInt64(ReadText(path, name, TQXmlInt64), value))
        ThrowStoreError("Wrong 64-bit integer value");
    return value;
}

double CTQXmlSettings::ReadDouble(const char* path, const char* name)
{
    double value = 0.0;
    if (!ParseDouble(ReadText(path, name, TQXmlDouble), value))
        ThrowStoreError("Wrong double value");
    return value;
}

bool CTQXmlSettings::ReadBoolean(const char* path, const char* name)
{
    std::int32_t value = 0;
    if (!ParseInt32(ReadText(path, name, TQXmlBoolean), value))
        ThrowStoreError("Wrong boolean value");
    return value != 0;
}

CTQString CTQXmlSettings::ReadString(const char* path, const char* name)
{
    return ReadText(path, name, TQXmlString);
}

CTQDateTime CTQXmlSettings::ReadDate(const char* path, const char* name)
{
    const CTQString text = ReadText(path, name, TQXmlDate);
    CTQDateTime date;
    try {
        date.ParseStorage(text);
    } catch (const CTQLogicException&) {
        ThrowStoreError("Wrong date value");
    }
    return date;
}

void CTQXmlSettings::ReadBinary(CTQLocalMem& block, const char* path, const char* name)
{
    const CTQString text = ReadText(path, name, TQXmlBinary);
    if (text.IsEmpty()) {
        block.Free();
        return;
    }
    XMLSize_t length = 0;
    XMLByte* bytes = Guarded([&] {
        return xml::Base64::decode(reinterpret_cast<const XMLByte*>(text.GetString()), &length,
                                   xml::XMLPlatformUtils::fgMemoryManager);
    });
    if (!bytes)
        ThrowStoreError("Wrong binary value");
    try {
        if (length > static_cast<XMLSize_t>(INT32_MAX))
            throw CTQMemoryException(UINT32_MAX);
        block.Allocate(static_cast<std::int32_t>(length), bytes);
    } catch (...) {
        ReleaseXmlBytes(bytes);
        throw;
    }
    ReleaseXmlBytes(bytes);
}

void CTQXmlSettings::ReadBinary(void* buffer, std::size_t size, const char* path, const char* name)
{
    CTQLocalMem block;
    ReadBinary(block, path, name);
    if (static_cast<std::size_t>(block.GetSize()) != size)
        ThrowStoreError("Wrong binary value size");
    block.CopyTo(buffer);
}

CTQString CTQXmlSettings::ReadScrambledString(const char* path, const char* name)
{
    const char* key = RequireScrambleKey();
    CTQLocalMem block;
    ReadBinary(block, path, name);
    CTQString text;
    if (block.GetSize() > 0) {
        tqc::ScrambleBytes(block.GetData(), text.GetBuffer(block.GetSize()), static_cast<std::size_t>(block.GetSize()),
                           key);
        text.ReleaseBuffer(block.GetSize());
    }
    return text;
}

std::int32_t CTQXmlSettings::ReadInteger(const char* path, const char* name, std::int32_t fallback)
{
    return ReadOr([&] { return ReadInteger(path, name); }, fallback);
}

std::int32_t CTQXmlSettings::ReadLong(const char* path, const char* name, std::int32_t fallback)
{
    return ReadOr([&] { return ReadLong(path, name); }, fallback);
}

std::int64_t CTQXmlSettings::ReadInt64(const char* path, const char* name, std::int64_t fallback)
{
    return ReadOr([&] { return ReadInt64(path, name); }, fallback);
}

double CTQXmlSettings::ReadDouble(const char* path, const char* name, double fallback)
{
    return ReadOr([&] { return ReadDouble(path, name); }, fallback);
}

bool CTQXmlSettings::ReadBoolean(const char* path, const char* name, bool fallback)
{
    return ReadOr([&] { return ReadBoolean(path, name); }, fallback);
}

CTQString CTQXmlSettings::ReadString(const char* path, const char* name, const char* fallback)
{
    return ReadOr([&] { return ReadString(path, name); }, CTQString(fallback));
}

CTQDateTime CTQXmlSettings::ReadDate(const char* path, const char* name, const CTQDateTime& fallback)
{
    return ReadOr([&] { return ReadDate(path, name); }, fallback);
}

CTQString CTQXmlSettings::ReadScrambledString(const char* path, const char* name, const char* fallback)
{
    return ReadOr([&] { return ReadScrambledString(path, name); }, CTQString(fallback));
}

// ---- Typed writes --------------------------------------------------------------------------

void CTQXmlSettings::WriteInteger(std::int32_t value, const char* path, const char* name)
{
    CTQString text;
    text.Format("%i", value);
    WriteText(text, path, name, TQXmlInteger);
}

void CTQXmlSettings::WriteLong(std::int32_t value, const char* path, const char* name)
{
    CTQString text;
    text.Format("%i", value);
    WriteText(text, path, name, TQXmlLong);
}

void CTQXmlSettings::WriteInt64(std::int64_t value, const char* path, const char* name)
{
    CTQString text;
    text.Format("%I64i", value);
    WriteText(text, path, name, TQXmlInt64);
}

void CTQXmlSettings::WriteDouble(double value, const char* path, const char* name)
{
    CTQString text;
    text.Format("%.17g", value);
    WriteText(text, path, name, TQXmlDouble);
}

void CTQXmlSettings::WriteBoolean(bool value, const char* path, const char* name)
{
    WriteText(value ? "1" : "0", path, name, TQXmlBoolean);
}

void CTQXmlSettings::WriteString(const char* text, const char* path, const char* name)
{
    WriteText(text, path, name, TQXmlString);
}

void CTQXmlSettings::WriteDate(const CTQDateTime& date, const char* path, const char* name)
{
    WriteText(date.FormatStorage(true, true, true), path, name, TQXmlDate);
}

void CTQXmlSettings::WriteBinary(const void* bytes, std::size_t size, const char* path, const char* name)
{
    if (!bytes || size == 0) {
        WriteText("", path, name, TQXmlBinary);
        return;
    }
    XMLSize_t length = 0;
    XMLByte* encoded = Guarded([&] {
        return xml::Base64::encode(static_cast<const XMLByte*>(bytes), size, &length,
                                   xml::XMLPlatformUtils::fgMemoryManager);
    });
    if (!encoded)
        throw CTQMemoryException();
    try {
        WriteText(CTQString(reinterpret_cast<const char*>(encoded)), path, name, TQXmlBinary);
    } catch (...) {
        ReleaseXmlBytes(encoded);
        throw;
    }
    ReleaseXmlBytes(encoded);
}

void CTQXmlSettings::WriteScrambledString(const char* text, const char* path, const char* name)
{
    const char* key = RequireScrambleKey();
    const std::size_t length = text ? std::strlen(text) : 0;
    std::vector<char> scrambled(length);
    tqc::ScrambleBytes(text, scrambled.data(), length, key);
    WriteBinary(scrambled.data(), length, path, name);
}

void CTQXmlSettings::WriteNull(const char* path, const char* name)
{
    FindValue(FindKey(path, true), name, TQXmlNull, true);
    m_modified = true;
}

// ---- Structure -----------------------------------------------------------------------------

void CTQXmlSettings::GetChildNames(const char* path, const char* element, std::list<CTQString>& names)
{
    names.clear();
    xml::DOMElement* key = FindKey(path, false);
    Guarded([&] {
        const CTQXmlFilter_WalkChildElems filter(key, element);
        for (xml::DOMNode* child = key->getFirstChild(); child; child = child->getNextSibling())
            if (child->getNodeType() == xml::DOMNode::ELEMENT_NODE &&
                filter.acceptNode(child) == xml::DOMNodeFilter::FILTER_ACCEPT)
                names.push_back(tqc::XmlGetAttribute(static_cast<xml::DOMElement*>(child), kNameAttribute));
    });
}

void CTQXmlSettings::GetSubKeyNames(const char* path, std::list<CTQString>& names)
{
    GetChildNames(path, kKeyElement, names);
}

void CTQXmlSettings::GetValueNames(const char* path, std::list<CTQString>& names)
{
    GetChildNames(path, kValueElement, names);
}

CTQString CTQXmlSettings::GetParentKeyName(const char* path)
{
    xml::DOMElement* key = FindKey(path, false);
    return Guarded([&] {
        const xml::DOMNode* parent = key->getParentNode();
        if (!parent || CTQXmlFilter_Elem(kKeyElement, true).acceptNode(parent) != xml::DOMNodeFilter::FILTER_ACCEPT)
            ThrowStoreError("Invalid parent key");
        return tqc::XmlGetAttribute(static_cast<const xml::DOMElement*>(parent), kNameAttribute);
    });
}

namespace {

xml::DOMElement* FindValueOfAnyType(xml::DOMElement* key, const char* name)
{
    xml::DOMElement* value =
        FirstAcceptedChild(key, CTQXmlFilter_WalkChildElemsAttr(key, kValueElement, kNameAttribute, name));
    if (!value)
        ThrowStoreError("Value not found");
    return value;
}

}  // namespace

int CTQXmlSettings::GetValueType(const char* path, const char* name)
{
    xml::DOMElement* key = FindKey(path, false);
    return Guarded([&] {
        const CTQString type = tqc::XmlGetAttribute(FindValueOfAnyType(key, name), kTypeAttribute);
        for (int i = 0; i < kTypeCount; ++i)
            if (type == kTypeNames[i])
                return i;
        ThrowStoreError("Invalid value type");
    });
}

bool CTQXmlSettings::IsNull(const char* path, const char* name)
{
    return GetValueType(path, name) == TQXmlNull;
}

void CTQXmlSettings::DeleteKey(const char* path)
{
    xml::DOMElement* key = FindKey(path, false);
    if (key == m_root)
        ThrowStoreError("The root key cannot be deleted");
    Guarded([&] { key->getParentNode()->removeChild(key)->release(); });
    m_modified = true;
}

void CTQXmlSettings::DeleteValue(const char* path, const char* name)
{
    xml::DOMElement* key = FindKey(path, false);
    Guarded([&] {
        xml::DOMElement* value = FindValueOfAnyType(key, name);
        key->removeChild(value)->release();
    });
    m_modified = true;
}
