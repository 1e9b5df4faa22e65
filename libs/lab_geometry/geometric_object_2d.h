#pragma once
// The base of every 2D geometric object of the lab library: the vertex count, the
// pending transformation matrix with its cached rotation angle, and the
// transformations, vertex access and arithmetic that act on the vertices.
//
// The matrix (m11, m12, m21, m22, dx, dy) maps a point (x, y) to
// (m11 x + m21 y + dx, m12 x + m22 y + dy). Transformations compose after the
// current matrix; ApplyTransformation moves the vertices and makes the matrix the
// identity again. Angles are radians.
//
// The vertex count is a field of its own: the count-driven operations
// (transformations, arithmetic, comparisons and the polylines' text forms) visit
// the vertices 0 to count - 1 that the object holds and leave out any beyond
// them. Operations that take a vertex index throw CKRLogicException for an index
// outside the vertices held (points and vectors have their own index rules).
#include "libs/lab_geometry/lab_interfaces.h"
#include "libs/lab_geometry/scalar_arithmetic.h"

namespace KRLibs {
template <typename T>
class CKRGeometricPoint2D;
template <typename T>
class CKRGeometricObject2D;

struct TransformationMatrix2D {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  friend bool operator==(const TransformationMatrix2D&, const TransformationMatrix2D&) = default;
};

class ITransformations2D {
 public:
  virtual void ResetTransformation() = 0;
  virtual void Rotate(double angle) = 0;
  virtual void Translate(double dx, double dy) = 0;
  virtual void Scale(double sx, double sy) = 0;
  virtual void ApplyTransformation() = 0;
  virtual ~ITransformations2D() = default;
};

template <typename T>
class IVertex2D {
 public:
  // The vertex count field; nothing else changes.
  virtual void SetNumberOfVertices(int n) = 0;
  virtual int GetNumberOfVertices() const = 0;
  virtual void GetVertex(int index, T& x, T& y) const = 0;
  virtual CKRGeometricPoint2D<T>& GetVertexObject(int index) = 0;
  virtual const CKRGeometricPoint2D<T>& GetVertexObject(int index) const = 0;
  virtual void SetVertex(int index, T x, T y) = 0;
  virtual void SetVertex(int index, const CKRGeometricPoint2D<T>& p) = 0;

 protected:
  ~IVertex2D() = default;
};

// Vertex i of this object with vertex i of the other, for the vertices both visit.
template <typename T>
class IArithOp2D {
 public:
  virtual void Add(const CKRGeometricObject2D<T>& other) = 0;
  virtual void Subtract(const CKRGeometricObject2D<T>& other) = 0;
  virtual void AbsoluteDifference(const CKRGeometricObject2D<T>& other) = 0;
  virtual void Multiply(const CKRGeometricObject2D<T>& other) = 0;
  // A zero coordinate of the other's vertex i throws CKRLogicException; the
  // vertices before i stay divided.
  virtual void Divide(const CKRGeometricObject2D<T>& other) = 0;
  // False at the first vertex with a coordinate below (above) the other's.
  virtual bool IsGreaterOrEqual(const CKRGeometricObject2D<T>& other) const = 0;
  virtual bool IsLessOrEqual(const CKRGeometricObject2D<T>& other) const = 0;

 protected:
  ~IArithOp2D() = default;
};

template <typename T>
class CKRGeometricObject2D : public ITransformations2D,
                             public IVertex2D<T>,
                             public CKRScalarArithmetic<T>,
                             public IArithOp2D<T>,
                             public ISerialize {
 public:
  explicit CKRGeometricObject2D(int vertexCount) : m_vertexCount(vertexCount) {}
  ~CKRGeometricObject2D() override = default;

  // ITransformations2D. ResetTransformation leaves the cached angle as it is;
  // Rotate adds to it.
  void ResetTransformation() override;
  void Rotate(double angle) override;
  void Translate(double dx, double dy) override;
  void Scale(double sx, double sy) override;
  void ApplyTransformation() override;

  // Rotate by the angle phi(m) = acos(m11) + asin(m12), or -(asin(-m12) + acos(m11))
  // when m12 < 0 (m11 and m12 taken as at most 1 in size).
  virtual void RotateByMatrixAngle(const TransformationMatrix2D& m);
  // All six entries times s.
  virtual void Scale(double s);
  virtual void Shear(double angleX, double angleY);
  // The vertices through the matrix, which stays as it is; the linear form leaves
  // out the translation.
  virtual void TransformVertices();
  virtual void TransformVerticesLinear();
  // The vertex count, the matrix and the cached angle of the other.
  virtual void AssignObject(const CKRGeometricObject2D& other);

  TransformationMatrix2D GetTransformationMatrix() const { return m_matrix; }
  // The matrix, with the cached angle set to phi(m).
  void SetTransformationMatrix(const TransformationMatrix2D& m);
  // The matrix (cos a, -sin a, sin a, cos a, 0, 0) and the cached angle a.
  void SetRotation(double a);
  double GetRotationAngle() const { return m_angle; }

  // IVertex2D: the count; the concrete classes give the vertices.
  void SetNumberOfVertices(int n) override { m_vertexCount = n; }
  int GetNumberOfVertices() const override { return m_vertexCount; }

  // IScalarArithOp (CKRScalarArithmetic) beside IArithOp2D.
  using CKRScalarArithmetic<T>::Add;
  using CKRScalarArithmetic<T>::Subtract;
  using CKRScalarArithmetic<T>::Multiply;
  using CKRScalarArithmetic<T>::Divide;
  void Add(const CKRGeometricObject2D& other) override;
  void Subtract(const CKRGeometricObject2D& other) override;
  void AbsoluteDifference(const CKRGeometricObject2D& other) override;
  void Multiply(const CKRGeometricObject2D& other) override;
  void Divide(const CKRGeometricObject2D& other) override;
  bool IsGreaterOrEqual(const CKRGeometricObject2D& other) const override;
  bool IsLessOrEqual(const CKRGeometricObject2D& other) const override;

  // Equal vertex counts, and the vertices visited equal pairwise (coordinates only).
  bool VertexListsEqual(const CKRGeometricObject2D& other) const;
  // Vertices the count-driven operations visit: the count, within those held.
  int GetVisitedVertexCount() const;

  // ISerialize: no binary form unless a class gives one.
  void WriteBinary(void*) const override {}
  bool ReadBinary(const void*, int) override { return true; }
  int GetBinarySize() const override { return 0; }

 protected:
  CKRGeometricObject2D(const CKRGeometricObject2D&) = default;
  CKRGeometricObject2D& operator=(const CKRGeometricObject2D&) = default;

  // Number of vertex points the object holds.
  virtual int GetHeldVertexCount() const = 0;
  // The matrix entries as a text form stores them; the cached angle stays.
  void SetMatrixEntries(const TransformationMatrix2D& m) { m_matrix = m; }
  // Throws the exception of an index outside the vertices held.
  [[noreturn]] static void ThrowVertexIndex(const char* operation);

 private:
  void ApplyScalarOp(detail::ScalarOp op, T s) override;
  void MapVertices(bool translate);

  int m_vertexCount;
  TransformationMatrix2D m_matrix;
  double m_angle = 0;
};

extern template class CKRGeometricObject2D<int>;
extern template class CKRGeometricObject2D<double>;

}  // namespace KRLibs
