#include "hosts/editor/bars/navigator.h"

#include <algorithm>

#include "hosts/controls/model/numeric.h"

namespace qev::editor {

NavigatorLayout LayoutNavigator(CTQSize client, const NavigatorView* view)
{
    NavigatorLayout layout;
    const CTQRect whole{0, 0, client.cx, client.cy};
    layout.empty = whole;
    if (!view || !(view->docSize.cx > 0) || !(view->docSize.cy > 0) || client.cx <= 0 || client.cy <= 0)
        return layout;
    const double ratio = view->docSize.cx / view->docSize.cy;
    // The picture's width at the full height, its height at the full width.
    const auto fullHeightWidth = static_cast<std::int32_t>(tqc::RoundHalfUp(client.cy * ratio));
    const auto fullWidthHeight = static_cast<std::int32_t>(tqc::RoundHalfUp(client.cx / ratio));
    layout.picture = whole;
    if (client.cx < fullHeightWidth) {
        layout.picture.bottom = fullWidthHeight;
        layout.empty = {0, fullWidthHeight, client.cx, client.cy};
    } else if (client.cy < fullWidthHeight) {
        layout.picture.right = fullHeightWidth;
        layout.empty = {fullHeightWidth, 0, client.cx, client.cy};
    } else {
        layout.empty = {0, 0, 0, 0};
    }
    layout.scale = (layout.picture.right - layout.picture.left) / view->docSize.cx;

    // The view's client area in patch units, then in overview pixels.
    const double zoom = view->zoom > 0 ? view->zoom : 1;
    const CTQRectReal shown{view->scrollPosition.x / zoom, view->scrollPosition.y / zoom,
                            (view->scrollPosition.x + view->clientSize.cx) / zoom,
                            (view->scrollPosition.y + view->clientSize.cy) / zoom};
    const CTQRect frame = tqc::RoundDoubleRect({shown.left * layout.scale, shown.top * layout.scale,
                                           shown.right * layout.scale, shown.bottom * layout.scale});
    layout.frame = {std::max(frame.left, layout.picture.left), std::max(frame.top, layout.picture.top),
                    std::min(frame.right, layout.picture.right), std::min(frame.bottom, layout.picture.bottom)};
    if (layout.frame.right <= layout.frame.left || layout.frame.bottom <= layout.frame.top)
        layout.frame = {0, 0, 0, 0};
    return layout;
}

CTQPointReal NavigatorPointToPatch(CTQPoint point, double scale)
{
    return scale > 0 ? CTQPointReal{point.x / scale, point.y / scale} : CTQPointReal{0, 0};
}

}  // namespace qev::editor
