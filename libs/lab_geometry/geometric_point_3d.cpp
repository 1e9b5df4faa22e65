#include "libs/lab_geometry/geometric_point_3d.h"

#include <cmath>

#include "libs/lab_geometry/detail/arithmetic.h"
#include "libs/lab_geometry/detail/binary_form.h"
#include "libs/lab_geometry/detail/matrix_text.h"
#include "libs/lab_geometry/kr_exceptions.h"

namespace KRLibs {
namespace {

constexpr const char* kDivisionByZero = "CKRGeometricPoint3D<T>::operator /= -- Division by zero.\n";

// Writes and reads "<title>\n( x; y; z)\n" and the four matrix lines.
template <typename T>
char* WritePointText(const char* title, T x, T y, T z, const std::array<double, 16>& m) {
  detail::CTextWriter text;
  text.Append("%s\n", title);
  detail::AppendCoordinates(text, x, y, z);
  text.Append("\n");
  detail::AppendMatrix(text, m);
  return text.Release();
}

bool ReadPointText(const char* text, const char* title, double (&v)[3], std::array<double, 16>& m) {
  detail::CTextScanner scanner(text);
  return scanner.Scan(title) && scanner.Scan("\n(%f;%f;%f)\n", v) && detail::ScanMatrix(scanner, m);
}

}  // namespace

// --- point -----------------------------------------------------------------

#define KR_POINT_OPERATOR(op, Apply)                                                  \
  template <typename T>                                                               \
  CKRGeometricPoint3D<T>& CKRGeometricPoint3D<T>::operator op(T s) {                  \
    m_x = detail::Apply(m_x, s);                                                      \
    m_y = detail::Apply(m_y, s);                                                      \
    m_z = detail::Apply(m_z, s);                                                      \
    return *this;                                                                     \
  }                                                                                   \
  template <typename T>                                                               \
  CKRGeometricPoint3D<T>& CKRGeometricPoint3D<T>::operator op(const CKRGeometricPoint3D& p) { \
    m_x = detail::Apply(m_x, p.m_x);                                                  \
    m_y = detail::Apply(m_y, p.m_y);                                                  \
    m_z = detail::Apply(m_z, p.m_z);                                                  \
    return *this;                                                                     \
  }
KR_POINT_OPERATOR(+=, Plus)
KR_POINT_OPERATOR(-=, Minus)
KR_POINT_OPERATOR(*=, Times)
#undef KR_POINT_OPERATOR

template <typename T>
template <typename F>
  requires(std::is_same_v<F, double> && std::is_same_v<T, int>)
CKRGeometricPoint3D<T>& CKRGeometricPoint3D<T>::operator*=(F f) {
  return *this *= detail::ScalarArgument<int>(f);
}

template <typename T>
CKRGeometricPoint3D<T>& CKRGeometricPoint3D<T>::operator/=(T s) {
  if (s == 0) throw CKRLogicException(kDivisionByZero);
  m_x = detail::Over(m_x, s);
  m_y = detail::Over(m_y, s);
  m_z = detail::Over(m_z, s);
  return *this;
}

template <typename T>
CKRGeometricPoint3D<T>& CKRGeometricPoint3D<T>::operator/=(const CKRGeometricPoint3D& p) {
  if (p.m_x == 0 || p.m_y == 0 || p.m_z == 0) throw CKRLogicException(kDivisionByZero);
  m_x = detail::Over(m_x, p.m_x);
  m_y = detail::Over(m_y, p.m_y);
  m_z = detail::Over(m_z, p.m_z);
  return *this;
}

template <typename T>
T CKRGeometricPoint3D<T>::GetComponent(unsigned index) const {
  if (index > 2) throw CKRLogicException("CKRGeometricPoint3D::GetComponent -- Component index is out of range.\n");
  return index == 0 ? m_x : index == 1 ? m_y : m_z;
}

template <typename T>
void CKRGeometricPoint3D<T>::SetComponent(unsigned index, T value) {
  if (index > 2) throw CKRLogicException("CKRGeometricPoint3D::SetComponent -- Component index is out of range.\n");
  (index == 0 ? m_x : index == 1 ? m_y : m_z) = value;
}

template <typename T>
void CKRGeometricPoint3D<T>::Assign(const CKRGeometricPoint3D& p) {
  if (&p == this) return;
  m_x = p.m_x;
  m_y = p.m_y;
  m_z = p.m_z;
  this->AssignObject(p);
}

template <typename T>
void CKRGeometricPoint3D<T>::GetVertex(int index, T& x, T& y, T& z) const {
  x = index == 1 ? m_x : T{};
  y = index == 1 ? m_y : T{};
  z = index == 1 ? m_z : T{};
}

template <typename T>
void CKRGeometricPoint3D<T>::SetVertex(int index, T x, T y, T z) {
  if (index != 1) return;
  m_x = x;
  m_y = y;
  m_z = z;
}

template <typename T>
void CKRGeometricPoint3D<T>::SetVertex(int index, const CKRGeometricPoint3D& p) {
  SetVertex(index, p.m_x, p.m_y, p.m_z);
}

template <typename T>
char* CKRGeometricPoint3D<T>::WriteText() const {
  return WritePointText("Geometric Point 3D", m_x, m_y, m_z, this->Entries());
}

template <typename T>
bool CKRGeometricPoint3D<T>::ReadText(const char* text) {
  if (detail::IsEmptyText(text)) return true;
  double v[3];
  std::array<double, 16> m;
  if (text == nullptr || !ReadPointText(text, "Geometric Point 3D", v, m)) return false;
  m_x = detail::FromRead<T>(v[0]);
  m_y = detail::FromRead<T>(v[1]);
  m_z = detail::FromRead<T>(v[2]);
  this->SetEntries(m);
  return true;
}

// --- vector ----------------------------------------------------------------

template <typename T>
CKRGeometricPoint3D<T> CKRGeometricPoint3D<T>::operator*(double s) const {
  const T t = detail::ScalarArgument<T>(s);
  return {detail::Times(m_x, t), detail::Times(m_y, t), detail::Times(m_z, t)};
}

template <typename T>
CKRGeometricPoint3D<T> CKRGeometricPoint3D<T>::operator+(const CKRGeometricPoint3D& p) const {
  return {detail::Plus(m_x, p.m_x), detail::Plus(m_y, p.m_y), detail::Plus(m_z, p.m_z)};
}

template <typename T>
CKRGeometricPoint3D<T> CKRGeometricPoint3D<T>::operator-(const CKRGeometricPoint3D& p) const {
  return {detail::Minus(m_x, p.m_x), detail::Minus(m_y, p.m_y), detail::Minus(m_z, p.m_z)};
}

template <typename T>
CKRGeometricPoint3D<T>& CKRGeometricPoint3D<T>::operator/(double s) {
  if (s == 0) throw CKRLogicException("CKRGeometricPoint3D<T>::operator / -- Division by zero.\n");
  m_x = detail::FromReal<T>(m_x / s);
  m_y = detail::FromReal<T>(m_y / s);
  m_z = detail::FromReal<T>(m_z / s);
  return *this;
}

template <typename T>
double CKRGeometricPoint3D<T>::GetDistance(const CKRGeometricPoint3D& p) const {
  const double dx = static_cast<double>(detail::Minus(m_x, p.m_x)), dy = static_cast<double>(detail::Minus(m_y, p.m_y)),
               dz = static_cast<double>(detail::Minus(m_z, p.m_z));
  return std::sqrt(dy * dy + dx * dx + dz * dz);
}

template <typename T>
CKRGeometricVector3D<T> CKRGeometricVector3D<T>::GetUnitVector() const {
  const double n = std::sqrt(detail::SquareSum(m_end.m_x, m_end.m_y, m_end.m_z));
  CKRGeometricVector3D unit;
  unit.SetComponents(detail::FromReal<T>(m_end.m_x / n), detail::FromReal<T>(m_end.m_y / n),
                     detail::FromReal<T>(m_end.m_z / n));
  return unit;
}

template <typename T>
double CKRGeometricVector3D<T>::GetNorm() const {
  // Int components are squared in double: their squares may leave the int range.
  const double x = m_end.m_x, y = m_end.m_y, z = m_end.m_z;
  return std::sqrt(x * x + y * y + z * z);
}

template <typename T>
T CKRGeometricVector3D<T>::Unit(T component) const {
  const double n = GetNorm();
  return n > 0 ? detail::FromReal<T>(component / n) : T{};
}

template <typename T>
void CKRGeometricVector3D<T>::GetComponents(T& x, T& y, T& z) const {
  x = m_end.m_x;
  y = m_end.m_y;
  z = m_end.m_z;
}

template <typename T>
void CKRGeometricVector3D<T>::SetComponents(T x, T y, T z) {
  m_end.m_x = x;
  m_end.m_y = y;
  m_end.m_z = z;
}

template <typename T>
T CKRGeometricVector3D<T>::GetComponent(unsigned index) const {
  if (index > 2) throw CKRLogicException("CKRGeometricVector3D::GetComponent -- Component index is out of range.\n");
  return m_end.GetComponent(index);
}

template <typename T>
void CKRGeometricVector3D<T>::SetComponent(unsigned index, T value) {
  if (index > 2) throw CKRLogicException("CKRGeometricVector3D::SetComponent -- Component index is out of range.\n");
  m_end.SetComponent(index, value);
}

template <typename T>
void CKRGeometricVector3D<T>::SetNorm(double length) {
  const double n = GetNorm();
  if (n > 0) m_end *= length / n;  // the int instance truncates the factor
}

template <typename T>
void CKRGeometricVector3D<T>::KeepNorm(double oldNorm) {
  const double n = GetNorm();
  if (n > 0) m_end *= oldNorm / n;
}

template <typename T>
void CKRGeometricVector3D<T>::SetXKeepingNorm(T x) {
  const double n = GetNorm();
  if (!(n > 0)) return;
  m_end.m_x = x;
  KeepNorm(n);
}

template <typename T>
void CKRGeometricVector3D<T>::SetYKeepingNorm(T y) {
  const double n = GetNorm();
  if (!(n > 0)) return;
  m_end.m_y = y;
  KeepNorm(n);
}

template <typename T>
void CKRGeometricVector3D<T>::Assign(const CKRGeometricVector3D& v) {
  m_end.Assign(CKRGeometricPoint3D<T>(v.m_end));
  this->AssignObject(v);
}

template <typename T>
char* CKRGeometricVector3D<T>::WriteText() const {
  return WritePointText("Geometric Vector 3D", m_end.m_x, m_end.m_y, m_end.m_z, this->Entries());
}

template <typename T>
bool CKRGeometricVector3D<T>::ReadText(const char* text) {
  if (detail::IsEmptyText(text)) return true;
  double v[3];
  std::array<double, 16> m;
  if (text == nullptr || !ReadPointText(text, "Geometric Vector 3D", v, m)) return false;
  SetComponents(detail::FromRead<T>(v[0]), detail::FromRead<T>(v[1]), detail::FromRead<T>(v[2]));
  this->SetEntries(m);
  return true;
}

template <typename T>
void CKRGeometricVector3D<T>::WriteBinary(void* buffer) const {
  detail::CBinaryWriter out(buffer);
  out.Put(m_end.m_x);
  out.Put(m_end.m_y);
  out.Put(m_end.m_z);
  for (double entry : this->Entries()) out.Put(entry);
}

template <typename T>
bool CKRGeometricVector3D<T>::ReadBinary(const void* buffer, int size) {
  if (buffer == nullptr || size < GetBinarySize()) return false;
  detail::CBinaryReader in(buffer);
  const T x = in.Get<T>(), y = in.Get<T>(), z = in.Get<T>();
  std::array<double, 16> m;
  for (double& entry : m) entry = in.Get<double>();
  SetComponents(x, y, z);
  this->SetEntries(m);
  return true;
}

template class CKRGeometricPoint3D<int>;
template CKRGeometricPoint3D<int>& CKRGeometricPoint3D<int>::operator*=<double>(double);
template class CKRGeometricPoint3D<double>;
template class CKRGeometricVector3D<int>;
template class CKRGeometricVector3D<double>;

}  // namespace KRLibs
