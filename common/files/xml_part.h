#pragma once
// The XML parser library (Xerces-C++) in a part of its own: QevXml.so, beside
// the kernel library and the programs, holds every path of the system that
// parses or writes through the library: the settings store
// (common/files/xml_settings.h), the DOM documents of data files
// (common/files/xml_document.h) and the library's reading of a document the
// plain reader declines (common/files/xml_tree.h). A process maps the part,
// and with it the library and what the library links (ICU, curl with its TLS,
// Kerberos and LDAP libraries), only when it first takes one of those paths:
// the plain reader reads the catalog list, the description caches and the
// patches of a start without it.
//
// The part is loaded once per module (common/system/part_on_first_use.h):
// the one the process has loaded already, else the one in the folder of the
// module whose code needs it, or the folder above it: the kernel folder, where
// the kernel library and the programs lie and above the Catalogs folder's
// modules. When it loads, the part starts the XML library,
// which stays started to the end of the process. Where the part is needed and
// cannot be loaded, the call that needed it throws XmlPartUnavailable (the
// settings store: a CTQXmlException of the same text).
//
// This header is the contract between the files library and the part; the
// rest of the system uses the three headers above.
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/files/xml_document.h"

class CTQDateTime;
class CTQLocalMem;
class CTQString;

namespace tqc {

// The part's file name.
inline constexpr const char* kXmlPartFile = "QevXml.so";

// The part is needed and cannot be loaded: "The XML part "<its path>" cannot
// be loaded: " and the loader's reason (or the export the file lacks).
struct XmlPartUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---- Reading a document into an element tree ------------------------------------------

// An attribute as the library hands it over: name and value in UTF-16.
struct XmlEventAttribute {
    std::u16string_view name;
    std::u16string_view value;
};

// What the library finds in a document, in document order, for the tree's
// builder (xml_tree.cpp). The part checks the whole document: after a parse
// that throws, what the builder made is discarded.
class XmlParseEvents {
public:
    virtual void StartElement(std::u16string_view name, const XmlEventAttribute* attributes, std::size_t count,
                              bool empty) = 0;
    virtual void EndElement() = 0;
    // Character data (also white space between elements); a CDATA section
    // comes with `cdata` set.
    virtual void Characters(std::u16string_view text, bool cdata) = 0;
    // A comment or a processing instruction.
    virtual void Markup() = 0;
    // Whether the document had an element.
    virtual bool HasRoot() const = 0;

protected:
    ~XmlParseEvents() = default;
};

// ---- The settings store's document ----------------------------------------------------

// The operations of CTQXmlSettings, which forwards them here; the part keeps
// the DOM document. Failures are CTQXmlException, CTQWin32Exception and
// CTQMemoryException, as the store's header says.
class XmlSettingsStore {
public:
    virtual ~XmlSettingsStore() = default;

    virtual void Open(const char* fileName, bool discard) = 0;
    virtual void Load(const char* fileName) = 0;
    virtual void Save() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const noexcept = 0;
    virtual bool IsModified() const noexcept = 0;
    virtual const CTQString& GetFileName() const noexcept = 0;
    virtual const CTQString& GetStoreName() const noexcept = 0;
    virtual void SetScrambleKey(const char* key) = 0;

    virtual std::int32_t ReadInteger(const char* path, const char* name) = 0;
    virtual std::int32_t ReadLong(const char* path, const char* name) = 0;
    virtual std::int64_t ReadInt64(const char* path, const char* name) = 0;
    virtual double ReadDouble(const char* path, const char* name) = 0;
    virtual bool ReadBoolean(const char* path, const char* name) = 0;
    virtual CTQString ReadString(const char* path, const char* name) = 0;
    virtual CTQDateTime ReadDate(const char* path, const char* name) = 0;
    virtual void ReadBinary(CTQLocalMem& block, const char* path, const char* name) = 0;
    virtual CTQString ReadScrambledString(const char* path, const char* name) = 0;

    virtual void WriteInteger(std::int32_t value, const char* path, const char* name) = 0;
    virtual void WriteLong(std::int32_t value, const char* path, const char* name) = 0;
    virtual void WriteInt64(std::int64_t value, const char* path, const char* name) = 0;
    virtual void WriteDouble(double value, const char* path, const char* name) = 0;
    virtual void WriteBoolean(bool value, const char* path, const char* name) = 0;
    virtual void WriteString(const char* text, const char* path, const char* name) = 0;
    virtual void WriteDate(const CTQDateTime& date, const char* path, const char* name) = 0;
    virtual void WriteBinary(const void* bytes, std::size_t size, const char* path, const char* name) = 0;
    virtual void WriteScrambledString(const char* text, const char* path, const char* name) = 0;
    virtual void WriteNull(const char* path, const char* name) = 0;

