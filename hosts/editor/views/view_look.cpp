#include "hosts/editor/views/view_look.h"

#include <cstdlib>
#include <cstring>

namespace qev::editor {

LOGFONTA FrameFont()
{
    LOGFONTA font{};
    font.lfHeight = -11;
    font.lfWeight = 400;
    std::strncpy(font.lfFaceName, "Tahoma", sizeof font.lfFaceName - 1);
    return font;
}

double FontPixels(const LOGFONTA& font) { return font.lfHeight != 0 ? std::abs(font.lfHeight) : 11; }

COLORREF SystemColor(int index) { return OLE_SYSTEM_COLOR_FLAG | static_cast<COLORREF>(index); }

}  // namespace qev::editor
