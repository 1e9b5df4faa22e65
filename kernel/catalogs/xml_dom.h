#pragma once
// The DOM routines of the catalog files (description caches, the older form of
// the catalog list): parsing a file as plain data, finding elements by name in
// document order, reading attributes and texts in UTF-8, and writing a
// document so that the file is replaced only once the new one is complete.
//
// Searches walk every element at and below the start node in document order;
// elements of other names are passed over but their children are visited.
// Names and values compare exactly. A missing required attribute or text is a
// xercesc::DOMException (NOT_FOUND_ERR); the callers decide what it means.
#include <memory>
#include <string>
#include <vector>

#include <xercesc/dom/DOM.hpp>

namespace Qev::xml {

using xercesc::DOMDocument;
using xercesc::DOMElement;
using xercesc::DOMNode;

// A document with whatever owns it (the parser, or the document itself).
class Document {
public:
    // A new document whose document element has the name.
    static Document Create(const char* rootName);
    // Parses the file: well-formedness only, no DTD loaded, no external entity
    // resolved or fetched, entity expansion bounded. A file that is missing,
    // unreadable or not well formed throws ParseError.
    static Document Parse(const std::string& path);

    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    ~Document();

    DOMDocument* get() const { return m_document; }

    // Serialises with pretty printing (UTF-8) to a temporary file beside the
    // path and renames it over the path. Throws std::runtime_error when the
    // file cannot be written.
    void Save(const std::string& path) const;

private:
    struct Owner;
    Document(std::unique_ptr<Owner> owner, DOMDocument* document);

    std::unique_ptr<Owner> m_owner;
    DOMDocument* m_document = nullptr;
};

struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The text with every byte that is no part of a UTF-8 character, and every
// control character, written as \xHH, fit to be shown in a message.
std::string Printable(const std::string& text);

// A text for an attribute or an element that a document cannot hold: not
// UTF-8, or with a character that XML 1.0 excludes. `name` is the attribute's
// or element's name, `problem` says what is wrong ("is not UTF-8"), `shown` is
// the text as Printable gives it.
struct UnwritableText : std::runtime_error {
    UnwritableText(const std::string& name, const std::string& problem, const std::string& shown);
    std::string name;
    std::string problem;
    std::string shown;
};
// Throws UnwritableText for a text that a document cannot hold.
void RequireWritable(const char* name, const std::string& text);

// The first element of the name at or below the start (the document when null).
DOMElement* FindElement(DOMNode* start, const char* name);
// Every element of the name at or below the start, in document order.
std::vector<DOMElement*> FindElements(DOMNode* start, const char* name);
// Every element in the document (in document order), of any name.
std::vector<DOMElement*> AllElements(DOMDocument* document);
// The first element of the name in the document whose attribute ID has the value.
DOMElement* FindElementByID(DOMDocument* document, const char* name, const std::string& id);

bool HasAttribute(const DOMElement* element, const char* name);
// Throws DOMException when the attribute is missing.
std::string GetAttribute(const DOMElement* element, const char* name);
// The writers take the texts a document can hold; any other throws UnwritableText.
void SetAttribute(DOMElement* element, const char* name, const std::string& value);
// The value of the first child, which must be a text node (DOMException otherwise).
std::string GetText(const DOMElement* element);
// The same, or empty when the first child is missing or no text node.
std::string GetTextOrEmpty(const DOMElement* element);
std::string GetNodeName(const DOMNode* node);

DOMElement* AppendElement(DOMNode* parent, const char* name);
// Appends an element with one text node (also for an empty text).
DOMElement* AppendTextElement(DOMNode* parent, const char* name, const std::string& text);
// The first child of the element, a text node, set to the text (appended when
// the element has no child); DOMException when the first child is no text.
void SetText(DOMElement* element, const std::string& text);

// Raises the DOM error that stands for a missing element, attribute or text.
[[noreturn]] void ThrowNotFound();

std::string ToUtf8(const XMLCh* text);

}  // namespace Qev::xml
