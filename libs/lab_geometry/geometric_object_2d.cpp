#include "libs/lab_geometry/geometric_object_2d.h"

#include <algorithm>
#include <cmath>

#include "libs/lab_geometry/detail/vertex_arithmetic.h"
#include "libs/lab_geometry/geometric_point_2d.h"
#include "libs/lab_geometry/kr_exceptions.h"

namespace KRLibs {
namespace {

constexpr const char* kDivisionByZero = "CKRGeometricPoint2D<T>::operator /= -- Division by zero.\n";

// phi(m): the angle that SetTransformationMatrix caches and RotateByMatrixAngle turns by.
double MatrixAngle(const TransformationMatrix2D& m) {
  const double m11 = std::clamp(m.m11, -1.0, 1.0), m12 = std::clamp(m.m12, -1.0, 1.0);
  return m12 < 0 ? -(std::asin(-m12) + std::acos(m11)) : std::acos(m11) + std::asin(m12);
}

}  // namespace

template <typename T>
void CKRGeometricObject2D<T>::ResetTransformation() {
  m_matrix = {};
}

template <typename T>
void CKRGeometricObject2D<T>::Rotate(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const TransformationMatrix2D m = m_matrix;
  m_matrix = {m.m11 * c - m.m12 * s, m.m12 * c + m.m11 * s, m.m21 * c - m.m22 * s,
              m.m22 * c + m.m21 * s, m.dx * c - m.dy * s,   m.dy * c + m.dx * s};
  m_angle += angle;
}

template <typename T>
void CKRGeometricObject2D<T>::Translate(double dx, double dy) {
  m_matrix.dx += dx;
  m_matrix.dy += dy;
}

template <typename T>
void CKRGeometricObject2D<T>::Scale(double sx, double sy) {
  m_matrix.m11 *= sx;
  m_matrix.m21 *= sx;
  m_matrix.dx *= sx;
  m_matrix.m12 *= sy;
  m_matrix.m22 *= sy;
  m_matrix.dy *= sy;
}

template <typename T>
void CKRGeometricObject2D<T>::ApplyTransformation() {
  MapVertices(true);
  ResetTransformation();
}

template <typename T>
void CKRGeometricObject2D<T>::RotateByMatrixAngle(const TransformationMatrix2D& m) {
  Rotate(MatrixAngle(m));
}

template <typename T>
void CKRGeometricObject2D<T>::Scale(double s) {
  TransformationMatrix2D& m = m_matrix;
  m = {m.m11 * s, m.m12 * s, m.m21 * s, m.m22 * s, m.dx * s, m.dy * s};
}

template <typename T>
void CKRGeometricObject2D<T>::Shear(double angleX, double angleY) {
  const double a = std::tan(angleX), b = std::tan(angleY);
  const TransformationMatrix2D m = m_matrix;
  m_matrix = {m.m11 + a * m.m12, m.m12 + b * m.m11, m.m21 + a * m.m22,
              m.m22 + b * m.m21, m.dx + a * m.dy,   m.dy + b * m.dx};
}

template <typename T>
void CKRGeometricObject2D<T>::TransformVertices() {
  MapVertices(true);
}

template <typename T>
void CKRGeometricObject2D<T>::TransformVerticesLinear() {
  MapVertices(false);
}

template <typename T>
void CKRGeometricObject2D<T>::MapVertices(bool translate) {
  const TransformationMatrix2D& m = m_matrix;
  const double dx = translate ? m.dx : 0.0, dy = translate ? m.dy : 0.0;
  for (int i = 0, n = GetVisitedVertexCount(); i < n; ++i) {
    CKRGeometricPoint2D<T>& p = this->GetVertexObject(i);
    const double x = p.m_x, y = p.m_y;
    p.m_x = detail::FromReal<T>(m.m11 * x + m.m21 * y + dx);
    p.m_y = detail::FromReal<T>(m.m12 * x + m.m22 * y + dy);
  }
}

template <typename T>
void CKRGeometricObject2D<T>::AssignObject(const CKRGeometricObject2D& other) {
  m_vertexCount = other.m_vertexCount;
  m_matrix = other.m_matrix;
  m_angle = other.m_angle;
}

template <typename T>
void CKRGeometricObject2D<T>::SetTransformationMatrix(const TransformationMatrix2D& m) {
  m_matrix = m;
  m_angle = MatrixAngle(m);
}

template <typename T>
void CKRGeometricObject2D<T>::SetRotation(double a) {
  const double c = std::cos(a), s = std::sin(a);
  m_matrix = {c, -s, s, c, 0, 0};
  m_angle = a;
}

template <typename T>
int CKRGeometricObject2D<T>::GetVisitedVertexCount() const {
  return std::clamp(m_vertexCount, 0, GetHeldVertexCount());
}

template <typename T>
void CKRGeometricObject2D<T>::ThrowVertexIndex(const char* operation) {
  throw CKRLogicException("CKRGeometricObject2D::%s -- Vertex index is out of range.\n", operation);
}

// --- arithmetic ---------------------------------------------------------------

template <typename T>
void CKRGeometricObject2D<T>::ApplyScalarOp(detail::ScalarOp op, T s) {
  detail::ApplyScalarToVertices<2>(*this, op, s, kDivisionByZero);
}

template <typename T>
void CKRGeometricObject2D<T>::Add(const CKRGeometricObject2D& other) {
  detail::ApplyPairToVertices<2>(*this, other, detail::PairOp::Add, kDivisionByZero);
}

template <typename T>
void CKRGeometricObject2D<T>::Subtract(const CKRGeometricObject2D& other) {
  detail::ApplyPairToVertices<2>(*this, other, detail::PairOp::Subtract, kDivisionByZero);
}

template <typename T>
void CKRGeometricObject2D<T>::AbsoluteDifference(const CKRGeometricObject2D& other) {
  detail::ApplyPairToVertices<2>(*this, other, detail::PairOp::AbsoluteDifference, kDivisionByZero);
}

template <typename T>
void CKRGeometricObject2D<T>::Multiply(const CKRGeometricObject2D& other) {
  detail::ApplyPairToVertices<2>(*this, other, detail::PairOp::Multiply, kDivisionByZero);
}

template <typename T>
void CKRGeometricObject2D<T>::Divide(const CKRGeometricObject2D& other) {
  detail::ApplyPairToVertices<2>(*this, other, detail::PairOp::Divide, kDivisionByZero);
}

template <typename T>
bool CKRGeometricObject2D<T>::IsGreaterOrEqual(const CKRGeometricObject2D& other) const {
  return detail::EveryVertexBounds<2>(*this, other, true);
}

template <typename T>
bool CKRGeometricObject2D<T>::IsLessOrEqual(const CKRGeometricObject2D& other) const {
  return detail::EveryVertexBounds<2>(*this, other, false);
}

template <typename T>
bool CKRGeometricObject2D<T>::VertexListsEqual(const CKRGeometricObject2D& other) const {
  return detail::VertexListsEqual(*this, other);
}

template class CKRGeometricObject2D<int>;
template class CKRGeometricObject2D<double>;

}  // namespace KRLibs
