#pragma once
// The 2D rectangle: a first corner, the opposite corner, and a width and height
// kept beside them.
//
// Only SetRectangle, SetCorners, ReadBinary and ReadText set the corners and the
// width and height together; every other operation that moves the corners
// (transformations, arithmetic, SetVertex, IntersectWith, UniteWith) leaves the
// width and height as they were. The readers take the width and height from the
// corners, as SetCorners does, since neither stored form keeps them apart. The corners are compared and combined as they stand, not
// normalised first.
//
// Text form: "Geometric Rectangle 2D\n( x1; y1)-( x2; y2)\n" and the matrix lines.
// Binary form (little-endian): x1, y1, x2, y2, width, height as T, the rest of the
// GetBinarySize() bytes (180 for int, 200 for double) zero.
#include "libs/lab_geometry/fixed_shape_2d.h"

namespace KRLibs {

template <typename T>
class CKRGeometricRectangle2D : public CKRFixedShape2D<T, 2> {
 public:
  CKRGeometricRectangle2D() = default;
  ~CKRGeometricRectangle2D() override = default;

  // First corner (x, y), opposite corner (x + width, y + height).
  void SetRectangle(T x, T y, T width, T height);
  // The first corner and the stored width and height.
  void GetRectangle(T& x, T& y, T& width, T& height) const;
  // Width |x2 - x1|, height |y2 - y1|.
  void SetCorners(T x1, T y1, T x2, T y2);
  void GetCorners(T& x1, T& y1, T& x2, T& y2) const;
  CKRGeometricPoint2D<T> GetSecondCorner() const { return this->Vertex(1); }
  // The first corner takes the larger, the opposite corner the smaller coordinates
  // of the two rectangles' (UniteWith: the other way round).
  virtual void IntersectWith(const CKRGeometricRectangle2D& r);
  virtual void UniteWith(const CKRGeometricRectangle2D& r);

  // Both corners whole, width and height, then vertex count, matrix and angle.
  virtual void Assign(const CKRGeometricRectangle2D& r);
  virtual bool operator==(const CKRGeometricRectangle2D& r) const;

  // SetVertex from a point changes nothing for a rectangle.
  using CKRFixedShape2D<T, 2>::SetVertex;
  void SetVertex(int, const CKRGeometricPoint2D<T>&) override {}

  // ISerialize
  char* WriteText() const override { return this->WriteEndPointsText("Geometric Rectangle 2D"); }
  bool ReadText(const char* text) override { return ReadCornersText(text, "Geometric Rectangle 2D"); }
  void WriteBinary(void* buffer) const override;
  // Demands exactly GetBinarySize() bytes; the width and height come from the corners.
  bool ReadBinary(const void* buffer, int size) override;
  int GetBinarySize() const override { return std::is_same_v<T, int> ? 180 : 200; }

 protected:
  // The text form's corners and matrix, the width and height taken from the
  // corners; an empty text changes nothing.
  bool ReadCornersText(const char* text, const char* title);

 private:
  T m_width = 0;
  T m_height = 0;
};

extern template class CKRGeometricRectangle2D<int>;
extern template class CKRGeometricRectangle2D<double>;

}  // namespace KRLibs
