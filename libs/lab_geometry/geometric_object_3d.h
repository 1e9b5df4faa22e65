#pragma once
// The base of every 3D geometric object of the lab library: the vertex count and
// a 4 x 4 transformation matrix of sixteen doubles stored row by row (entries 0 to
// 3 are the first row), with the transformations, vertex access and arithmetic
// that act on the vertices.
//
// The matrix acts on row vectors, as the 2D matrix does: a point (x, y, z) maps to
//   x' = x m0 + y m4 + z m8  + m12
//   y' = x m1 + y m5 + z m9  + m13
//   z' = x m2 + y m6 + z m10 + m14
// so rows 0 to 2 hold the linear part and row 3 (entries 12 to 14) the
// translation; the fourth column (entries 3, 7, 11, 15) is kept and composed but
// not read when vertices are mapped. The transformations compose after the
// current matrix (M becomes M x T, the transformation T applied after M):
//   RotateX (a): y' = y cos a - z sin a, z' = y sin a + z cos a
//   RotateY (a): z' = z cos a - x sin a, x' = z sin a + x cos a
//   RotateZ (a): x' = x cos a - y sin a, y' = x sin a + y cos a (the 2D Rotate)
//   Translate (tx, ty, tz) and Scale (sx, sy, sz) along the three axes.
// ApplyTransformation maps every vertex visited through the matrix (the int
// instance truncating toward zero) and makes the matrix the identity again.
//
// The vertex count and the vertex indices follow the rules of the 2D objects.
#include <array>
#include <span>

#include "libs/lab_geometry/lab_interfaces.h"
#include "libs/lab_geometry/scalar_arithmetic.h"

namespace KRLibs {
template <typename T>
class CKRGeometricPoint3D;
template <typename T>
class CKRGeometricObject3D;

class ITransformations3D {
 public:
  virtual void RotateX(double angle) = 0;
  virtual void RotateY(double angle) = 0;
  virtual void RotateZ(double angle) = 0;
  virtual void Translate(double dx, double dy, double dz) = 0;
  virtual void Scale(double sx, double sy, double sz) = 0;
  virtual void ApplyTransformation() = 0;
  virtual ~ITransformations3D() = default;
};

template <typename T>
class IVertex3D {
 public:
  virtual void SetNumberOfVertices(int n) = 0;
  virtual int GetNumberOfVertices() const = 0;
  virtual void GetVertex(int index, T& x, T& y, T& z) const = 0;
  virtual CKRGeometricPoint3D<T>& GetVertexObject(int index) = 0;
  virtual const CKRGeometricPoint3D<T>& GetVertexObject(int index) const = 0;
  virtual void SetVertex(int index, T x, T y, T z) = 0;
  virtual void SetVertex(int index, const CKRGeometricPoint3D<T>& p) = 0;

 protected:
  ~IVertex3D() = default;
};

// As IArithOp2D, with three coordinates.
template <typename T>
class IArithOp3D {
 public:
  virtual void Add(const CKRGeometricObject3D<T>& other) = 0;
  virtual void Subtract(const CKRGeometricObject3D<T>& other) = 0;
  virtual void AbsoluteDifference(const CKRGeometricObject3D<T>& other) = 0;
  virtual void Multiply(const CKRGeometricObject3D<T>& other) = 0;
  virtual void Divide(const CKRGeometricObject3D<T>& other) = 0;
  virtual bool IsGreaterOrEqual(const CKRGeometricObject3D<T>& other) const = 0;
  virtual bool IsLessOrEqual(const CKRGeometricObject3D<T>& other) const = 0;

 protected:
  ~IArithOp3D() = default;
};

template <typename T>
class CKRGeometricObject3D : public ITransformations3D,
                             public IVertex3D<T>,
                             public CKRScalarArithmetic<T>,
                             public IArithOp3D<T>,
                             public ISerialize {
 public:
  using Matrix = std::array<double, 16>;

  explicit CKRGeometricObject3D(int vertexCount) : m_vertexCount(vertexCount) {}
  ~CKRGeometricObject3D() override = default;

  // ITransformations3D
  void RotateX(double angle) override;
  void RotateY(double angle) override;
  void RotateZ(double angle) override;
  void Translate(double dx, double dy, double dz) override;
  void Scale(double sx, double sy, double sz) override;
  void ApplyTransformation() override;
  // The sixteen matrix entries of the other (not its vertex count).
  virtual void AssignObject(const CKRGeometricObject3D& other) { m_matrix = other.m_matrix; }

  // The sixteen entries in storage order.
  void GetTransformationMatrix(std::span<double, 16> entries) const;
  void SetTransformationMatrix(std::span<const double, 16> entries);

  // IVertex3D: the count; the concrete classes give the vertices.
  void SetNumberOfVertices(int n) override { m_vertexCount = n; }
  int GetNumberOfVertices() const override { return m_vertexCount; }

  // IScalarArithOp (CKRScalarArithmetic) beside IArithOp3D.
  using CKRScalarArithmetic<T>::Add;
  using CKRScalarArithmetic<T>::Subtract;
  using CKRScalarArithmetic<T>::Multiply;
  using CKRScalarArithmetic<T>::Divide;
  void Add(const CKRGeometricObject3D& other) override;
  void Subtract(const CKRGeometricObject3D& other) override;
  void AbsoluteDifference(const CKRGeometricObject3D& other) override;
  void Multiply(const CKRGeometricObject3D& other) override;
  void Divide(const CKRGeometricObject3D& other) override;
  bool IsGreaterOrEqual(const CKRGeometricObject3D& other) const override;
  bool IsLessOrEqual(const CKRGeometricObject3D& other) const override;

  bool VertexListsEqual(const CKRGeometricObject3D& other) const;
  // Vertices the count-driven operations visit: the count, within those held.
  int GetVisitedVertexCount() const;

  // ISerialize: no binary form unless a class gives one.
  void WriteBinary(void*) const override {}
  bool ReadBinary(const void*, int) override { return true; }
  int GetBinarySize() const override { return 0; }

 protected:
  CKRGeometricObject3D(const CKRGeometricObject3D&) = default;
  CKRGeometricObject3D& operator=(const CKRGeometricObject3D&) = default;

  virtual int GetHeldVertexCount() const = 0;
  const Matrix& Entries() const { return m_matrix; }
  void SetEntries(const Matrix& m) { m_matrix = m; }
  [[noreturn]] static void ThrowVertexIndex(const char* operation);

 private:
  void ComposeWith(const Matrix& t);
  void ApplyScalarOp(detail::ScalarOp op, T s) override;

  int m_vertexCount;
  Matrix m_matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

extern template class CKRGeometricObject3D<int>;
extern template class CKRGeometricObject3D<double>;

}  // namespace KRLibs
