#include "libs/lab_geometry/fixed_shape_2d.h"

#include "libs/lab_geometry/detail/matrix_text.h"

namespace KRLibs {

template <typename T, int N>
void CKRFixedShape2D<T, N>::GetVertex(int index, T& x, T& y) const {
  const CKRGeometricPoint2D<T>& p = m_vertices[Checked(index, "GetVertex")];
  x = p.GetComponent(0);
  y = p.GetComponent(1);
}

template <typename T, int N>
void CKRFixedShape2D<T, N>::SetVertex(int index, T x, T y) {
  CKRGeometricPoint2D<T>& p = m_vertices[Checked(index, "SetVertex")];
  p.SetComponent(0, x);
  p.SetComponent(1, y);
}

template <typename T, int N>
void CKRFixedShape2D<T, N>::SetVertex(int index, const CKRGeometricPoint2D<T>& p) {
  m_vertices[Checked(index, "SetVertex")].Assign(p);
}

template <typename T, int N>
char* CKRFixedShape2D<T, N>::WriteEndPointsText(const char* title) const {
  detail::CTextWriter text;
  text.Append("%s\n", title);
  for (int i = 0; i < 2; ++i) {
    if (i > 0) text.Append("-");
    detail::AppendCoordinates(text, m_vertices[i].GetComponent(0), m_vertices[i].GetComponent(1));
  }
  text.Append("\n");
  detail::AppendMatrix(text, this->GetTransformationMatrix());
  return text.Release();
}

template <typename T, int N>
bool CKRFixedShape2D<T, N>::ReadEndPointsText(const char* text, const char* title) {
  if (detail::IsEmptyText(text)) return true;
  if (text == nullptr) return false;
  detail::CTextScanner scanner(text);
  double v[4];
  TransformationMatrix2D m;
  if (!scanner.Scan(title) || !scanner.Scan("\n(%f;%f)-(%f;%f)\n", v) || !detail::ScanMatrix(scanner, m)) return false;
  for (int i = 0; i < 2; ++i) {
    m_vertices[i].SetComponent(0, detail::FromRead<T>(v[2 * i]));
    m_vertices[i].SetComponent(1, detail::FromRead<T>(v[2 * i + 1]));
  }
  this->SetMatrixEntries(m);
  return true;
}

template class CKRFixedShape2D<int, 2>;
template class CKRFixedShape2D<double, 2>;
template class CKRFixedShape2D<int, 3>;
template class CKRFixedShape2D<double, 3>;

}  // namespace KRLibs
