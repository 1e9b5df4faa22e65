#include "libs/lab_geometry/geometric_ellipse_2d.h"

#include <cmath>

#include "libs/lab_geometry/detail/arithmetic.h"
#include "libs/lab_geometry/detail/matrix_text.h"

namespace KRLibs {

template <typename T>
void CKRGeometricEllipse2D<T>::SetRX(T a) {
  m_rx = a;
  T x, y;
  GetCentre(x, y);
  this->SetVertex(1, detail::Plus(x, a), y);
}

template <typename T>
void CKRGeometricEllipse2D<T>::SetRY(T a) {
  m_ry = a;
  T x, y;
  GetCentre(x, y);
  this->SetVertex(2, x, detail::Plus(y, a));
}

template <typename T>
double CKRGeometricEllipse2D<T>::GetArea() const {
  return ((static_cast<double>(m_rx) * 0.5) * 3.1415) * (static_cast<double>(m_ry) * 0.5);
}

template <typename T>
double CKRGeometricEllipse2D<T>::GetEccentricity() const {
  const double rx = m_rx, ry = m_ry;
  const double a = (rx > ry ? rx : ry) * 0.5, b = (rx > ry ? ry : rx) * 0.5;
  return a == 0 ? 0.0 : std::sqrt(a * a - b * b) / a;
}

template <typename T>
void CKRGeometricEllipse2D<T>::Assign(const CKRGeometricEllipse2D& e) {
  this->Vertex(0).Assign(e.Vertex(0));
  m_rx = e.m_rx;
  m_ry = e.m_ry;
  this->AssignObject(e);
}

template <typename T>
bool CKRGeometricEllipse2D<T>::operator==(const CKRGeometricEllipse2D& e) const {
  return this->Vertex(0) == e.Vertex(0) && m_rx == e.m_rx && m_ry == e.m_ry && this->VertexListsEqual(e);
}

template <typename T>
char* CKRGeometricEllipse2D<T>::WriteTextForm(const char* title) const {
  T x, y;
  GetCentre(x, y);
  detail::CTextWriter text;
  text.Append("%s\nC", title);
  detail::AppendCoordinates(text, x, y);
  text.Append("-RX(%s)-RY(%s)\n", detail::NumberText(m_rx).c_str(), detail::NumberText(m_ry).c_str());
  detail::AppendMatrix(text, this->GetTransformationMatrix());
  return text.Release();
}

template <typename T>
bool CKRGeometricEllipse2D<T>::ReadTextForm(const char* text, const char* title) {
  if (detail::IsEmptyText(text)) return true;
  if (text == nullptr) return false;
  detail::CTextScanner scanner(text);
  double v[4];
  TransformationMatrix2D m;
  if (!scanner.Scan(title) || !scanner.Scan("\nC(%f;%f)-RX(%f)-RY(%f)\n", v) || !detail::ScanMatrix(scanner, m))
    return false;
  SetCentre(detail::FromRead<T>(v[0]), detail::FromRead<T>(v[1]));
  m_rx = detail::FromRead<T>(v[2]);
  m_ry = detail::FromRead<T>(v[3]);
  this->SetMatrixEntries(m);
  return true;
}

template class CKRGeometricEllipse2D<int>;
template class CKRGeometricEllipse2D<double>;

}  // namespace KRLibs
