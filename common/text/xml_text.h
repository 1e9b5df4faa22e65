#pragma once
// What a text must not hold to be stored in an XML 1.0 document: one rule for
// the settings store, the patch storage and every value that ends up in them.
#include <cstddef>
#include <optional>
#include <string_view>

namespace tqc {

struct XmlForbiddenChar {
    std::size_t offset;  // of the code point's first byte
    char32_t code;
};

// The first code point of a UTF-8 text that an XML 1.0 document cannot hold (C0 controls but
// tab, line feed and carriage return; U+FFFE, U+FFFF; surrogates), with its byte offset.
std::optional<XmlForbiddenChar> FindXmlForbiddenChar(std::string_view utf8);

}  // namespace tqc
