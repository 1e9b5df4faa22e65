#pragma once
// Small geometric value types of the drawing layer.

#include <cmath>
#include <numbers>

namespace tqc::draw {

struct PointD {
  double x = 0;
  double y = 0;
  friend constexpr bool operator==(const PointD&, const PointD&) = default;
};

struct SizeD {
  double width = 0;
  double height = 0;
  friend constexpr bool operator==(const SizeD&, const SizeD&) = default;
};

// Rectangle of whole pixels with exclusive right and bottom edges: it covers
// the pixels [left, right) x [top, bottom).
struct RectI {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  constexpr int width() const { return right - left; }
  constexpr int height() const { return bottom - top; }
  constexpr bool empty() const { return right <= left || bottom <= top; }
  friend constexpr bool operator==(const RectI&, const RectI&) = default;
};

// Rectangle by its top-left corner and size.
struct RectD {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  constexpr double right() const { return x + width; }
  constexpr double bottom() const { return y + height; }
  friend constexpr bool operator==(const RectD&, const RectD&) = default;
};

// Affine transform mapping (x, y) to (m11 x + m21 y + dx, m12 x + m22 y + dy).
struct Matrix {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

  static constexpr Matrix translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
  static constexpr Matrix scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Turns by `degrees`; with y pointing down a positive angle turns clockwise on screen.
  static Matrix rotation(double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    return {c, s, -s, c, 0, 0};
  }

  // The transform that applies this one first, then `next`.
  constexpr Matrix then(const Matrix& next) const {
    return {m11 * next.m11 + m12 * next.m21,         m11 * next.m12 + m12 * next.m22,
            m21 * next.m11 + m22 * next.m21,         m21 * next.m12 + m22 * next.m22,
            dx * next.m11 + dy * next.m21 + next.dx, dx * next.m12 + dy * next.m22 + next.dy};
  }
  constexpr PointD map(PointD p) const { return {m11 * p.x + m21 * p.y + dx, m12 * p.x + m22 * p.y + dy}; }
  constexpr double determinant() const { return m11 * m22 - m12 * m21; }
  // True when the transform can be inverted and every element is finite.
  bool usable() const {
    const double d = determinant();
    return std::isfinite(d) && d != 0.0 && std::isfinite(dx) && std::isfinite(dy);
  }
  friend constexpr bool operator==(const Matrix&, const Matrix&) = default;
};

}  // namespace tqc::draw
