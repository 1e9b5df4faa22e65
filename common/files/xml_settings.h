#pragma once
// CTQXmlSettings: typed settings in an XML file, organised like a registry.
//
//   <Tenquil_Settings>                       root, named after the store
//     <Key Name="Editor">                    keys, nested to any depth
//       <Value Name="Width" Type="Integer">640</Value>
//     </Key>
//   </Tenquil_Settings>
//
// Key paths are texts with '\\' or '/' between key names ("" names the root).
// Value types and their texts: Null (no text), Integer and Long ("%i"), Int64,
// Double ("%.17g", the value's full precision), Boolean (1 or 0), String, Date
// (the storage text of CTQDateTime), Binary (Base64).
//
// Files are read and written in UTF-8 by the Xerces-C DOM; a file is parsed with
// no DTD loaded and no external entity resolved. Every failure is thrown: XML and
// DOM failures as CTQXmlException, file-system failures as CTQWin32Exception.
//
// What the store holds can always be saved: a write of a text (value, key or
// value name) that is not UTF-8 or holds a character that XML cannot hold
// (common/text/xml_text.h) is refused with a CTQXmlException, and so is a key
// deeper than kMaxKeyDepth. A save writes a new file that replaces the old one
// at once, so a save that fails leaves the last good file.
//
// The XML library must be initialised in the process (tqc::XmlInitialize)
// before a store is opened. A store has no lock; one thread uses it at a time.
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>

#include <xercesc/dom/DOMNodeFilter.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/util/XercesDefs.hpp>

#include "common/base/exceptions.h"
#include "common/text/date_time.h"

XERCES_CPP_NAMESPACE_BEGIN
class SAXParser;
class SecurityManager;
class XercesDOMParser;
class XMLFormatTarget;
XERCES_CPP_NAMESPACE_END
#include "common/text/tq_string.h"

class CTQLocalMem;

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
class DOMException;
class DOMNode;
class XMLException;
class XercesDOMParser;
XERCES_CPP_NAMESPACE_END

// ---- Exception --------------------------------------------------------------------

// "<XML Exception> " followed by the text (nothing when there is none).
class QEV_EXPORT CTQXmlException : public CTQLogicException {
 public:
    explicit CTQXmlException(const char* text = nullptr) noexcept;
    // The text of the DOM error code (none for an unknown code).
    explicit CTQXmlException(const xercesc::DOMException& e) noexcept;
    // The library's message, in UTF-8; no text when the library is not initialised.
    explicit CTQXmlException(const xercesc::XMLException& e) noexcept;
    CTQXmlException(const CTQXmlException& other) noexcept;
    CTQXmlException& operator=(const CTQXmlException& other) noexcept;
    ~CTQXmlException() override;

    void FormatDescription(char* buffer, std::size_t size) const noexcept override;
    const char* GetText() const noexcept { return m_text; }

    // The exception of a DOM error code (1-16).
    static CTQXmlException FromDomCode(int code) noexcept;

 private:
    char* m_text = nullptr;
};

// ---- Node filters ------------------------------------------------------------------

namespace tqc::detail {
struct XmlTextDeleter {
    void operator()(XMLCh* text) const noexcept;
};
// A text in the library's UTF-16 form, owned.
using XmlText = std::unique_ptr<XMLCh, XmlTextDeleter>;
// The UTF-16 form of a UTF-8 text (null: the empty text).
XmlText ToXmlText(const char* text);
}  // namespace tqc::detail

// Accepts the elements of a name; rejects (or skips) the others.
class CTQXmlFilter_Elem : public xercesc::DOMNodeFilter {
 public:
    CTQXmlFilter_Elem(const char* name, bool reject);
    FilterAction acceptNode(const xercesc::DOMNode* node) const override;

 protected:
    bool IsNamed(const xercesc::DOMNode* node) const noexcept;
    FilterAction Refused() const noexcept { return m_reject ? FILTER_REJECT : FILTER_SKIP; }

 private:
    tqc::detail::XmlText m_name;
    bool m_reject;
};

// As CTQXmlFilter_Elem, and the element's attribute has the given value.
class CTQXmlFilter_Attribute : public CTQXmlFilter_Elem {
 public:
    CTQXmlFilter_Attribute(const char* name, const char* attribute, const char* value, bool reject);
    FilterAction acceptNode(const xercesc::DOMNode* node) const override;

 private:
    tqc::detail::XmlText m_attribute;
    tqc::detail::XmlText m_value;
};

// Accepts the children of a node (of a name, when one is given); rejects the rest.
class CTQXmlFilter_WalkChildElems : public xercesc::DOMNodeFilter {
 public:
    CTQXmlFilter_WalkChildElems(const xercesc::DOMNode* parent, const char* name);
    FilterAction acceptNode(const xercesc::DOMNode* node) const override;

