#include "libs/lab_geometry/geometric_point_2d.h"

#include <cmath>

#include "libs/lab_geometry/detail/arithmetic.h"
#include "libs/lab_geometry/detail/binary_form.h"
#include "libs/lab_geometry/detail/matrix_text.h"
#include "libs/lab_geometry/kr_exceptions.h"

namespace KRLibs {
namespace {

constexpr const char* kDivisionByZero = "CKRGeometricPoint2D<T>::operator /= -- Division by zero.\n";

}  // namespace

// --- point -----------------------------------------------------------------

#define KR_POINT_OPERATOR(op, Apply)                                                      \
  template <typename T>                                                                   \
  CKRGeometricPoint2D<T>& CKRGeometricPoint2D<T>::operator op(T s) {                      \
    m_x = detail::Apply(m_x, s);                                                          \
    m_y = detail::Apply(m_y, s);                                                          \
    return *this;                                                                         \
  }                                                                                       \
  template <typename T>                                                                   \
  CKRGeometricPoint2D<T>& CKRGeometricPoint2D<T>::operator op(const CKRGeometricPoint2D& p) { \
    m_x = detail::Apply(m_x, p.m_x);                                                      \
    m_y = detail::Apply(m_y, p.m_y);                                                      \
    return *this;                                                                         \
  }
KR_POINT_OPERATOR(+=, Plus)
KR_POINT_OPERATOR(-=, Minus)
KR_POINT_OPERATOR(*=, Times)
#undef KR_POINT_OPERATOR

template <typename T>
template <typename F>
  requires(std::is_same_v<F, double> && std::is_same_v<T, int>)
CKRGeometricPoint2D<T>& CKRGeometricPoint2D<T>::operator*=(F f) {
  return *this *= detail::ScalarArgument<int>(f);
}

template <typename T>
CKRGeometricPoint2D<T>& CKRGeometricPoint2D<T>::operator/=(T s) {
  if (s == 0) throw CKRLogicException(kDivisionByZero);
  m_x = detail::Over(m_x, s);
  m_y = detail::Over(m_y, s);
  return *this;
}

template <typename T>
CKRGeometricPoint2D<T>& CKRGeometricPoint2D<T>::operator/=(const CKRGeometricPoint2D& p) {
  if (p.m_x == 0 || p.m_y == 0) throw CKRLogicException(kDivisionByZero);
  m_x = detail::Over(m_x, p.m_x);
  m_y = detail::Over(m_y, p.m_y);
  return *this;
}

template <typename T>
CKRGeometricPoint2D<T> CKRGeometricPoint2D<T>::operator*(double s) const {
  const T t = detail::ScalarArgument<T>(s);
  return {detail::Times(m_x, t), detail::Times(m_y, t)};
}

template <typename T>
CKRGeometricPoint2D<T> CKRGeometricPoint2D<T>::operator+(const CKRGeometricPoint2D& p) const {
  return {detail::Plus(m_x, p.m_x), detail::Plus(m_y, p.m_y)};
}

template <typename T>
CKRGeometricPoint2D<T> CKRGeometricPoint2D<T>::operator-(const CKRGeometricPoint2D& p) const {
  return {detail::Minus(m_x, p.m_x), detail::Minus(m_y, p.m_y)};
}

template <typename T>
CKRGeometricPoint2D<T>& CKRGeometricPoint2D<T>::operator/(double s) {
  if (s == 0) throw CKRLogicException("CKRGeometricPoint2D<T>::operator / -- Division by zero.\n");
  m_x = detail::FromReal<T>(m_x / s);
  m_y = detail::FromReal<T>(m_y / s);
  return *this;
}

template <typename T>
double CKRGeometricPoint2D<T>::GetDistance(const CKRGeometricPoint2D& p) const {
  const double dx = static_cast<double>(detail::Minus(m_x, p.m_x)), dy = static_cast<double>(detail::Minus(m_y, p.m_y));
  return std::sqrt(dy * dy + dx * dx);
}

template <typename T>
T CKRGeometricPoint2D<T>::GetComponent(unsigned index) const {
  if (index > 1) throw CKRLogicException("CKRGeometricPoint2D::GetComponent -- Component index is out of range.\n");
  return index == 0 ? m_x : m_y;
}

template <typename T>
void CKRGeometricPoint2D<T>::SetComponent(unsigned index, T value) {
  if (index > 1) throw CKRLogicException("CKRGeometricPoint2D::SetComponent -- Component index is out of range.\n");
  (index == 0 ? m_x : m_y) = value;
}

template <typename T>
void CKRGeometricPoint2D<T>::Assign(const CKRGeometricPoint2D& p) {
  if (&p == this) return;
  m_x = p.m_x;
  m_y = p.m_y;
  this->AssignObject(p);
}

template <typename T>
void CKRGeometricPoint2D<T>::GetVertex(int index, T& x, T& y) const {
  x = index == 1 ? m_x : T{};
  y = index == 1 ? m_y : T{};
}

template <typename T>
void CKRGeometricPoint2D<T>::SetVertex(int index, T x, T y) {
  if (index != 1) return;
  m_x = x;
  m_y = y;
}

template <typename T>
void CKRGeometricPoint2D<T>::SetVertex(int index, const CKRGeometricPoint2D& p) {
  SetVertex(index, p.m_x, p.m_y);
}

template <typename T>
char* CKRGeometricPoint2D<T>::WriteTextForm(const char* title) const {
  detail::CTextWriter text;
  text.Append("%s\n", title);
  detail::AppendCoordinates(text, m_x, m_y);
  text.Append("\n");
  detail::AppendMatrix(text, this->GetTransformationMatrix());
  return text.Release();
}

template <typename T>
bool CKRGeometricPoint2D<T>::ReadTextForm(const char* text, const char* title) {
  if (detail::IsEmptyText(text)) return true;
  if (text == nullptr) return false;
  detail::CTextScanner scanner(text);
  double v[2];
  TransformationMatrix2D m;
  if (!scanner.Scan(title) || !scanner.Scan("\n(%f;%f)\n", v) || !detail::ScanMatrix(scanner, m)) return false;
  m_x = detail::FromRead<T>(v[0]);
  m_y = detail::FromRead<T>(v[1]);
  this->SetMatrixEntries(m);
  return true;
}

template <typename T>
void CKRGeometricPoint2D<T>::WriteBinary(void* buffer) const {
  detail::CBinaryWriter out(buffer);
  out.Put(m_x);
  out.Put(m_y);
}

template <typename T>
bool CKRGeometricPoint2D<T>::ReadBinary(const void* buffer, int size) {
  if (buffer == nullptr || size != GetBinarySize()) return false;
  detail::CBinaryReader in(buffer);
  m_x = in.Get<T>();
  m_y = in.Get<T>();
  return true;
}

// --- vector ----------------------------------------------------------------

template <typename T>
double CKRGeometricVector2D<T>::GetNorm() const {
  // Int components are squared in double: their squares may leave the int range.
  const double x = m_end.m_x, y = m_end.m_y;
  return std::sqrt(x * x + y * y);
}

template <typename T>
T CKRGeometricVector2D<T>::GetUnitX() const {
  const double n = GetNorm();
  return n > 0 ? detail::FromReal<T>(m_end.m_x / n) : T{};
}

template <typename T>
T CKRGeometricVector2D<T>::GetUnitY() const {
  const double n = GetNorm();
  return n > 0 ? detail::FromReal<T>(m_end.m_y / n) : T{};
}

template <typename T>
void CKRGeometricVector2D<T>::GetUnitVector(T& ux, T& uy) const {
  if (!(GetNorm() > 0)) return;
  ux = GetUnitX();
  uy = GetUnitY();
}

template <typename T>
CKRGeometricVector2D<T> CKRGeometricVector2D<T>::GetUnitVector() const {
  const double n = std::sqrt(detail::SquareSum(m_end.m_x, m_end.m_y));
  CKRGeometricVector2D unit;
  unit.SetComponents(detail::FromReal<T>(m_end.m_x / n), detail::FromReal<T>(m_end.m_y / n));
  return unit;
}

template <typename T>
double CKRGeometricVector2D<T>::GetAngle() const {
  return std::atan2(static_cast<double>(GetUnitY()), static_cast<double>(GetUnitX()));
}

template <typename T>
T CKRGeometricVector2D<T>::GetComponent(unsigned index) const {
  if (index > 1) throw CKRLogicException("CKRGeometricVector2D::GetComponent -- Component index is out of range.\n");
  return index == 0 ? m_end.m_x : m_end.m_y;
}

template <typename T>
void CKRGeometricVector2D<T>::SetComponent(unsigned index, T value) {
  if (index > 1) throw CKRLogicException("CKRGeometricVector2D::SetComponent -- Component index is out of range.\n");
  (index == 0 ? m_end.m_x : m_end.m_y) = value;
}

template <typename T>
void CKRGeometricVector2D<T>::SetComponents(T x, T y) {
  m_end.m_x = x;
  m_end.m_y = y;
}

template <typename T>
void CKRGeometricVector2D<T>::SetAngle(double a) {
  const double n = GetNorm();
  SetComponents(detail::FromReal<T>(std::cos(a) * n), detail::FromReal<T>(std::sin(a) * n));
}

template <typename T>
void CKRGeometricVector2D<T>::ScaleBy(double factor) {
  m_end *= factor;  // the int instance truncates the factor
}

template <typename T>
void CKRGeometricVector2D<T>::SetNorm(double length) {
  const double n = GetNorm();
  if (n > 0) ScaleBy(length / n);
}

template <typename T>
void CKRGeometricVector2D<T>::SetDirection(T x, T y) {
  const double n = GetNorm();
  if (!(n > 0)) return;
  SetComponents(x, y);
  const double newNorm = GetNorm();
  if (newNorm > 0) ScaleBy(n / newNorm);
}

template <typename T>
void CKRGeometricVector2D<T>::Assign(const CKRGeometricVector2D& v) {
  m_end.Assign(CKRGeometricPoint2D<T>(v.m_end));
  this->AssignObject(v);
}

template <typename T>
void CKRGeometricVector2D<T>::GetVertex(int, T& x, T& y) const {
  x = m_end.m_x;
  y = m_end.m_y;
}

template <typename T>
char* CKRGeometricVector2D<T>::WriteText() const {
  detail::CTextWriter text;
  text.Append("Geometric Vector 2D\n");
  detail::AppendCoordinates(text, m_end.m_x, m_end.m_y);
  text.Append("\n");
  detail::AppendMatrix(text, this->GetTransformationMatrix());
  return text.Release();
}

template <typename T>
bool CKRGeometricVector2D<T>::ReadText(const char* text) {
  if (detail::IsEmptyText(text)) return true;
  if (text == nullptr) return false;
  detail::CTextScanner scanner(text);
  double v[2];
  TransformationMatrix2D m;
  if (!scanner.Scan("Geometric Vector 2D\n(%f;%f)\n", v) || !detail::ScanMatrix(scanner, m)) return false;
  SetComponents(detail::FromRead<T>(v[0]), detail::FromRead<T>(v[1]));
  this->SetMatrixEntries(m);
  return true;
}

template <typename T>
void CKRGeometricVector2D<T>::WriteBinary(void* buffer) const {
  detail::CBinaryWriter out(buffer);
  out.Put(m_end.m_x);
  out.Put(m_end.m_y);
  const TransformationMatrix2D m = this->GetTransformationMatrix();
  for (double entry : {m.m11, m.m12, m.m21, m.m22, m.dx, m.dy}) out.Put(entry);
}

template <typename T>
bool CKRGeometricVector2D<T>::ReadBinary(const void* buffer, int size) {
  if (buffer == nullptr || size < GetBinarySize()) return false;
  detail::CBinaryReader in(buffer);
  const T x = in.Get<T>(), y = in.Get<T>();
  double m[6];
  for (double& entry : m) entry = in.Get<double>();
  SetComponents(x, y);
  this->SetMatrixEntries({m[0], m[1], m[2], m[3], m[4], m[5]});
  return true;
}

template class CKRGeometricPoint2D<int>;
template CKRGeometricPoint2D<int>& CKRGeometricPoint2D<int>::operator*=<double>(double);
template class CKRGeometricPoint2D<double>;
template class CKRGeometricVector2D<int>;
template class CKRGeometricVector2D<double>;

}  // namespace KRLibs
