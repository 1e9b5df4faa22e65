#pragma once
// The 2D ellipse: a centre, the radii RX and RY, and an RX point and an RY point.
//
// SetRX places the RX point at (centre x + RX, centre y) and SetRY the RY point at
// (centre x, centre y + RY); every other operation that changes the centre or the
// radii leaves these two points where they are. The transformations and the
// arithmetic move all three points and leave RX and RY alone.
//
// Text form: "Geometric Ellipse 2D\nC( cx; cy)-RX( rx)-RY( ry)\n" and the matrix
// lines; reading it leaves the RX and RY points alone.
#include <cmath>
#include <type_traits>

#include "libs/lab_geometry/fixed_shape_2d.h"

namespace KRLibs {

template <typename T>
class CKRGeometricEllipse2D : public CKRFixedShape2D<T, 3> {
 public:
  CKRGeometricEllipse2D() = default;
  // Centre `center`, RX a and RY b; with c = sqrt(a^2 + b^2) the RX point at
  // (cx + c, cy) and the RY point at (cx - c, cy).
  CKRGeometricEllipse2D(const CKRGeometricPoint2D<T>& center, double a, double b)
    requires(std::is_same_v<T, double>)
      : m_rx(a), m_ry(b) {
    const double c = std::sqrt(a * a + b * b);
    const T x = center.GetComponent(0), y = center.GetComponent(1);
    this->SetVertex(0, x, y);
    this->SetVertex(1, x + c, y);
    this->SetVertex(2, x - c, y);
  }
  ~CKRGeometricEllipse2D() override = default;

  void GetCentre(T& x, T& y) const { this->GetVertex(0, x, y); }
  void SetCentre(T x, T y) { this->SetVertex(0, x, y); }
  void SetCentreX(T x) { this->Vertex(0).SetComponent(0, x); }
  void SetCentreY(T y) { this->Vertex(0).SetComponent(1, y); }
  T GetRX() const { return m_rx; }
  T GetRY() const { return m_ry; }
  void SetRX(T a);
  void SetRY(T a);
  // ((RX x 0.5) x 3.1415) x (RY x 0.5): the radii count as diameters here, and
  // imaging blocks compare this value with stored thresholds.
  double GetArea() const;
  // With a and b the larger and the smaller radius, each times 0.5:
  // sqrt(a^2 - b^2) / a, and 0 when a is 0.
  double GetEccentricity() const;

  // The centre whole, RX and RY, then vertex count, matrix and angle; the RX and RY
  // points are not copied.
  virtual void Assign(const CKRGeometricEllipse2D& e);
  virtual bool operator==(const CKRGeometricEllipse2D& e) const;

  // ISerialize (no binary form)
  char* WriteText() const override { return WriteTextForm("Geometric Ellipse 2D"); }
  bool ReadText(const char* text) override { return ReadTextForm(text, "Geometric Ellipse 2D"); }

 protected:
  char* WriteTextForm(const char* title) const;
  bool ReadTextForm(const char* text, const char* title);

 private:
  T m_rx = 0;
  T m_ry = 0;
};

extern template class CKRGeometricEllipse2D<int>;
extern template class CKRGeometricEllipse2D<double>;

}  // namespace KRLibs
