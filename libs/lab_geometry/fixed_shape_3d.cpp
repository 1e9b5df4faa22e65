#include "libs/lab_geometry/fixed_shape_3d.h"

#include <string>

#include "libs/lab_geometry/detail/matrix_text.h"

namespace KRLibs {

template <typename T, int N>
void CKRFixedShape3D<T, N>::GetVertex(int index, T& x, T& y, T& z) const {
  const CKRGeometricPoint3D<T>& p = m_vertices[Checked(index, "GetVertex")];
  x = p.GetComponent(0);
  y = p.GetComponent(1);
  z = p.GetComponent(2);
}

template <typename T, int N>
void CKRFixedShape3D<T, N>::SetVertex(int index, T x, T y, T z) {
  CKRGeometricPoint3D<T>& p = m_vertices[Checked(index, "SetVertex")];
  p.SetComponent(0, x);
  p.SetComponent(1, y);
  p.SetComponent(2, z);
}

template <typename T, int N>
void CKRFixedShape3D<T, N>::SetVertex(int index, const CKRGeometricPoint3D<T>& p) {
  m_vertices[Checked(index, "SetVertex")].Assign(p);
}

template <typename T, int N>
char* CKRFixedShape3D<T, N>::WritePointsText(const char* title) const {
  detail::CTextWriter text;
  text.Append("%s\n", title);
  for (int i = 0; i < N; ++i) {
    const CKRGeometricPoint3D<T>& p = m_vertices[i];
    text.Append("%s", m_labels[i]);
    detail::AppendCoordinates(text, p.GetComponent(0), p.GetComponent(1), p.GetComponent(2));
  }
  text.Append("\n");
  detail::AppendMatrix(text, this->Entries());
  return text.Release();
}

template <typename T, int N>
bool CKRFixedShape3D<T, N>::ReadPointsText(const char* text, const char* title) {
  if (detail::IsEmptyText(text)) return true;
  if (text == nullptr) return false;
  std::string points = "\n";
  for (int i = 0; i < N; ++i) points.append(m_labels[i]).append("(%f;%f;%f)");
  points += "\n";
  detail::CTextScanner scanner(text);
  double v[3 * N];
  std::array<double, 16> m;
  if (!scanner.Scan(title) || !scanner.Scan(points.c_str(), v) || !detail::ScanMatrix(scanner, m)) return false;
  for (int i = 0; i < N; ++i)
    for (unsigned c = 0; c < 3; ++c) m_vertices[i].SetComponent(c, detail::FromRead<T>(v[3 * i + c]));
  this->SetEntries(m);
  return true;
}

template class CKRFixedShape3D<int, 2>;
template class CKRFixedShape3D<double, 2>;
template class CKRFixedShape3D<int, 3>;
template class CKRFixedShape3D<double, 3>;

}  // namespace KRLibs