    virtual void GetSubKeyNames(const char* path, std::list<CTQString>& names) = 0;
    virtual void GetValueNames(const char* path, std::list<CTQString>& names) = 0;
    virtual CTQString GetParentKeyName(const char* path) = 0;
    virtual int GetValueType(const char* path, const char* name) = 0;
    virtual void DeleteKey(const char* path) = 0;
    virtual void DeleteValue(const char* path, const char* name) = 0;
    virtual xml::Element* FindKey(const char* path, bool create) = 0;
    virtual xml::Element* FindValue(xml::Element* key, const char* name, int type, bool create) = 0;
    // The text of a value element as the file holds it.
    virtual CTQString GetValueText(const xml::Element* value) = 0;
    // The element serialised, pretty printed.
    virtual CTQString NodeToString(const xml::Node* node) = 0;
};

// ---- DOM documents ----------------------------------------------------------------------

// The calls of common/files/xml_document.h, which checks the texts it writes
// and forwards the calls here. Failures are ParseError, DomError and
// std::bad_alloc.
class XmlDom {
public:
    virtual xml::Node* CreateDocument(const char* rootName) const = 0;
    virtual xml::Node* ParseDocument(const char* bytes, std::size_t size, const std::string& what) const = 0;
    virtual void ReleaseDocument(xml::Node* document) const noexcept = 0;
    virtual std::string Serialize(const xml::Node* document) const = 0;

    virtual xml::Element* DocumentElement(const xml::Node* document) const = 0;
    virtual xml::Element* FindElement(xml::Node* start, const char* name) const = 0;
    virtual std::vector<xml::Element*> FindElements(xml::Node* start, const char* name) const = 0;
    virtual xml::Element* FindElementWithAttribute(xml::Node* start, const char* name, const char* attribute,
                                                   std::string_view value) const = 0;

    // The attribute's value; false when the element has none of that name.
    virtual bool GetAttribute(const xml::Element* element, const char* name, std::string& value) const = 0;
    virtual void SetAttribute(xml::Element* element, const char* name, std::string_view value) const = 0;
    // The first child's text; false when the first child is missing or no text node.
    virtual bool GetText(const xml::Element* element, std::string& text) const = 0;
    virtual bool StartsWithMarkup(const xml::Element* element) const = 0;
    virtual std::string GetNodeName(const xml::Node* node) const = 0;

    virtual xml::Element* AppendElement(xml::Node* parent, const char* name) const = 0;
    virtual void AppendText(xml::Element* element, std::string_view text) const = 0;
    virtual void SetText(xml::Element* element, std::string_view text) const = 0;
    virtual void Remove(xml::Element* element) const = 0;
    virtual std::string Base64(const void* bytes, std::size_t size) const = 0;

protected:
    ~XmlDom() = default;
};

// ---- The part --------------------------------------------------------------------------

class XmlPart {
public:
    // Counted starts and stops of the XML library, for the hosts that start it
    // around their use of the store; the part's own start lasts to the end of
    // the process.
    virtual void StartLibrary() const = 0;
    virtual void StopLibrary() const = 0;

    // The library's reading of a text, or of a file (by its path); a document
    // that is not well formed, or that cannot be read, throws XmlSyntaxError.
    virtual void ParseText(const char* text, std::size_t length, const std::string& what,
                           XmlParseEvents& events) const = 0;
    virtual void ParseFile(const std::string& path, XmlParseEvents& events) const = 0;

    virtual std::unique_ptr<XmlSettingsStore> MakeSettingsStore(const char* storeName) const = 0;
    virtual const XmlDom& Dom() const = 0;

protected:
    ~XmlPart() = default;
};

// The part, loaded the first time this module asks for it; XmlPartUnavailable
// when it cannot be loaded.
const XmlPart& GetXmlPart();
// Whether this module has loaded the part, and how many times it did (0, then
// 1 for good).
bool IsXmlPartLoaded() noexcept;
int XmlPartLoadCount() noexcept;

}  // namespace tqc
