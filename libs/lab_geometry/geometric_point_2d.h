#pragma once
// The 2D point, vertex type of every 2D shape, and the 2D vector from the origin.
//
// A point is its own single vertex; as a vertex list it answers to index 1 only:
// GetVertex yields (0, 0) and SetVertex does nothing for any other index, while
// GetVertexObject returns the point itself for every index. A vector's vertex is
// its end point, whatever the index.
//
// Text forms: "Geometric Point 2D\n( x; y)\n" or "Geometric Vector 2D\n( x; y)\n",
// then the matrix in three lines "m11,m12\n", "m21,m22\n", "dx,dy\n", each number
// as the text forms print it (lab_interfaces.h). Binary forms (little-endian): the
// point x, y (8 bytes for int, 16 for double); the vector x, y and then the six
// matrix entries as doubles (56 or 64).
// The cached angle is in no form.
#include <type_traits>

#include "libs/lab_geometry/geometric_object_2d.h"

namespace KRLibs {

template <typename T>
class CKRGeometricPoint2D : public CKRGeometricObject2D<T> {
 public:
  CKRGeometricPoint2D() : CKRGeometricObject2D<T>(1) {}
  CKRGeometricPoint2D(T x, T y) : CKRGeometricObject2D<T>(1), m_x(x), m_y(y) {}
  // Copies the coordinates only: the copy has the identity matrix, angle 0 and
  // vertex count 1.
  CKRGeometricPoint2D(const CKRGeometricPoint2D& p) : CKRGeometricObject2D<T>(1), m_x(p.m_x), m_y(p.m_y) {}
  // Assign: coordinates, vertex count, matrix and angle.
  CKRGeometricPoint2D& operator=(const CKRGeometricPoint2D& p) {
    Assign(p);
    return *this;
  }
  ~CKRGeometricPoint2D() override = default;

  CKRGeometricPoint2D& operator+=(T s);
  CKRGeometricPoint2D& operator+=(const CKRGeometricPoint2D& p);
  CKRGeometricPoint2D& operator-=(T s);
  CKRGeometricPoint2D& operator-=(const CKRGeometricPoint2D& p);
  CKRGeometricPoint2D& operator*=(T s);
  CKRGeometricPoint2D& operator*=(const CKRGeometricPoint2D& p);
  // Int instance: the factor is truncated toward zero first. (A member
  // template, so that its name differs from operator*=(T) of the double
  // instance for every compiler.)
  template <typename F>
    requires(std::is_same_v<F, double> && std::is_same_v<T, int>)
  CKRGeometricPoint2D& operator*=(F f);
  // A zero divisor throws CKRLogicException and changes nothing.
  CKRGeometricPoint2D& operator/=(T s);
  CKRGeometricPoint2D& operator/=(const CKRGeometricPoint2D& p);

  // New points: the coordinates times s (int instance: s truncated toward
  // zero first), and the sum and the difference of two points.
  CKRGeometricPoint2D operator*(double s) const;
  CKRGeometricPoint2D operator+(const CKRGeometricPoint2D& p) const;
  CKRGeometricPoint2D operator-(const CKRGeometricPoint2D& p) const;
  // Divides this point by s and returns it (int instance: each quotient
  // taken in double and truncated toward zero); s = 0 throws
  // CKRLogicException and changes nothing.
  CKRGeometricPoint2D& operator/(double s);
  // sqrt(dy^2 + dx^2), the differences taken in T and squared in double.
  double GetDistance(const CKRGeometricPoint2D& p) const;

  // Index 0 is x, 1 is y; any other index throws CKRLogicException.
  T GetComponent(unsigned index) const;
  void SetComponent(unsigned index, T value);

  virtual void Assign(const CKRGeometricPoint2D& p);
  // Coordinates only (IEEE comparison for the double instance).
  virtual bool operator==(const CKRGeometricPoint2D& p) const { return m_x == p.m_x && m_y == p.m_y; }
  virtual bool operator!=(const CKRGeometricPoint2D& p) const { return !(*this == p); }

  // IVertex2D
  void GetVertex(int index, T& x, T& y) const override;
  CKRGeometricPoint2D& GetVertexObject(int) override { return *this; }
  const CKRGeometricPoint2D& GetVertexObject(int) const override { return *this; }
  void SetVertex(int index, T x, T y) override;
  void SetVertex(int index, const CKRGeometricPoint2D& p) override;

