#include "common/files/xml_document.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include "common/files/xml_part.h"
#include "common/text/wide_text.h"
#include "common/text/xml_text.h"

namespace tqc::xml {

namespace {

const XmlDom& Dom() { return GetXmlPart().Dom(); }

std::string Escaped(unsigned char byte)
{
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    return escaped;
}

}  // namespace

std::string Printable(const std::string& text)
{
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t valid = tqc::ValidUtf8Length(text.data() + at, text.size() - at);
        for (std::size_t i = at; i < at + valid; ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte < 0x20 || byte == 0x7F)
                shown += Escaped(byte);
            else
                shown += text[i];
        }
        at += valid;
        if (at < text.size())
            shown += Escaped(static_cast<unsigned char>(text[at++]));
    }
    return shown;
}

void RequireWritable(const char* name, std::string_view text)
{
    if (tqc::ValidUtf8Length(text.data(), text.size()) != text.size())
        throw UnwritableText(name, "is not UTF-8", Printable(std::string(text)));
    if (const std::optional<tqc::XmlForbiddenChar> forbidden = tqc::FindXmlForbiddenChar(text)) {
        char problem[80];
        std::snprintf(problem, sizeof problem, "holds U+%04X, which an XML document cannot hold",
                      static_cast<unsigned>(forbidden->code));
        throw UnwritableText(name, problem, Printable(std::string(text)));
    }
}

UnwritableText::UnwritableText(const std::string& name, const std::string& problem, const std::string& shown)
    : std::runtime_error("The text of " + name + " " + problem + ": \"" + shown + "\""),
      name(name),
      problem(problem),
      shown(shown)
{
}

// ---- Documents -------------------------------------------------------------------------

Document Document::Create(const char* rootName) { return Document(Dom().CreateDocument(rootName)); }

Document Document::Parse(const std::string& path)
{
    if (!std::filesystem::is_regular_file(path))
        throw ParseError("cannot open " + path);
    // The file's bytes are read here, so that a path is any byte string the
    // file system takes (the XML library would take it as UTF-8 text).
    std::ifstream file(path, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof())
        throw ParseError("cannot read " + path);
    return Document(Dom().ParseDocument(content.data(), content.size(), path));
}

Document::Document(Document&& other) noexcept : m_document(std::exchange(other.m_document, nullptr)) {}

Document& Document::operator=(Document&& other) noexcept
{
    std::swap(m_document, other.m_document);
    return *this;
}

Document::~Document()
{
    // A document exists only where the part was loaded.
    if (m_document)
        GetXmlPart().Dom().ReleaseDocument(m_document);
}

Element* Document::Root() const { return Dom().DocumentElement(m_document); }

std::string Document::Text() const { return Dom().Serialize(m_document); }

void Document::Save(const std::string& path) const
{
    const std::string text = Text();
    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        file.close();
        if (!file) {
            std::remove(temporary.c_str());
            throw std::runtime_error("Cannot open output file " + path);
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::remove(temporary.c_str());
        throw std::runtime_error("Cannot replace file " + path + ": " + error.message());
    }
}

// ---- Elements, attributes and texts -------------------------------------------------------

Element* FindElement(Node* start, const char* name) { return start ? Dom().FindElement(start, name) : nullptr; }

std::vector<Element*> FindElements(Node* start, const char* name)
{
    return start ? Dom().FindElements(start, name) : std::vector<Element*>{};
}

std::vector<Element*> AllElements(Node* document)
{
    return document ? Dom().FindElements(document, nullptr) : std::vector<Element*>{};
}

Element* FindElementByID(Node* document, const char* name, const std::string& id)
{
    return document ? Dom().FindElementWithAttribute(document, name, "ID", id) : nullptr;
}

bool HasAttribute(const Element* element, const char* name)
{
    std::string value;
    return Dom().GetAttribute(element, name, value);
}

std::string GetAttribute(const Element* element, const char* name)
{
    std::string value;
    if (!Dom().GetAttribute(element, name, value))
        throw DomError("The element has no attribute " + std::string(name));
    return value;
}

void SetAttribute(Element* element, const char* name, std::string_view value)
{
    RequireWritable(name, value);
    Dom().SetAttribute(element, name, value);
}

std::string GetText(const Element* element)
{
    std::string text;
    if (!Dom().GetText(element, text))
        throw DomError("The element " + GetNodeName(element) + " starts with no text");
    return text;
}

std::string GetTextOrEmpty(const Element* element)
{
    std::string text;
    Dom().GetText(element, text);
    return text;
}

bool StartsWithMarkup(const Element* element) { return Dom().StartsWithMarkup(element); }

std::string GetNodeName(const Node* node) { return Dom().GetNodeName(node); }

Element* AppendElement(Node* parent, const char* name) { return Dom().AppendElement(parent, name); }

Element* AppendTextElement(Node* parent, const char* name, std::string_view text)
{
    RequireWritable(name, text);
    Element* element = Dom().AppendElement(parent, name);
    Dom().AppendText(element, text);
    return element;
}

void AppendText(Element* element, std::string_view text)
{
    if (text.empty())
        return;
    RequireWritable(GetNodeName(element).c_str(), text);
    Dom().AppendText(element, text);
}

void SetText(Element* element, std::string_view text)
{
    RequireWritable(GetNodeName(element).c_str(), text);
    Dom().SetText(element, text);
}

void SetAttributeUnchecked(Element* element, const char* name, std::string_view value)
{
    Dom().SetAttribute(element, name, value);
}

void AppendTextUnchecked(Element* element, std::string_view text)
{
    if (!text.empty())
        Dom().AppendText(element, text);
}

void Remove(Element* element) { Dom().Remove(element); }

std::string Base64(const void* bytes, std::size_t size) { return Dom().Base64(bytes, size); }

}  // namespace tqc::xml