 private:
    const xercesc::DOMNode* m_parent;
    tqc::detail::XmlText m_name;
};

// As CTQXmlFilter_WalkChildElems, and the child's attribute has the given value.
class CTQXmlFilter_WalkChildElemsAttr : public CTQXmlFilter_WalkChildElems {
 public:
    CTQXmlFilter_WalkChildElemsAttr(const xercesc::DOMNode* parent, const char* name, const char* attribute,
                                    const char* value);
    FilterAction acceptNode(const xercesc::DOMNode* node) const override;

 private:
    tqc::detail::XmlText m_attribute;
    tqc::detail::XmlText m_value;
};

// ---- DOM routines --------------------------------------------------------------------
// Every DOM or XML failure they meet is thrown as CTQXmlException; a node of the
// wrong kind or a missing attribute is DOM error 4.
namespace tqc {

void XmlInitialize();
void XmlTerminate();

xercesc::DOMDocument* XmlCreateDocument();
void XmlReleaseDocument(xercesc::DOMDocument* document);

// The first element of the name (with the attribute value) at or below the start
// node (the document when null); null when there is none.
xercesc::DOMElement* XmlFindElement(xercesc::DOMNode* start, const char* name);
xercesc::DOMElement* XmlFindElementWithAttribute(xercesc::DOMNode* start, const char* name, const char* attribute,
                                                 const char* value);
xercesc::DOMElement* XmlAppendElement(xercesc::DOMNode* parent, const char* name);

CTQString XmlGetElementName(const xercesc::DOMNode* node);
CTQString XmlGetAttribute(const xercesc::DOMElement* element, const char* name);
void XmlSetAttribute(xercesc::DOMElement* element, const char* name, const char* value);
// The text of the element's first child ("" without children).
CTQString XmlGetText(const xercesc::DOMElement* element);
void XmlSetText(xercesc::DOMElement* element, const char* text);
void XmlCheckElement(const xercesc::DOMNode* node, const char* name);
void XmlCheckText(const xercesc::DOMNode* node);
// The node serialised with pretty printing.
CTQString XmlNodeToString(const xercesc::DOMNode* node);
// Serialises a node with pretty printing, in UTF-8; false when the writer fails.
bool XmlSerialize(const xercesc::DOMNode* node, xercesc::XMLFormatTarget& target);

}  // namespace tqc

// ---- Parsing data documents --------------------------------------------------------------

// Counts a parser's errors instead of stopping at them.
class CTQXmlErrorCounter : public xercesc::ErrorHandler {
 public:
    void warning(const xercesc::SAXParseException&) override {}
    void error(const xercesc::SAXParseException&) override { ++m_count; }
    void fatalError(const xercesc::SAXParseException&) override { ++m_count; }
    void resetErrors() override { m_count = 0; }
    std::size_t GetCount() const noexcept { return m_count; }

 private:
    std::size_t m_count = 0;
};

namespace tqc {

// Sets a DOM parser up for documents that are plain data: no validation, no
// DTD loaded, no external entity resolved, at most `entityLimit` expansions of
// the entities of an internal subset, and errors counted by `errors` instead
// of stopping the parse. The parser refers to `security` and `errors` while it
// parses.
void XmlSetUpDataParser(xercesc::XercesDOMParser& parser, xercesc::SecurityManager& security, XMLSize_t entityLimit,
                        CTQXmlErrorCounter& errors);
// The same set-up of a parser that builds no document.
void XmlSetUpDataParser(xercesc::SAXParser& parser, xercesc::SecurityManager& security, XMLSize_t entityLimit,
                        CTQXmlErrorCounter& errors);

}  // namespace tqc

// ---- Settings store --------------------------------------------------------------------

enum TQXmlValueType : int {
    TQXmlNull = 0,
    TQXmlInteger = 1,
    TQXmlInt64 = 2,
    TQXmlLong = 3,
    TQXmlDouble = 4,
    TQXmlBoolean = 5,
    TQXmlString = 6,
    TQXmlDate = 7,
    TQXmlBinary = 8,
};

class CTQXmlSettings {
 public:
    static constexpr const char* kDefaultStoreName = "Tenquil_Settings";
    // Keys nest at most this deep below the root; a file whose elements nest
    // more than twice as deep is refused when it is loaded.
    static constexpr int kMaxKeyDepth = 256;

