#include "libs/lab_geometry/geometric_rectangle_3d.h"

#include "libs/lab_geometry/detail/vertex_arithmetic.h"

namespace KRLibs {

template <typename T>
void CKRGeometricRectangle3D<T>::Assign(const CKRGeometricRectangle3D& r) {
  this->Vertex(0).Assign(r.Vertex(0));
  this->Vertex(1).Assign(r.Vertex(1));
  m_width = r.m_width;
  m_height = r.m_height;
  this->AssignObject(r);
}

template <typename T>
bool CKRGeometricRectangle3D<T>::operator==(const CKRGeometricRectangle3D& r) const {
  if (this->Vertex(0) != r.Vertex(0) || this->Vertex(1) != r.Vertex(1)) return false;
  if (m_width != r.m_width || m_height != r.m_height) return false;
  return this->VertexListsEqual(r);
}

template <typename T>
void CKRGeometricRectangle3D<T>::GetRectangle(T& x, T& y, T& z, T& width, T& height) const {
  this->GetVertex(0, x, y, z);
  width = m_width;
  height = m_height;
}

template <typename T>
void CKRGeometricRectangle3D<T>::SetRectangle(T x, T y, T z, T width, T height) {
  this->SetVertex(0, x, y, z);
  this->SetVertex(1, detail::Plus(x, width), detail::Plus(y, height), z);
  m_width = width;
  m_height = height;
}

template <typename T>
void CKRGeometricRectangle3D<T>::IntersectWith(const CKRGeometricRectangle3D& r) {
  detail::CombineCorners<3>(this->Vertex(0), this->Vertex(1), r.Vertex(0), r.Vertex(1), false);
}

template <typename T>
void CKRGeometricRectangle3D<T>::UniteWith(const CKRGeometricRectangle3D& r) {
  detail::CombineCorners<3>(this->Vertex(0), this->Vertex(1), r.Vertex(0), r.Vertex(1), true);
}

template <typename T>
void CKRGeometricRectangle3D<T>::SetCorners(T x1, T y1, T x2, T y2) {
  this->SetVertex(0, x1, y1, T{});
  this->SetVertex(1, x2, y2, T{});
  m_width = detail::Absolute(detail::Minus(x2, x1));
  m_height = detail::Absolute(detail::Minus(y2, y1));
}

template <typename T>
void CKRGeometricRectangle3D<T>::GetCorners(T& x1, T& y1, T& x2, T& y2) const {
  x1 = this->Vertex(0).GetComponent(0);
  y1 = this->Vertex(0).GetComponent(1);
  x2 = this->Vertex(1).GetComponent(0);
  y2 = this->Vertex(1).GetComponent(1);
}

template class CKRGeometricRectangle3D<int>;
template class CKRGeometricRectangle3D<double>;

}  // namespace KRLibs
