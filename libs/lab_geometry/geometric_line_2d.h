#pragma once
// The 2D line segment: a start and an end point.
//
// Text form: "Geometric Line 2D\n( x1; y1)-( x2; y2)\n" and the matrix lines.
#include "libs/lab_geometry/fixed_shape_2d.h"

namespace KRLibs {

template <typename T>
class CKRGeometricLine2D : public CKRFixedShape2D<T, 2> {
 public:
  CKRGeometricLine2D() = default;
  ~CKRGeometricLine2D() override = default;

  // Copies of the end points (coordinates only).
  CKRGeometricPoint2D<T> GetStartPoint() const { return this->Vertex(0); }
  CKRGeometricPoint2D<T> GetEndPoint() const { return this->Vertex(1); }
  void GetLine(T& x1, T& y1, T& x2, T& y2) const;
  void SetLine(T x1, T y1, T x2, T y2);

  // Both end points whole, then vertex count, matrix and angle.
  virtual void Assign(const CKRGeometricLine2D& l);
  virtual bool operator==(const CKRGeometricLine2D& l) const { return this->VertexListsEqual(l); }

  // ISerialize (no binary form)
  char* WriteText() const override { return this->WriteEndPointsText("Geometric Line 2D"); }
  bool ReadText(const char* text) override { return this->ReadEndPointsText(text, "Geometric Line 2D"); }
};

extern template class CKRGeometricLine2D<int>;
extern template class CKRGeometricLine2D<double>;

}  // namespace KRLibs
