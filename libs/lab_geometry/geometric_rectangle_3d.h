#pragma once
// The 3D rectangle.
//
// Text form: "Geometric Rectangle 3D\n( first corner)-( opposite corner)\n" (each
// point "(x;y;z)") and the four matrix lines; reading it sets the
// corners and the matrix, not the width and height.
#include "libs/lab_geometry/fixed_shape_3d.h"

namespace KRLibs {

// A rectangle in a plane of constant z: a first corner, the opposite corner and a
// width and height kept beside them (set together only by SetRectangle and
// SetCorners).
template <typename T>
class CKRGeometricRectangle3D : public CKRFixedShape3D<T, 2> {
 public:
  CKRGeometricRectangle3D() : CKRFixedShape3D<T, 2>(kLabels) {}
  ~CKRGeometricRectangle3D() override = default;

  // Both corners through the point's Assign, width and height, then the matrix.
  virtual void Assign(const CKRGeometricRectangle3D& r);
  virtual bool operator==(const CKRGeometricRectangle3D& r) const;
  // The first corner and the stored width and height.
  virtual void GetRectangle(T& x, T& y, T& z, T& width, T& height) const;
  // First corner (x, y, z), opposite corner (x + width, y + height, z).
  virtual void SetRectangle(T x, T y, T z, T width, T height);
  // Each coordinate of the first corner becomes the larger, of the opposite corner
  // the smaller, of the two rectangles' (UniteWith: the other way round).
  virtual void IntersectWith(const CKRGeometricRectangle3D& r);
  virtual void UniteWith(const CKRGeometricRectangle3D& r);
  // Corners (x1, y1, 0) and (x2, y2, 0); width |x2 - x1|, height |y2 - y1|.
  void SetCorners(T x1, T y1, T x2, T y2);
  // x and y of both corners.
  void GetCorners(T& x1, T& y1, T& x2, T& y2) const;

  // SetVertex from a point changes nothing for a rectangle.
  using CKRFixedShape3D<T, 2>::SetVertex;
  void SetVertex(int, const CKRGeometricPoint3D<T>&) override {}

  char* WriteText() const override { return this->WritePointsText("Geometric Rectangle 3D"); }
  bool ReadText(const char* text) override { return this->ReadPointsText(text, "Geometric Rectangle 3D"); }

 private:
  static constexpr const char* kLabels[2] = {"", "-"};
  T m_width = 0;
  T m_height = 0;
};

extern template class CKRGeometricRectangle3D<int>;
extern template class CKRGeometricRectangle3D<double>;

}  // namespace KRLibs