    // A closed store.
    explicit CTQXmlSettings(const char* storeName = kDefaultStoreName);
    // Open (fileName, discard) when a file name is given.
    CTQXmlSettings(const char* storeName, const char* fileName, bool discard = false);
    CTQXmlSettings(const char* fileName, bool discard);
    CTQXmlSettings(const CTQXmlSettings&) = delete;
    CTQXmlSettings& operator=(const CTQXmlSettings&) = delete;
    // Saves a modified store. A failure to save cannot be thrown from here: it
    // is reported on the standard error stream (Close throws it instead).
    ~CTQXmlSettings();

    // With discard, an existing file is deleted and a new store written. Without,
    // the file is loaded; only when it does not exist is a new store (the empty
    // root element) written. A file that cannot be read or parsed is reported by
    // the exception of Load and left as it is; the store then stays closed.
    void Open(const char* fileName, bool discard = false);
    // Loads an existing file (CTQWin32Exception 2 when it does not exist).
    void Load(const char* fileName);
    void Save();
    // Saves a modified store and closes it.
    void Close();

    bool IsOpen() const noexcept { return m_document != nullptr; }
    bool IsModified() const noexcept { return m_modified; }
    const CTQString& GetFileName() const noexcept { return m_fileName; }
    const CTQString& GetStoreName() const noexcept { return m_storeName; }

    // The key that scrambles the texts of Read/WriteScrambledString. There is no
    // built-in key: the owner of the store sets it; without one, those calls throw.
    void SetScrambleKey(const char* key);

    // ---- Values ---------------------------------------------------------------------
    std::int32_t ReadInteger(const char* path, const char* name);
    std::int32_t ReadInteger(const char* path, const char* name, std::int32_t fallback);
    std::int32_t ReadLong(const char* path, const char* name);
    std::int32_t ReadLong(const char* path, const char* name, std::int32_t fallback);
    std::int64_t ReadInt64(const char* path, const char* name);
    std::int64_t ReadInt64(const char* path, const char* name, std::int64_t fallback);
    double ReadDouble(const char* path, const char* name);
    double ReadDouble(const char* path, const char* name, double fallback);
    bool ReadBoolean(const char* path, const char* name);
    bool ReadBoolean(const char* path, const char* name, bool fallback);
    CTQString ReadString(const char* path, const char* name);
    CTQString ReadString(const char* path, const char* name, const char* fallback);
    CTQDateTime ReadDate(const char* path, const char* name);
    CTQDateTime ReadDate(const char* path, const char* name, const CTQDateTime& fallback);
    void ReadBinary(CTQLocalMem& block, const char* path, const char* name);
    // The value must hold exactly `size` bytes ("Wrong binary value size").
    void ReadBinary(void* buffer, std::size_t size, const char* path, const char* name);
    CTQString ReadScrambledString(const char* path, const char* name);
    CTQString ReadScrambledString(const char* path, const char* name, const char* fallback);

    void WriteInteger(std::int32_t value, const char* path, const char* name);
    void WriteLong(std::int32_t value, const char* path, const char* name);
    void WriteInt64(std::int64_t value, const char* path, const char* name);
    void WriteDouble(double value, const char* path, const char* name);
    void WriteBoolean(bool value, const char* path, const char* name);
    void WriteString(const char* text, const char* path, const char* name);
    void WriteDate(const CTQDateTime& date, const char* path, const char* name);
    void WriteBinary(const void* bytes, std::size_t size, const char* path, const char* name);
    void WriteScrambledString(const char* text, const char* path, const char* name);
    void WriteNull(const char* path, const char* name);

    // ---- Structure ------------------------------------------------------------------
    void GetSubKeyNames(const char* path, std::list<CTQString>& names);
    void GetValueNames(const char* path, std::list<CTQString>& names);
    CTQString GetParentKeyName(const char* path);
    int GetValueType(const char* path, const char* name);
    bool IsNull(const char* path, const char* name);
    // The root cannot be deleted.
    void DeleteKey(const char* path);
    void DeleteValue(const char* path, const char* name);

    // The key element of a path, created along the path when asked for.
    xercesc::DOMElement* FindKey(const char* path, bool create);
    // The value element of a key, checked for (or, with create, given) the type.
    xercesc::DOMElement* FindValue(xercesc::DOMElement* key, const char* name, int type, bool create);

 private:
    void ReleaseDocument() noexcept;
    void CreateStore(const char* fileName);
    CTQString ReadText(const char* path, const char* name, int type);
    void WriteText(const char* text, const char* path, const char* name, int type);
    void GetChildNames(const char* path, const char* element, std::list<CTQString>& names);
    const char* RequireScrambleKey() const;

    std::unique_ptr<xercesc::XercesDOMParser> m_parser;
    xercesc::DOMDocument* m_document = nullptr;
    xercesc::DOMElement* m_root = nullptr;
    CTQString m_fileName;
    bool m_modified = false;
    CTQString m_storeName;
    CTQString m_scrambleKey;
};
