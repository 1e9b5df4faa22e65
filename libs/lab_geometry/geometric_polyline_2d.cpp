#include "libs/lab_geometry/geometric_polyline_2d.h"

#include "libs/lab_geometry/detail/matrix_text.h"

namespace KRLibs {

template <typename T>
void CKRGeometricPolyline2D<T>::Assign(const CKRGeometricPolyline2D& other) {
  if (&other == this) return;
  m_vertices.clear();
  m_vertices.reserve(other.m_vertices.size());
  for (const CKRGeometricPoint2D<T>& p : other.m_vertices) m_vertices.emplace_back(p);
  this->AssignObject(other);
}

template <typename T>
void CKRGeometricPolyline2D<T>::GetVertex(int index, T& x, T& y) const {
  const CKRGeometricPoint2D<T>& p = m_vertices[Checked(index, "GetVertex")];
  x = p.GetComponent(0);
  y = p.GetComponent(1);
}

template <typename T>
void CKRGeometricPolyline2D<T>::SetVertex(int index, T x, T y) {
  m_vertices[Checked(index, "SetVertex")].Assign(CKRGeometricPoint2D<T>(x, y));
}

template <typename T>
void CKRGeometricPolyline2D<T>::SetVertex(int index, const CKRGeometricPoint2D<T>& p) {
  m_vertices[Checked(index, "SetVertex")].Assign(p);
}

template <typename T>
char* CKRGeometricPolyline2D<T>::WriteTextForm(const char* title) const {
  detail::CTextWriter text;
  text.Append("%s (%6d)\n", title, this->GetNumberOfVertices());
  const int n = this->GetVisitedVertexCount();
  for (int i = 0; i < n; ++i) {
    if (i > 0) text.Append("-");
    detail::AppendCoordinates(text, m_vertices[i].GetComponent(0), m_vertices[i].GetComponent(1));
  }
  if (n > 0) text.Append("\n");
  detail::AppendMatrix(text, this->GetTransformationMatrix());
  return text.Release();
}

template <typename T>
bool CKRGeometricPolyline2D<T>::ReadTextForm(const char* text, const char* title) {
  if (detail::IsEmptyText(text)) return true;
  if (text == nullptr) return false;
  detail::CTextScanner scanner(text);
  int count = 0;
  if (!scanner.Scan(title) || !scanner.Scan(" (%d)\n", {}, {&count, 1})) return false;
  std::vector<CKRGeometricPoint2D<T>> vertices;
  double v[2];
  while (static_cast<int>(vertices.size()) < count && scanner.TryScan(vertices.empty() ? "(%f;%f)" : "-(%f;%f)", v))
    vertices.emplace_back(detail::FromRead<T>(v[0]), detail::FromRead<T>(v[1]));
  TransformationMatrix2D m;
  if (!detail::ScanMatrix(scanner, m)) return false;
  m_vertices = std::move(vertices);
  this->SetNumberOfVertices(count);
  this->SetMatrixEntries(m);
  return true;
}

template class CKRGeometricPolyline2D<int>;
template class CKRGeometricPolyline2D<double>;
template class CKRGeometricPolygon2D<int>;
template class CKRGeometricPolygon2D<double>;

}  // namespace KRLibs
