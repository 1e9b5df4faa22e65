#pragma once
// The shape of a block view, computed from its bitmap, its visible pin counts,
// its orientation and its display: the body size, the bitmap area, the area a
// display or the block draws itself, and each pin's rectangle and direction.
// All lengths are canvas units.
#include <vector>

#include "hosts/controls/model/geometry.h"

namespace qev::editor {

inline constexpr double kPinLength = 10;
inline constexpr double kPinThickness = 5;
inline constexpr double kPinPitch = 15;
inline constexpr double kMinBodySide = 30;
inline constexpr double kBitmapMargin = 8;
// The least room between a bitmap and the body's edge.
inline constexpr double kBitmapPadding = 2;
// The room between a control and the body's edge.
inline constexpr double kControlInset = 3;

// The length of a row of n pins with their gaps.
constexpr double PinRowExtent(int n) noexcept { return kPinLength * n + (kPinPitch - kPinLength) * (n - 1); }

struct BlockShapeInput {
    int orientation = 1;
    int bitmapWidth = 0;   // pixels of the block's bitmap, 0 without one
    int bitmapHeight = 0;
    bool hasDisplayLayout = false;
    int documentWidth = 0;  // the display's document size
    int documentHeight = 0;
    bool keepSize = false;
    bool ownerDrawn = false;
    bool resizable = false;
    // The body holds a control (a generator's slider): the bitmap stands
    // beside it, at the body's start.
    bool besideControl = false;
    CTQSizeReal currentSize{0, 0};
    int inputs = 0;  // visible pins
    int outputs = 0;
    int parameters = 0;
};

struct BlockBodySize {
    double width = 0;
    double height = 0;
    // With a display layout: the least width and height the size may take.
    bool limited = false;
    double minWidth = 0;
    double minHeight = 0;
};

// The body size before the size property's limits apply.
BlockBodySize ComputeBodySize(const BlockShapeInput& in);

struct PinPlace {
    CTQRectReal rect{};
    int direction = 0;
};

struct BlockPlaces {
    // Within the body: the bitmap at its own size, centred, where the body
    // holds it with a margin of kBitmapPadding around; else scaled down to
    // fit. Beside a control, a square at the body's start (its left, or its
    // top when the block is vertical) as large as the body's narrow side
    // allows, the control in the rest (controlArea).
    CTQRectReal bitmapArea{};
    CTQRectReal controlArea{};
    CTQRectReal ownerDrawnArea{};
    std::vector<PinPlace> inputs;
    std::vector<PinPlace> outputs;
    std::vector<PinPlace> parameters;
};

// The areas and pins of a body at pos of the size set; no pins for an
// orientation outside 1-4.
BlockPlaces PlaceBlock(const BlockShapeInput& in, CTQPointReal pos, CTQSizeReal size);

}  // namespace qev::editor
