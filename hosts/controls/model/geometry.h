#pragma once
// Geometry records of the property model: points, sizes and rectangles in
// integer and real coordinates, in two and three dimensions, and real pairs and
// triples. Plain records of consecutive 32-bit integers or doubles, in the
// order their fields are written.
#include <cstdint>

#include "common/base/export.h"

struct CTQPoint {
    std::int32_t x;
    std::int32_t y;
};

struct CTQSize {
    std::int32_t cx;
    std::int32_t cy;
};

struct CTQRect {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

struct CTQPointReal {
    double x;
    double y;
};

struct CTQSizeReal {
    double cx;
    double cy;
};

// Empty when left equals right or top equals bottom.
struct CTQRectReal {
    double left;
    double top;
    double right;
    double bottom;
};

struct CTQPoint3D {
    std::int32_t x;
    std::int32_t y;
    std::int32_t z;
};

struct CTQSize3D {
    std::int32_t cx;
    std::int32_t cy;
    std::int32_t cz;
};

// Six coordinates, kept in the order given.
struct CTQRect3D {
    std::int32_t coordinates[6];
};

struct CTQPoint3DReal {
    double x;
    double y;
    double z;
};

struct CTQSize3DReal {
    double cx;
    double cy;
    double cz;
};

struct CTQRect3DReal {
    double coordinates[6];
};

struct CTQRealPair {
    double values[2];
};

struct CTQRealTriple {
    double values[3];
};

namespace tqc {

// Swaps left and right when left is greater, top and bottom when top is greater.
QEV_EXPORT void NormalizeRect(CTQRectReal& rect) noexcept;
// The smallest rectangle holding a and b, an empty one ignored (both empty: b).
// True when the result has left below right and top below bottom.
QEV_EXPORT bool UnionRect(CTQRectReal& out, const CTQRectReal& a, const CTQRectReal& b) noexcept;
// Each coordinate rounded half up (RoundHalfUp).
QEV_EXPORT CTQRect RoundDoubleRect(const CTQRectReal& rect) noexcept;

}  // namespace tqc
