#include "common/files/xml_part/xerces_part.h"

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
#include "common/files/xml_part/xerces_guard.h"
#include "common/files/xml_part/xerces_routines.h"

namespace x = xercesc;

namespace {

constexpr const char* kKeyElement = "Key";
constexpr const char* kValueElement = "Value";
constexpr const char* kNameAttribute = "Name";
constexpr const char* kTypeAttribute = "Type";

// Texts of the "Type" attribute, by value type.
constexpr const char* kTypeNames[] = {"Null", "Integer", "Int64", "Long", "Double",
                                      "Boolean", "String", "Date", "Binary"};
constexpr int kTypeCount = static_cast<int>(std::size(kTypeNames));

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
bool VisitNodes(x::DOMNode* top, Visitor&& visit)
{
    int depth = 0;
    x::DOMNode* node = top;
    for (;;) {
        if (x::DOMNode* child = node->getFirstChild()) {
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
bool NestsAtMost(x::DOMNode* top, int limit)
{
    return VisitNodes(top, [limit](const x::DOMNode* node, int depth) {
        return depth <= limit || node->getNodeType() != x::DOMNode::ELEMENT_NODE;
    });
}

// An element, comment or processing instruction: what the serializer indents.
bool IsMarkup(const x::DOMNode* node) noexcept
{
    if (!node)
        return false;
    const auto type = node->getNodeType();
    return type == x::DOMNode::ELEMENT_NODE || type == x::DOMNode::COMMENT_NODE ||
           type == x::DOMNode::PROCESSING_INSTRUCTION_NODE;
}

// Removes the white space that indents markup: the serializer indents the
// document itself, and indentation read back from a file would otherwise pile
// up with every save where text and markup are mixed. Blank text beside markup
// goes, and so does the end of a text before markup (or before the end tag of an
// element that holds markup) from the first line break of its closing white
// space on.
void RemoveIndentation(x::DOMDocument* document)
{
    const auto isSpace = [](XMLCh c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::vector<x::DOMNode*> blanks;
    std::vector<std::pair<x::DOMNode*, XMLSize_t>> cut;
    VisitNodes(document, [&](x::DOMNode* node, int) {
        if (node->getNodeType() != x::DOMNode::TEXT_NODE)
            return true;
        const bool afterMarkup = IsMarkup(node->getPreviousSibling());
        // The serializer indents markup and, in an element that holds markup, its end tag.
        bool beforeMarkup = IsMarkup(node->getNextSibling());
        if (!beforeMarkup && !node->getNextSibling())
            for (const x::DOMNode* sibling = node->getPreviousSibling(); sibling && !beforeMarkup;
                 sibling = sibling->getPreviousSibling())
                beforeMarkup = IsMarkup(sibling);
        if (!afterMarkup && !beforeMarkup)
            return true;
        const XMLCh* text = node->getNodeValue();
        const XMLSize_t length = x::XMLString::stringLen(text);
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
        static_cast<x::DOMText*>(node)->deleteData(keep, x::XMLString::stringLen(node->getNodeValue()) - keep);
    for (x::DOMNode* blank : blanks)
        blank->getParentNode()->removeChild(blank)->release();
}

// The first element child of `parent` that the filter accepts, in document order.
x::DOMElement* FirstAcceptedChild(const x::DOMNode* parent, const x::DOMNodeFilter& filter)
{
    for (x::DOMNode* child = parent->getFirstChild(); child; child = child->getNextSibling())
        if (child->getNodeType() == x::DOMNode::ELEMENT_NODE &&
            filter.acceptNode(child) == x::DOMNodeFilter::FILTER_ACCEPT)
            return static_cast<x::DOMElement*>(child);
    return nullptr;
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
        x::XMLPlatformUtils::fgMemoryManager->deallocate(bytes);
}

}  // namespace

namespace tqc::xml_part {

using tqc::xml_part::Guarded;

// The store's document and the operations on it.
class XercesSettingsStore final : public XmlSettingsStore {
public:
    explicit XercesSettingsStore(const char* storeName);
    XercesSettingsStore(const XercesSettingsStore&) = delete;
    XercesSettingsStore& operator=(const XercesSettingsStore&) = delete;
    ~XercesSettingsStore() override;

    void Open(const char* fileName, bool discard) override;
    void Load(const char* fileName) override;
    void Save() override;
    void Close() override;
    bool IsOpen() const noexcept override { return m_document != nullptr; }
    bool IsModified() const noexcept override { return m_modified; }
    const CTQString& GetFileName() const noexcept override { return m_fileName; }
    const CTQString& GetStoreName() const noexcept override { return m_storeName; }
    void SetScrambleKey(const char* key) override;

    std::int32_t ReadInteger(const char* path, const char* name) override;
    std::int32_t ReadLong(const char* path, const char* name) override;
    std::int64_t ReadInt64(const char* path, const char* name) override;
    double ReadDouble(const char* path, const char* name) override;
    bool ReadBoolean(const char* path, const char* name) override;
    CTQString ReadString(const char* path, const char* name) override;
    CTQDateTime ReadDate(const char* path, const char* name) override;
    void ReadBinary(CTQLocalMem& block, const char* path, const char* name) override;
    CTQString ReadScrambledString(const char* path, const char* name) override;

    void WriteInteger(std::int32_t value, const char* path, const char* name) override;
    void WriteLong(std::int32_t value, const char* path, const char* name) override;
    void WriteInt64(std::int64_t value, const char* path, const char* name) override;
    void WriteDouble(double value, const char* path, const char* name) override;
    void WriteBoolean(bool value, const char* path, const char* name) override;
    void WriteString(const char* text, const char* path, const char* name) override;
    void WriteDate(const CTQDateTime& date, const char* path, const char* name) override;
    void WriteBinary(const void* bytes, std::size_t size, const char* path, const char* name) override;
    void WriteScrambledString(const char* text, const char* path, const char* name) override;
    void WriteNull(const char* path, const char* name) override;

    void GetSubKeyNames(const char* path, std::list<CTQString>& names) override;
    void GetValueNames(const char* path, std::list<CTQString>& names) override;
    CTQString GetParentKeyName(const char* path) override;
    int GetValueType(const char* path, const char* name) override;
    void DeleteKey(const char* path) override;
    void DeleteValue(const char* path, const char* name) override;
    xml::Element* FindKey(const char* path, bool create) override { return NodeOf(KeyElement(path, create)); }
    xml::Element* FindValue(xml::Element* key, const char* name, int type, bool create) override
    {
        return NodeOf(ValueElement(static_cast<x::DOMElement*>(DomNodeOf(key)), name, type, create));
    }
    CTQString GetValueText(const xml::Element* value) override
    {
        return XmlGetText(static_cast<const x::DOMElement*>(DomNodeOf(value)));
    }
    CTQString NodeToString(const xml::Node* node) override { return XmlNodeToString(DomNodeOf(node)); }

private:
    x::DOMElement* KeyElement(const char* path, bool create);
    x::DOMElement* ValueElement(x::DOMElement* key, const char* name, int type, bool create);
    void ReleaseDocument() noexcept;
    void CreateStore(const char* fileName);
    CTQString ReadText(const char* path, const char* name, int type);
    void WriteText(const char* text, const char* path, const char* name, int type);
    void GetChildNames(const char* path, const char* element, std::list<CTQString>& names);
    const char* RequireScrambleKey() const;

    std::unique_ptr<x::XercesDOMParser> m_parser;
    x::DOMDocument* m_document = nullptr;
    x::DOMElement* m_root = nullptr;
    CTQString m_fileName;
    bool m_modified = false;
    CTQString m_storeName;
    CTQString m_scrambleKey;
};

std::unique_ptr<XmlSettingsStore> MakeXercesSettingsStore(const char* storeName)
{
    return std::make_unique<XercesSettingsStore>(storeName);
}

// ---- The store ---------------------------------------------------------------------------

XercesSettingsStore::XercesSettingsStore(const char* storeName) : m_storeName(storeName) {}

XercesSettingsStore::~XercesSettingsStore()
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

void XercesSettingsStore::ReleaseDocument() noexcept
{
    if (m_parser)
        m_parser.reset();  // frees the document it parsed
    else if (m_document)
        m_document->release();
    m_document = nullptr;
    m_root = nullptr;
}

void XercesSettingsStore::Close()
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

void XercesSettingsStore::Open(const char* fileName, bool discard)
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

void XercesSettingsStore::CreateStore(const char* fileName)
{
    Guarded([&] {
        m_document = tqc::XmlCreateDocument();
        m_document->setXmlStandalone(true);
        m_root = tqc::XmlAppendElement(m_document, m_storeName);
    });
    m_fileName = fileName;
    Save();
}

void XercesSettingsStore::Load(const char* fileName)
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
        x::SecurityManager security;
        CTQXmlErrorCounter errors;
        auto parser = std::make_unique<x::XercesDOMParser>();
        // Settings files are plain data.
        tqc::XmlSetUpDataParser(*parser, security, kEntityExpansionLimit, errors);
        const x::MemBufInputSource source(static_cast<const XMLByte*>(bytes.GetData()),
                                            static_cast<XMLSize_t>(bytes.GetSize()), fileName);
        parser->parse(source);
        parser->setErrorHandler(nullptr);
        parser->setSecurityManager(nullptr);
        if (errors.GetCount() > 0 || parser->getErrorCount() > 0)
            ThrowDomError(kWrongDocumentError);
        x::DOMDocument* document = parser->getDocument();
        // Settings are written as XML 1.0; a 1.1 document can hold characters
        // (control characters by reference) that a saved 1.0 file cannot.
        if (const XMLCh* version = document->getXmlVersion();
            version && !x::XMLString::equals(version, u"1.0"))
            ThrowDomError(kWrongDocumentError);
        if (!NestsAtMost(document, kMaxDocumentDepth))
            ThrowStoreError("The settings file is nested too deeply");
        x::DOMElement* root = tqc::XmlFindElement(document, m_storeName);
        if (!root)
            ThrowStoreError("Root element not found");
        m_parser = std::move(parser);
        m_document = document;
        m_root = root;
    });
    m_fileName = fileName;
}

void XercesSettingsStore::Save()
{
    if (!m_document)
        throw CTQXmlException();
    x::MemBufFormatTarget target(4096);
    const bool serialized = Guarded([&] {
        RemoveIndentation(m_document);
        return tqc::XmlSerialize(m_document, target);
    });
    if (!serialized || !tqc::ReplaceFileFromMem(target.getRawBuffer(), target.getLen(), m_fileName))
        throw CTQWin32Exception(ERROR_INVALID_HANDLE);
}

void XercesSettingsStore::SetScrambleKey(const char* key)
{
    m_scrambleKey = key;
}

const char* XercesSettingsStore::RequireScrambleKey() const
{
    if (m_scrambleKey.IsEmpty())
        ThrowStoreError("No scramble key set");
    return m_scrambleKey;
}

// ---- Finding keys and values ---------------------------------------------------------------

x::DOMElement* XercesSettingsStore::KeyElement(const char* path, bool create)
{
    if (!m_document)
        throw CTQXmlException();
    if (create)
        CheckStorable(path);
    return Guarded([&] {
        x::DOMElement* current = m_root;
        CTQString rest(path);
        for (int depth = 0;; ++depth) {
            CTQString head;
            CTQString tail;
            CTQString::SplitAtAny(rest, head, tail, "\\/");
            if (head.IsEmpty())
                return current;
            x::DOMElement* key =
                FirstAcceptedChild(current, CTQXmlFilter_WalkChildElemsAttr(current, kKeyElement, kNameAttribute, head));
            if (!key) {
                if (!create) {
                    CTQString text("Key not found ( ");
                    text.Append(rest);
                    text.Append(" )");
                    ThrowStoreError(text);
                }
                if (depth >= CTQXmlSettings::kMaxKeyDepth)
                    ThrowStoreError("The key path is nested too deeply");
                key = tqc::XmlAppendElement(current, kKeyElement);
                tqc::XmlSetAttribute(key, kNameAttribute, head);
            }
            current = key;
            rest = tail;
        }
    });
}

x::DOMElement* XercesSettingsStore::ValueElement(x::DOMElement* key, const char* name, int type, bool create)
{
    if (type < 0 || type >= kTypeCount)
        ThrowStoreError("Invalid value type");
    if (create)
        CheckStorable(name);
    return Guarded([&] {
        x::DOMElement* value =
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

CTQString XercesSettingsStore::ReadText(const char* path, const char* name, int type)
{
    return tqc::XmlGetText(ValueElement(KeyElement(path, false), name, type, false));
}

void XercesSettingsStore::WriteText(const char* text, const char* path, const char* name, int type)
{
    CheckStorable(text);
    tqc::XmlSetText(ValueElement(KeyElement(path, true), name, type, true), text);
    m_modified = true;
}

// ---- Typed reads ---------------------------------------------------------------------------

std::int32_t XercesSettingsStore::ReadInteger(const char* path, const char* name)
{
    std::int32_t value = 0;
    if (!ParseInt32(ReadText(path, name, TQXmlInteger), value))
        ThrowStoreError("Wrong integer value");
    return value;
}

std::int32_t XercesSettingsStore::ReadLong(const char* path, const char* name)
{
    std::int32_t value = 0;
    if (!ParseInt32(ReadText(path, name, TQXmlLong), value))
        ThrowStoreError("Wrong long value");
    return value;
}

std::int64_t XercesSettingsStore::ReadInt64(const char* path, const char* name)
{
    std::int64_t value = 0;
    if (!ParseInt64(ReadText(path, name, TQXmlInt64), value))
        ThrowStoreError("Wrong 64-bit integer value");
    return value;
}

double XercesSettingsStore::ReadDouble(const char* path, const char* name)
{
    double value = 0.0;
    if (!ParseDouble(ReadText(path, name, TQXmlDouble), value))
        ThrowStoreError("Wrong double value");
    return value;
}

bool XercesSettingsStore::ReadBoolean(const char* path, const char* name)
{
    std::int32_t value = 0;
    if (!ParseInt32(ReadText(path, name, TQXmlBoolean), value))
        ThrowStoreError("Wrong boolean value");
    return value != 0;
}

CTQString XercesSettingsStore::ReadString(const char* path, const char* name)
{
    return ReadText(path, name, TQXmlString);
}

CTQDateTime XercesSettingsStore::ReadDate(const char* path, const char* name)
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

void XercesSettingsStore::ReadBinary(CTQLocalMem& block, const char* path, const char* name)
{
    const CTQString text = ReadText(path, name, TQXmlBinary);
    if (text.IsEmpty()) {
        block.Free();
        return;
    }
    XMLSize_t length = 0;
    XMLByte* bytes = Guarded([&] {
        return x::Base64::decode(reinterpret_cast<const XMLByte*>(text.GetString()), &length,
                                   x::XMLPlatformUtils::fgMemoryManager);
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

CTQString XercesSettingsStore::ReadScrambledString(const char* path, const char* name)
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

// ---- Typed writes --------------------------------------------------------------------------

void XercesSettingsStore::WriteInteger(std::int32_t value, const char* path, const char* name)
{
    CTQString text;
    text.Format("%i", value);
    WriteText(text, path, name, TQXmlInteger);
}

void XercesSettingsStore::WriteLong(std::int32_t value, const char* path, const char* name)
{
    CTQString text;
    text.Format("%i", value);
    WriteText(text, path, name, TQXmlLong);
}

void XercesSettingsStore::WriteInt64(std::int64_t value, const char* path, const char* name)
{
    CTQString text;
    text.Format("%I64i", value);
    WriteText(text, path, name, TQXmlInt64);
}

void XercesSettingsStore::WriteDouble(double value, const char* path, const char* name)
{
    CTQString text;
    text.Format("%.17g", value);
    WriteText(text, path, name, TQXmlDouble);
}

void XercesSettingsStore::WriteBoolean(bool value, const char* path, const char* name)
{
    WriteText(value ? "1" : "0", path, name, TQXmlBoolean);
}

void XercesSettingsStore::WriteString(const char* text, const char* path, const char* name)
{
    WriteText(text, path, name, TQXmlString);
}

void XercesSettingsStore::WriteDate(const CTQDateTime& date, const char* path, const char* name)
{
    WriteText(date.FormatStorage(true, true, true), path, name, TQXmlDate);
}

void XercesSettingsStore::WriteBinary(const void* bytes, std::size_t size, const char* path, const char* name)
{
    if (!bytes || size == 0) {
        WriteText("", path, name, TQXmlBinary);
        return;
    }
    XMLSize_t length = 0;
    XMLByte* encoded = Guarded([&] {
        return x::Base64::encode(static_cast<const XMLByte*>(bytes), size, &length,
                                   x::XMLPlatformUtils::fgMemoryManager);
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

void XercesSettingsStore::WriteScrambledString(const char* text, const char* path, const char* name)
{
    const char* key = RequireScrambleKey();
    const std::size_t length = text ? std::strlen(text) : 0;
    std::vector<char> scrambled(length);
    tqc::ScrambleBytes(text, scrambled.data(), length, key);
    WriteBinary(scrambled.data(), length, path, name);
}

void XercesSettingsStore::WriteNull(const char* path, const char* name)
{
    ValueElement(KeyElement(path, true), name, TQXmlNull, true);
    m_modified = true;
}

// ---- Structure -----------------------------------------------------------------------------

void XercesSettingsStore::GetChildNames(const char* path, const char* element, std::list<CTQString>& names)
{
    names.clear();
    x::DOMElement* key = KeyElement(path, false);
    Guarded([&] {
        const CTQXmlFilter_WalkChildElems filter(key, element);
        for (x::DOMNode* child = key->getFirstChild(); child; child = child->getNextSibling())
            if (child->getNodeType() == x::DOMNode::ELEMENT_NODE &&
                filter.acceptNode(child) == x::DOMNodeFilter::FILTER_ACCEPT)
                names.push_back(tqc::XmlGetAttribute(static_cast<x::DOMElement*>(child), kNameAttribute));
    });
}

void XercesSettingsStore::GetSubKeyNames(const char* path, std::list<CTQString>& names)
{
    GetChildNames(path, kKeyElement, names);
}

void XercesSettingsStore::GetValueNames(const char* path, std::list<CTQString>& names)
{
    GetChildNames(path, kValueElement, names);
}

CTQString XercesSettingsStore::GetParentKeyName(const char* path)
{
    x::DOMElement* key = KeyElement(path, false);
    return Guarded([&] {
        const x::DOMNode* parent = key->getParentNode();
        if (!parent || CTQXmlFilter_Elem(kKeyElement, true).acceptNode(parent) != x::DOMNodeFilter::FILTER_ACCEPT)
            ThrowStoreError("Invalid parent key");
        return tqc::XmlGetAttribute(static_cast<const x::DOMElement*>(parent), kNameAttribute);
    });
}

namespace {

x::DOMElement* FindValueOfAnyType(x::DOMElement* key, const char* name)
{
    x::DOMElement* value =
        FirstAcceptedChild(key, CTQXmlFilter_WalkChildElemsAttr(key, kValueElement, kNameAttribute, name));
    if (!value)
        ThrowStoreError("Value not found");
    return value;
}

}  // namespace

int XercesSettingsStore::GetValueType(const char* path, const char* name)
{
    x::DOMElement* key = KeyElement(path, false);
    return Guarded([&] {
        const CTQString type = tqc::XmlGetAttribute(FindValueOfAnyType(key, name), kTypeAttribute);
        for (int i = 0; i < kTypeCount; ++i)
            if (type == kTypeNames[i])
                return i;
        ThrowStoreError("Invalid value type");
    });
}

void XercesSettingsStore::DeleteKey(const char* path)
{
    x::DOMElement* key = KeyElement(path, false);
    if (key == m_root)
        ThrowStoreError("The root key cannot be deleted");
    Guarded([&] { key->getParentNode()->removeChild(key)->release(); });
    m_modified = true;
}

void XercesSettingsStore::DeleteValue(const char* path, const char* name)
{
    x::DOMElement* key = KeyElement(path, false);
    Guarded([&] {
        x::DOMElement* value = FindValueOfAnyType(key, name);
        key->removeChild(value)->release();
    });
    m_modified = true;
}

}  // namespace tqc::xml_part
