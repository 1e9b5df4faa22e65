#pragma once
// A font value made for the zoom of a display's last drawing: heights scale by
// the vertical zoom and widths by the horizontal one (each truncated, as a
// window font takes whole units), escapement and orientation dropped. It is
// made again only when the value or the zoom changes.
#include <cmath>
#include <cstdint>

#include "common/drawing/text.h"
#include "sdk/font_values.h"

namespace Qev {

class CZoomedFont {
public:
    // Makes the font when there is none, the value changed or a scale differs
    // from the last one; true when it made it.
    bool Update(const FONT_VALUE& value, bool changed, double horizontal, double vertical)
    {
        if (m_made && !changed && horizontal == m_horizontal && vertical == m_vertical)
            return false;
        tqc::draw::LogFont font = LogFontOf(value);
        font.height = std::trunc(value.height * vertical);
        font.width = std::trunc(value.width * horizontal);
        font.escapement = font.orientation = 0;
        font.weight = std::trunc(value.weight);
        m_spec = tqc::draw::fontFromLogFont(font);
        m_horizontal = horizontal;
        m_vertical = vertical;
        m_made = true;
        ++m_creations;
        return true;
    }
    void Release()
    {
        m_made = false;
        m_horizontal = m_vertical = 0;
    }
    bool Made() const { return m_made; }
    const tqc::draw::FontSpec& Spec() const { return m_spec; }
    double Horizontal() const { return m_horizontal; }
    double Vertical() const { return m_vertical; }
    // How many times a font was made.
    std::int64_t Creations() const { return m_creations; }

private:
    tqc::draw::FontSpec m_spec;
    double m_horizontal = 0;
    double m_vertical = 0;
    bool m_made = false;
    std::int64_t m_creations = 0;
};

}  // namespace Qev