  // ISerialize
  char* WriteText() const override { return WriteTextForm("Geometric Point 2D"); }
  bool ReadText(const char* text) override { return ReadTextForm(text, "Geometric Point 2D"); }
  void WriteBinary(void* buffer) const override;
  // Demands exactly GetBinarySize() bytes.
  bool ReadBinary(const void* buffer, int size) override;
  int GetBinarySize() const override { return 2 * static_cast<int>(sizeof(T)); }

 protected:
  int GetHeldVertexCount() const override { return 1; }
  // The text form under another title (the graphic point's).
  char* WriteTextForm(const char* title) const;
  bool ReadTextForm(const char* text, const char* title);

 private:
  template <typename>
  friend class CKRGeometricObject2D;
  template <typename>
  friend class CKRGeometricVector2D;

  T m_x = 0;
  T m_y = 0;
};

template <typename T>
class CKRGeometricVector2D : public CKRGeometricObject2D<T> {
 public:
  CKRGeometricVector2D() : CKRGeometricObject2D<T>(1) {}
  // The vector with the point's coordinates as components.
  explicit CKRGeometricVector2D(const CKRGeometricPoint2D<T>& p) : CKRGeometricObject2D<T>(1) {
    SetComponents(p.m_x, p.m_y);
  }
  ~CKRGeometricVector2D() override = default;

  // The length n = sqrt(x^2 + y^2), in double.
  double GetNorm() const;
  // A component divided by n, as T; 0 for the zero vector.
  T GetUnitX() const;
  T GetUnitY() const;
  // Both unit components; nothing is written for the zero vector.
  void GetUnitVector(T& ux, T& uy) const;
  // A new vector: each component divided by sqrt(x^2 + y^2) (int instance:
  // the squares taken in integers, each quotient truncated toward zero). The
  // zero vector gives NaN components (int instance: 0).
  CKRGeometricVector2D GetUnitVector() const;
  // atan2 of the unit components as GetUnitY and GetUnitX give them.
  double GetAngle() const;
  // The end point's coordinates.
  CKRGeometricPoint2D<T> GetEndPoint() const { return m_end; }
  // Index 0 is x, 1 is y; any other index throws CKRLogicException.
  T GetComponent(unsigned index) const;
  void SetComponent(unsigned index, T value);
  void SetComponents(T x, T y);
  // (cos a, sin a) times the current length.
  void SetAngle(double a);
  // Scales the end point by length / n (int instance: the factor truncated); the
  // zero vector stays as it is.
  void SetNorm(double length);
  // New components scaled back to the current length; the zero vector stays as it is.
  void SetDirection(T x, T y);
  void SetXKeepingNorm(T x) { SetDirection(x, m_end.m_y); }
  void SetYKeepingNorm(T y) { SetDirection(m_end.m_x, y); }

  // The end point's coordinates, then vertex count, matrix and angle.
  virtual void Assign(const CKRGeometricVector2D& v);
  virtual bool operator==(const CKRGeometricVector2D& v) const { return this->VertexListsEqual(v); }

  // IVertex2D: the index is not used.
  void GetVertex(int, T& x, T& y) const override;
  CKRGeometricPoint2D<T>& GetVertexObject(int) override { return m_end; }
  const CKRGeometricPoint2D<T>& GetVertexObject(int) const override { return m_end; }
  void SetVertex(int, T x, T y) override { SetComponents(x, y); }
  void SetVertex(int, const CKRGeometricPoint2D<T>& p) override { SetComponents(p.m_x, p.m_y); }

  // ISerialize
  char* WriteText() const override;
  bool ReadText(const char* text) override;
  void WriteBinary(void* buffer) const override;
  // Needs at least GetBinarySize() bytes.
  bool ReadBinary(const void* buffer, int size) override;
  int GetBinarySize() const override { return 2 * static_cast<int>(sizeof(T)) + 6 * static_cast<int>(sizeof(double)); }

 protected:
  int GetHeldVertexCount() const override { return 1; }

 private:
  void ScaleBy(double factor);

  CKRGeometricPoint2D<T> m_end;
};

extern template class CKRGeometricPoint2D<int>;
extern template class CKRGeometricPoint2D<double>;
extern template class CKRGeometricVector2D<int>;
extern template class CKRGeometricVector2D<double>;

}  // namespace KRLibs
