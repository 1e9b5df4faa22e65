#pragma once
// The 3D line segment: a start and an end point.
//
// Text form: "Geometric Line 3D\n( x1; y1; z1)-( x2; y2; z2)\n" (each number
// as the text forms print it, lab_interfaces.h) and the four matrix lines;
// reading it sets the points and the matrix.
#include "libs/lab_geometry/fixed_shape_3d.h"

namespace KRLibs {

template <typename T>
class CKRGeometricLine3D : public CKRFixedShape3D<T, 2> {
 public:
  CKRGeometricLine3D() : CKRFixedShape3D<T, 2>(kLabels) {}
  ~CKRGeometricLine3D() override = default;

  // Copies of the end points (coordinates only).
  CKRGeometricPoint3D<T> GetStartPoint() const { return this->Vertex(0); }
  CKRGeometricPoint3D<T> GetEndPoint() const { return this->Vertex(1); }
  void GetLine(T& x1, T& y1, T& z1, T& x2, T& y2, T& z2) const;
  void SetLine(T x1, T y1, T z1, T x2, T y2, T z2);

  // Both end points, then the matrix.
  virtual void Assign(const CKRGeometricLine3D& l);
  virtual bool operator==(const CKRGeometricLine3D& l) const { return this->VertexListsEqual(l); }

  char* WriteText() const override { return this->WritePointsText("Geometric Line 3D"); }
  bool ReadText(const char* text) override { return this->ReadPointsText(text, "Geometric Line 3D"); }

 private:
  static constexpr const char* kLabels[2] = {"", "-"};
};

extern template class CKRGeometricLine3D<int>;
extern template class CKRGeometricLine3D<double>;

}  // namespace KRLibs
