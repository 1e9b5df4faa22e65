#pragma once
// The 3D point, vertex type of every 3D shape, and the 3D vector from the origin.
//
// As in 2D, a point answers as a vertex list to index 1 only (GetVertexObject
// returns the point itself for every index), and a vector's vertex is its end
// point whatever the index.
//
// Text forms: "Geometric Point 3D\n( x; y; z)\n" or "Geometric Vector 3D\n...", then
// the matrix in four lines of four entries "a,b,c,d\n". The point has
// no binary form; the vector's (little-endian) is x, y, z as T and the sixteen
// matrix entries as doubles (140 bytes for int, 152 for double).
#include <type_traits>

#include "libs/lab_geometry/geometric_object_3d.h"

namespace KRLibs {

template <typename T>
class CKRGeometricPoint3D : public CKRGeometricObject3D<T> {
 public:
  CKRGeometricPoint3D() : CKRGeometricObject3D<T>(1) {}
  CKRGeometricPoint3D(T x, T y, T z) : CKRGeometricObject3D<T>(1), m_x(x), m_y(y), m_z(z) {}
  // Copies the coordinates only (identity matrix, vertex count 1).
  CKRGeometricPoint3D(const CKRGeometricPoint3D& p)
      : CKRGeometricObject3D<T>(1), m_x(p.m_x), m_y(p.m_y), m_z(p.m_z) {}
  // Assign: coordinates and matrix.
  CKRGeometricPoint3D& operator=(const CKRGeometricPoint3D& p) {
    Assign(p);
    return *this;
  }
  ~CKRGeometricPoint3D() override = default;

  CKRGeometricPoint3D& operator+=(T s);
  CKRGeometricPoint3D& operator+=(const CKRGeometricPoint3D& p);
  CKRGeometricPoint3D& operator-=(T s);
  CKRGeometricPoint3D& operator-=(const CKRGeometricPoint3D& p);
  CKRGeometricPoint3D& operator*=(T s);
  CKRGeometricPoint3D& operator*=(const CKRGeometricPoint3D& p);
  // Int instance: the factor is truncated toward zero first. (A member
  // template, so that its name differs from operator*=(T) of the double
  // instance for every compiler.)
  template <typename F>
    requires(std::is_same_v<F, double> && std::is_same_v<T, int>)
  CKRGeometricPoint3D& operator*=(F f);
  // A zero divisor throws CKRLogicException and changes nothing.
  CKRGeometricPoint3D& operator/=(T s);
  CKRGeometricPoint3D& operator/=(const CKRGeometricPoint3D& p);

  // As the 2D point's: new points from *, + and -, / divides this point and
  // returns it (s = 0 throws CKRLogicException), the Euclidean distance.
  CKRGeometricPoint3D operator*(double s) const;
  CKRGeometricPoint3D operator+(const CKRGeometricPoint3D& p) const;
  CKRGeometricPoint3D operator-(const CKRGeometricPoint3D& p) const;
  CKRGeometricPoint3D& operator/(double s);
  double GetDistance(const CKRGeometricPoint3D& p) const;

  // Index 0 is x, 1 is y, 2 is z; any other index throws CKRLogicException.
  T GetComponent(unsigned index) const;
  void SetComponent(unsigned index, T value);

  // Coordinates, then the matrix.
  virtual void Assign(const CKRGeometricPoint3D& p);
  virtual bool operator==(const CKRGeometricPoint3D& p) const { return m_x == p.m_x && m_y == p.m_y && m_z == p.m_z; }
  virtual bool operator!=(const CKRGeometricPoint3D& p) const { return !(*this == p); }

  // IVertex3D
  void GetVertex(int index, T& x, T& y, T& z) const override;
  CKRGeometricPoint3D& GetVertexObject(int) override { return *this; }
  const CKRGeometricPoint3D& GetVertexObject(int) const override { return *this; }
  void SetVertex(int index, T x, T y, T z) override;
  void SetVertex(int index, const CKRGeometricPoint3D& p) override;

  // ISerialize (no binary form)
  char* WriteText() const override;
  bool ReadText(const char* text) override;

 protected:
  int GetHeldVertexCount() const override { return 1; }

 private:
  template <typename>
  friend class CKRGeometricObject3D;
  template <typename>
  friend class CKRGeometricVector3D;

  T m_x = 0;
  T m_y = 0;
  T m_z = 0;
};

template <typename T>
class CKRGeometricVector3D : public CKRGeometricObject3D<T> {
 public:
  CKRGeometricVector3D() : CKRGeometricObject3D<T>(1) {}
  // The vector with the point's coordinates as components.
  explicit CKRGeometricVector3D(const CKRGeometricPoint3D<T>& p) : CKRGeometricObject3D<T>(1) {
    SetComponents(p.m_x, p.m_y, p.m_z);
  }
  ~CKRGeometricVector3D() override = default;

  // The length n = sqrt(x^2 + y^2 + z^2), in double.
  double GetNorm() const;
  // A component divided by n, as T; 0 for the zero vector.
  T GetUnitX() const { return Unit(m_end.m_x); }
  T GetUnitY() const { return Unit(m_end.m_y); }
  T GetUnitZ() const { return Unit(m_end.m_z); }
  // A new vector, as the 2D vector's: NaN components for the zero vector
  // (int instance: 0).
  CKRGeometricVector3D GetUnitVector() const;
  void GetComponents(T& x, T& y, T& z) const;
  void SetComponents(T x, T y, T z);
  // Index 0 is x, 1 is y, 2 is z; any other index throws CKRLogicException.
  T GetComponent(unsigned index) const;
  void SetComponent(unsigned index, T value);
  // Scales the end point by length / n (int instance: the factor truncated); the
  // zero vector stays as it is.
  void SetNorm(double length);
  // One component set, the vector scaled back to its length; the zero vector stays.
  void SetXKeepingNorm(T x);
  void SetYKeepingNorm(T y);

  // The end point's coordinates, then the matrix.
  virtual void Assign(const CKRGeometricVector3D& v);
  virtual bool operator==(const CKRGeometricVector3D& v) const { return this->VertexListsEqual(v); }

  // IVertex3D: the index is not used.
  void GetVertex(int, T& x, T& y, T& z) const override { GetComponents(x, y, z); }
  CKRGeometricPoint3D<T>& GetVertexObject(int) override { return m_end; }
  const CKRGeometricPoint3D<T>& GetVertexObject(int) const override { return m_end; }
  void SetVertex(int, T x, T y, T z) override { SetComponents(x, y, z); }
  void SetVertex(int, const CKRGeometricPoint3D<T>& p) override { SetComponents(p.m_x, p.m_y, p.m_z); }

  // ISerialize
  char* WriteText() const override;
  bool ReadText(const char* text) override;
  void WriteBinary(void* buffer) const override;
  // Needs at least GetBinarySize() bytes.
  bool ReadBinary(const void* buffer, int size) override;
  int GetBinarySize() const override { return 3 * static_cast<int>(sizeof(T)) + 16 * static_cast<int>(sizeof(double)); }

 protected:
  int GetHeldVertexCount() const override { return 1; }

 private:
  T Unit(T component) const;
  void KeepNorm(double oldNorm);

  CKRGeometricPoint3D<T> m_end;
};

extern template class CKRGeometricPoint3D<int>;
extern template class CKRGeometricPoint3D<double>;
extern template class CKRGeometricVector3D<int>;
extern template class CKRGeometricVector3D<double>;

}  // namespace KRLibs
