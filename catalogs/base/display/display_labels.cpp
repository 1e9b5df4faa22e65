#include "catalogs/base/display/display_labels.h"

#include <algorithm>
#include <charconv>

namespace Qev::base {

std::string DisplayedValue(double value, int decimals)
{
    char text[400];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, kMaxDecimals);
    std::string shown = error == std::errc() ? std::string(text, end) : std::string();
    const std::size_t point = shown.find('.');
    if (point == std::string::npos || decimals < 0)
        return shown;
    if (decimals == 0)
        return shown.substr(0, point);
    return shown.substr(0, point + 1 + std::size_t(std::min(decimals, kMaxDecimals)));
}

std::string LabelText(const std::string& text)
{
    if (text.size() <= kMaxLabelBytes)
        return text;
    std::size_t cut = kMaxLabelBytes;
    // Not inside a character: continuation bytes are 10xxxxxx.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

std::string CDisplayLabelEditor::Caption() const
{
    return "Label " + std::to_string(m_selected + 1) + "/" + std::to_string(m_labels.size());
}

const std::string& CDisplayLabelEditor::Text() const
{
    static const std::string kNone;
    return m_labels.empty() ? kNone : m_labels[m_selected];
}

void CDisplayLabelEditor::SetText(const std::string& text)
{
    if (!m_labels.empty())
        m_labels[m_selected] = LabelText(text);
}

void CDisplayLabelEditor::Next()
{
    if (!m_labels.empty())
        m_selected = (m_selected + 1) % m_labels.size();
}

void CDisplayLabelEditor::Previous()
{
    if (!m_labels.empty())
        m_selected = (m_selected + m_labels.size() - 1) % m_labels.size();
}

}  // namespace Qev::base
