#include "common/text/xml_text.h"

namespace tqc {

namespace {

bool Forbidden(char32_t code)
{
    if (code < 0x20)
        return code != U'\t' && code != U'\n' && code != U'\r';
    return (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF;
}

}  // namespace

std::optional<XmlForbiddenChar> FindXmlForbiddenChar(std::string_view utf8)
{
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            if (Forbidden(lead))
                return XmlForbiddenChar{i, lead};
            ++i;
            continue;
        }
        // Only three-byte sequences can encode a surrogate, U+FFFE or U+FFFF;
        // longer and shorter ones are stepped over whole, stray bytes one by one.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (length == 3 && i + 2 < utf8.size()) {
            const auto second = static_cast<unsigned char>(utf8[i + 1]);
            const auto third = static_cast<unsigned char>(utf8[i + 2]);
            if ((second & 0xC0) == 0x80 && (third & 0xC0) == 0x80) {
                const char32_t code = (char32_t{lead & 0x0Fu} << 12) | (char32_t{second & 0x3Fu} << 6) |
                                      char32_t{third & 0x3Fu};
                if (Forbidden(code))
                    return XmlForbiddenChar{i, code};
                i += 3;
                continue;
            }
        }
        std::size_t step = 1;
        while (step < length && i + step < utf8.size() &&
               (static_cast<unsigned char>(utf8[i + step]) & 0xC0) == 0x80)
            ++step;
        i += step;
    }
    return std::nullopt;
}

}  // namespace tqc
