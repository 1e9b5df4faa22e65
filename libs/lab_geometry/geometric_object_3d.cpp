#include "libs/lab_geometry/geometric_object_3d.h"

#include <algorithm>
#include <cmath>

#include "libs/lab_geometry/detail/vertex_arithmetic.h"
#include "libs/lab_geometry/geometric_point_3d.h"
#include "libs/lab_geometry/kr_exceptions.h"

namespace KRLibs {
namespace {

using Matrix = std::array<double, 16>;

constexpr const char* kDivisionByZero = "CKRGeometricPoint3D<T>::operator /= -- Division by zero.\n";
constexpr Matrix kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The identity with the 2 x 2 rotation (c, s, -s, c) in rows and columns i and j.
Matrix Rotation(int i, int j, double angle) {
  Matrix t = kIdentity;
  const double c = std::cos(angle), s = std::sin(angle);
  t[4 * i + i] = c;
  t[4 * i + j] = s;
  t[4 * j + i] = -s;
  t[4 * j + j] = c;
  return t;
}

}  // namespace

template <typename T>
void CKRGeometricObject3D<T>::ComposeWith(const Matrix& t) {
  const Matrix m = m_matrix;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += m[4 * row + k] * t[4 * k + column];
      m_matrix[4 * row + column] = sum;
    }
}

template <typename T>
void CKRGeometricObject3D<T>::RotateX(double angle) {
  ComposeWith(Rotation(1, 2, angle));
}

template <typename T>
void CKRGeometricObject3D<T>::RotateY(double angle) {
  ComposeWith(Rotation(2, 0, angle));
}

template <typename T>
void CKRGeometricObject3D<T>::RotateZ(double angle) {
  ComposeWith(Rotation(0, 1, angle));
}

template <typename T>
void CKRGeometricObject3D<T>::Translate(double dx, double dy, double dz) {
  Matrix t = kIdentity;
  t[12] = dx;
  t[13] = dy;
  t[14] = dz;
  ComposeWith(t);
}

template <typename T>
void CKRGeometricObject3D<T>::Scale(double sx, double sy, double sz) {
  Matrix t = kIdentity;
  t[0] = sx;
  t[5] = sy;
  t[10] = sz;
  ComposeWith(t);
}

template <typename T>
void CKRGeometricObject3D<T>::ApplyTransformation() {
  const Matrix& m = m_matrix;
  for (int i = 0, n = GetVisitedVertexCount(); i < n; ++i) {
    CKRGeometricPoint3D<T>& p = this->GetVertexObject(i);
    const double x = p.m_x, y = p.m_y, z = p.m_z;
    p.m_x = detail::FromReal<T>(x * m[0] + y * m[4] + z * m[8] + m[12]);
    p.m_y = detail::FromReal<T>(x * m[1] + y * m[5] + z * m[9] + m[13]);
    p.m_z = detail::FromReal<T>(x * m[2] + y * m[6] + z * m[10] + m[14]);
  }
  m_matrix = kIdentity;
}

template <typename T>
void CKRGeometricObject3D<T>::GetTransformationMatrix(std::span<double, 16> entries) const {
  std::copy(m_matrix.begin(), m_matrix.end(), entries.begin());
}

template <typename T>
void CKRGeometricObject3D<T>::SetTransformationMatrix(std::span<const double, 16> entries) {
  std::copy(entries.begin(), entries.end(), m_matrix.begin());
}

template <typename T>
int CKRGeometricObject3D<T>::GetVisitedVertexCount() const {
  return std::clamp(m_vertexCount, 0, GetHeldVertexCount());
}

template <typename T>
void CKRGeometricObject3D<T>::ThrowVertexIndex(const char* operation) {
  throw CKRLogicException("CKRGeometricObject3D::%s -- Vertex index is out of range.\n", operation);
}

// --- arithmetic ---------------------------------------------------------------

template <typename T>
void CKRGeometricObject3D<T>::ApplyScalarOp(detail::ScalarOp op, T s) {
  detail::ApplyScalarToVertices<3>(*this, op, s, kDivisionByZero);
}

template <typename T>
void CKRGeometricObject3D<T>::Add(const CKRGeometricObject3D& other) {
  detail::ApplyPairToVertices<3>(*this, other, detail::PairOp::Add, kDivisionByZero);
}

template <typename T>
void CKRGeometricObject3D<T>::Subtract(const CKRGeometricObject3D& other) {
  detail::ApplyPairToVertices<3>(*this, other, detail::PairOp::Subtract, kDivisionByZero);
}

template <typename T>
void CKRGeometricObject3D<T>::AbsoluteDifference(const CKRGeometricObject3D& other) {
  detail::ApplyPairToVertices<3>(*this, other, detail::PairOp::AbsoluteDifference, kDivisionByZero);
}

template <typename T>
void CKRGeometricObject3D<T>::Multiply(const CKRGeometricObject3D& other) {
  detail::ApplyPairToVertices<3>(*this, other, detail::PairOp::Multiply, kDivisionByZero);
}

template <typename T>
void CKRGeometricObject3D<T>::Divide(const CKRGeometricObject3D& other) {
  detail::ApplyPairToVertices<3>(*this, other, detail::PairOp::Divide, kDivisionByZero);
}

template <typename T>
bool CKRGeometricObject3D<T>::IsGreaterOrEqual(const CKRGeometricObject3D& other) const {
  return detail::EveryVertexBounds<3>(*this, other, true);
}

template <typename T>
bool CKRGeometricObject3D<T>::IsLessOrEqual(const CKRGeometricObject3D& other) const {
  return detail::EveryVertexBounds<3>(*this, other, false);
}

template <typename T>
bool CKRGeometricObject3D<T>::VertexListsEqual(const CKRGeometricObject3D& other) const {
  return detail::VertexListsEqual(*this, other);
}

template class CKRGeometricObject3D<int>;
template class CKRGeometricObject3D<double>;

}  // namespace KRLibs
