#pragma once
// DOM documents of data files (description caches, the older catalog list,
// patch documents as they are written): parsing a file as plain data, finding
// elements by name in document order, reading and writing attributes and
// texts in UTF-8, and writing a document out, pretty printed, as UTF-8.
//
// The documents are the XML library's, made and read in the XML part
// (common/files/xml_part.h), which the first call here loads; the nodes are
// opaque to everyone else. Where the part cannot be loaded every call throws
// XmlPartUnavailable, which names the part's file and the loader's reason.
//
// Searches walk every element at and below the start node in document order;
// elements of other names are passed over but their children are visited.
// Names and values compare exactly. A missing required attribute or text, and
// any other fault the library finds in a call, is a DomError; the callers
// decide what it means.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tqc::xml {

// A node of a document: the document itself, an element or a text. Only the
// XML part looks inside.
struct Node;
using Element = Node;

// A document that is missing, unreadable or not well formed.
struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A fault of a DOM call (a missing attribute, a node of the wrong kind, a name
// the library refuses), with the library's text.
struct DomError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A document with whatever owns it.
class Document {
public:
    // A new document whose document element has the name.
    static Document Create(const char* rootName);
    // Parses the file: well-formedness only, no DTD loaded, no external entity
    // resolved or fetched, entity expansion bounded. A file that is missing,
    // unreadable or not well formed throws ParseError.
    static Document Parse(const std::string& path);

    Document(Document&& other) noexcept;
    Document& operator=(Document&& other) noexcept;
    ~Document();

    // The document node, and its document element.
    Node* get() const { return m_document; }
    Element* Root() const;

    // The document serialised, pretty printed, in UTF-8 with its declaration.
    std::string Text() const;
    // The same text written to a temporary file beside the path, which is then
    // renamed over it. Throws std::runtime_error when the file cannot be written.
    void Save(const std::string& path) const;

private:
    explicit Document(Node* document) : m_document(document) {}

    Node* m_document = nullptr;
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
void RequireWritable(const char* name, std::string_view text);

// The first element of the name at or below the start.
Element* FindElement(Node* start, const char* name);
// Every element of the name at or below the start, in document order.
std::vector<Element*> FindElements(Node* start, const char* name);
// Every element in the document (in document order), of any name.
std::vector<Element*> AllElements(Node* document);
// The first element of the name in the document whose attribute ID has the value.
Element* FindElementByID(Node* document, const char* name, const std::string& id);

bool HasAttribute(const Element* element, const char* name);
// DomError when the attribute is missing.
std::string GetAttribute(const Element* element, const char* name);
// The writers take the texts a document can hold; any other throws UnwritableText.
void SetAttribute(Element* element, const char* name, std::string_view value);
// The value of the first child, which must be a text node (DomError otherwise).
std::string GetText(const Element* element);
// The same, or empty when the first child is missing or no text node.
std::string GetTextOrEmpty(const Element* element);
// Whether the element's first child is a node of another kind than text.
bool StartsWithMarkup(const Element* element);
std::string GetNodeName(const Node* node);

Element* AppendElement(Node* parent, const char* name);
// Appends an element with one text node (also for an empty text).
Element* AppendTextElement(Node* parent, const char* name, std::string_view text);
// Appends a text node to the element (nothing for an empty text).
void AppendText(Element* element, std::string_view text);
// The first child of the element, a text node, set to the text (appended when
// the element has no child); DomError when the first child is no text.
void SetText(Element* element, std::string_view text);
// The same writes unchecked, for a writer that checks its texts itself: each
// malformed UTF-8 sequence is written as U+FFFD, and a character that XML 1.0
// excludes makes the document one that no reader takes.
void SetAttributeUnchecked(Element* element, const char* name, std::string_view value);
void AppendTextUnchecked(Element* element, std::string_view text);
// Takes the element out of its parent and releases it with all it holds.
void Remove(Element* element);

// The bytes in Base64, as the library's coder writes them.
std::string Base64(const void* bytes, std::size_t size);

}  // namespace tqc::xml
