#include "hosts/editor/views/block_geometry.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace qev::editor {

namespace {

bool IsVertical(int orientation) noexcept { return orientation == 2 || orientation == 4; }

}  // namespace

BlockBodySize ComputeBodySize(const BlockShapeInput& in)
{
    const bool vertical = IsVertical(in.orientation);
    const double side = std::max(PinRowExtent(in.inputs), PinRowExtent(in.outputs)) + 10;
    const double top = PinRowExtent(in.parameters) + 10;
    const double minWidth = vertical ? side : top;
    const double minHeight = vertical ? top : side;
    const double bw = in.bitmapWidth, bh = in.bitmapHeight;
    const auto fitted = [&](double w, double h) {
        w = std::max(2 * kBitmapMargin + w, kMinBodySide);
        h = std::max(2 * kBitmapMargin + h, kMinBodySide);
        return vertical ? std::pair{h, w} : std::pair{w, h};
    };

    BlockBodySize size;
    if (in.hasDisplayLayout) {
        if (in.currentSize.cx != 0 || in.currentSize.cy != 0) {
            size.width = in.currentSize.cx;
            size.height = in.currentSize.cy;
        } else {
            std::tie(size.width, size.height) =
                fitted(std::max(bw, double(in.documentWidth)), std::max(bh, double(in.documentHeight)));
        }
        size.limited = true;
        std::tie(size.minWidth, size.minHeight) = fitted(bw, bh);
    } else if (in.keepSize || (in.ownerDrawn && in.resizable)) {
        size.width = in.currentSize.cx;
        size.height = in.currentSize.cy;
    } else {
        std::tie(size.width, size.height) = fitted(bw, bh);
    }
    size.width = std::max(size.width, minWidth);
    size.height = std::max(size.height, minHeight);
    return size;
}

BlockPlaces PlaceBlock(const BlockShapeInput& in, CTQPointReal pos, CTQSizeReal size)
{
    const double x = pos.x, y = pos.y, w = size.cx, h = size.cy;
    const double right = x + w, bottom = y + h;
    const bool vertical = IsVertical(in.orientation);
    const int bw = vertical ? in.bitmapHeight : in.bitmapWidth;
    const int bh = vertical ? in.bitmapWidth : in.bitmapHeight;

    BlockPlaces places;
    const double roomW = std::max(0.0, w - 2 * kBitmapPadding);
    const double roomH = std::max(0.0, h - 2 * kBitmapPadding);
    if (in.besideControl) {
        // A square as large as the narrow side allows, no larger than the bitmap.
        const double side = std::min({vertical ? roomW : roomH, static_cast<double>(std::max(bw, bh))});
        const double left = x + kBitmapPadding;
        const double top = y + kBitmapPadding;
        places.bitmapArea = bw > 0 ? CTQRectReal{left, top, left + side, top + side} : CTQRectReal{left, top, left, top};
        const double after = bw > 0 ? side + kBitmapPadding : 0;
        places.controlArea = vertical ? CTQRectReal{x + kControlInset, y + kControlInset + after, right - kControlInset,
                                                    bottom - kControlInset}
                                      : CTQRectReal{x + kControlInset + after, y + kControlInset, right - kControlInset,
                                                    bottom - kControlInset};
    } else {
        // The bitmap's own size where it fits, else scaled down, its shape kept.
        const double scale = bw > 0 && bh > 0 ? std::min({1.0, roomW / bw, roomH / bh}) : 1.0;
        const double sw = scale < 1.0 ? std::floor(bw * scale) : bw;
        const double sh = scale < 1.0 ? std::floor(bh * scale) : bh;
        const double left = (x + right) / 2 - std::floor(sw / 2.0);
        const double top = (y + bottom) / 2 - std::floor(sh / 2.0);
        places.bitmapArea = {left, top, left + sw, top + sh};
        places.controlArea = {x + kControlInset, y + kControlInset, right - kControlInset, bottom - kControlInset};
    }
    if (in.hasDisplayLayout || in.ownerDrawn)
        places.ownerDrawnArea = {x + kBitmapMargin, y + kBitmapMargin, right - kBitmapMargin, bottom - kBitmapMargin};

    const auto rowStart = [&](int n) { return vertical ? x + (w - PinRowExtent(n)) / 2 : y + (h - PinRowExtent(n)) / 2; };
    const double cIn = rowStart(in.inputs), cOut = rowStart(in.outputs);
    for (int i = 0; i < in.inputs; ++i) {
        const double c = cIn + kPinPitch * i;
        switch (in.orientation) {
        case 1: places.inputs.push_back({{x, c, x + kPinThickness, c + kPinLength}, 1}); break;
        case 2: places.inputs.push_back({{c, y, c + kPinLength, y + kPinThickness}, 2}); break;
        case 3: places.inputs.push_back({{right - kPinThickness, c, right, c + kPinLength}, 3}); break;
        case 4: places.inputs.push_back({{c, bottom - kPinThickness, c + kPinLength, bottom}, 4}); break;
        default: break;
        }
    }
    for (int i = 0; i < in.outputs; ++i) {
        const double c = cOut + kPinPitch * i;
        switch (in.orientation) {
        case 1: places.outputs.push_back({{right, c, right + kPinThickness, c + kPinLength}, 1}); break;
        case 2: places.outputs.push_back({{c, bottom, c + kPinLength, bottom + kPinThickness}, 2}); break;
        case 3: places.outputs.push_back({{x - kPinThickness, c, x, c + kPinLength}, 3}); break;
        case 4: places.outputs.push_back({{c, y - kPinThickness, c + kPinLength, y}, 4}); break;
        default: break;
        }
    }
    for (int i = 0; i < in.parameters; ++i) {
        const double step = kPinPitch * i;
        switch (in.orientation) {
        case 1: {
            const double u = x + 5 + step;
            places.parameters.push_back({{u, y, u + kPinLength, y + kPinThickness}, 2});
            break;
        }
        case 2: {
            const double v = y + 5 + step;
            places.parameters.push_back({{right - kPinThickness, v, right, v + kPinLength}, 3});
            break;
        }
        case 3: {
            const double u = right - 15 - step;
            places.parameters.push_back({{u, y, u + kPinLength, y + kPinThickness}, 2});
            break;
        }
        case 4: {
            const double v = bottom - 15 - step;
            places.parameters.push_back({{x, v, x + kPinThickness, v + kPinLength}, 1});
            break;
        }
        default: break;
        }
    }
    return places;
}

}  // namespace qev::editor
