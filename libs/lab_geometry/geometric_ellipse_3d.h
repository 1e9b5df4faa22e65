#pragma once
// The 3D ellipse.
//
// Text form: "Geometric Ellipse 3D\nC( centre)-RX( RX point)-RY( RY point)\n" (each
// point "(x;y;z)") and the four matrix lines; reading it sets the three
// points and the matrix, not RX and RY.
#include "libs/lab_geometry/fixed_shape_3d.h"

namespace KRLibs {

// A centre, an RX point and an RY point, and the radii RX and RY, which only
// Assign sets.
template <typename T>
class CKRGeometricEllipse3D : public CKRFixedShape3D<T, 3> {
 public:
  CKRGeometricEllipse3D() : CKRFixedShape3D<T, 3>(kLabels) {}
  ~CKRGeometricEllipse3D() override = default;

  // The centre through the point's Assign, RX and RY, then the matrix; the RX and
  // RY points are not copied.
  virtual void Assign(const CKRGeometricEllipse3D& e);
  virtual bool operator==(const CKRGeometricEllipse3D& e) const;

  char* WriteText() const override { return this->WritePointsText("Geometric Ellipse 3D"); }
  bool ReadText(const char* text) override { return this->ReadPointsText(text, "Geometric Ellipse 3D"); }

 private:
  static constexpr const char* kLabels[3] = {"C", "-RX", "-RY"};
  T m_rx = 0;
  T m_ry = 0;
};

extern template class CKRGeometricEllipse3D<int>;
extern template class CKRGeometricEllipse3D<double>;

}  // namespace KRLibs
