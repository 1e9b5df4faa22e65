#include "libs/lab_geometry/geometric_rectangle_2d.h"

#include "libs/lab_geometry/detail/binary_form.h"
#include "libs/lab_geometry/detail/text_form.h"
#include "libs/lab_geometry/detail/vertex_arithmetic.h"

namespace KRLibs {

template <typename T>
void CKRGeometricRectangle2D<T>::SetRectangle(T x, T y, T width, T height) {
  this->SetVertex(0, x, y);
  this->SetVertex(1, detail::Plus(x, width), detail::Plus(y, height));
  m_width = width;
  m_height = height;
}

template <typename T>
void CKRGeometricRectangle2D<T>::GetRectangle(T& x, T& y, T& width, T& height) const {
  T x2, y2;
  GetCorners(x, y, x2, y2);
  width = m_width;
  height = m_height;
}

template <typename T>
void CKRGeometricRectangle2D<T>::SetCorners(T x1, T y1, T x2, T y2) {
  this->SetVertex(0, x1, y1);
  this->SetVertex(1, x2, y2);
  m_width = detail::Absolute(detail::Minus(x2, x1));
  m_height = detail::Absolute(detail::Minus(y2, y1));
}

template <typename T>
void CKRGeometricRectangle2D<T>::GetCorners(T& x1, T& y1, T& x2, T& y2) const {
  this->GetVertex(0, x1, y1);
  this->GetVertex(1, x2, y2);
}

template <typename T>
void CKRGeometricRectangle2D<T>::IntersectWith(const CKRGeometricRectangle2D& r) {
  detail::CombineCorners<2>(this->Vertex(0), this->Vertex(1), r.Vertex(0), r.Vertex(1), false);
}

template <typename T>
void CKRGeometricRectangle2D<T>::UniteWith(const CKRGeometricRectangle2D& r) {
  detail::CombineCorners<2>(this->Vertex(0), this->Vertex(1), r.Vertex(0), r.Vertex(1), true);
}

template <typename T>
void CKRGeometricRectangle2D<T>::Assign(const CKRGeometricRectangle2D& r) {
  this->Vertex(0).Assign(r.Vertex(0));
  this->Vertex(1).Assign(r.Vertex(1));
  m_width = r.m_width;
  m_height = r.m_height;
  this->AssignObject(r);
}

template <typename T>
bool CKRGeometricRectangle2D<T>::operator==(const CKRGeometricRectangle2D& r) const {
  if (this->Vertex(0) != r.Vertex(0) || this->Vertex(1) != r.Vertex(1)) return false;
  if (m_width != r.m_width || m_height != r.m_height) return false;
  return this->VertexListsEqual(r);
}

template <typename T>
void CKRGeometricRectangle2D<T>::WriteBinary(void* buffer) const {
  T x1, y1, x2, y2;
  GetCorners(x1, y1, x2, y2);
  detail::CBinaryWriter out(buffer);
  for (T v : {x1, y1, x2, y2, m_width, m_height}) out.Put(v);
  out.Zeros(static_cast<std::size_t>(GetBinarySize() - 6 * detail::kCoordinateBytes<T>));
}

template <typename T>
bool CKRGeometricRectangle2D<T>::ReadBinary(const void* buffer, int size) {
  if (buffer == nullptr || size != GetBinarySize()) return false;
  detail::CBinaryReader in(buffer);
  const T x1 = in.Get<T>(), y1 = in.Get<T>(), x2 = in.Get<T>(), y2 = in.Get<T>();
  SetCorners(x1, y1, x2, y2);
  return true;
}

template <typename T>
bool CKRGeometricRectangle2D<T>::ReadCornersText(const char* text, const char* title) {
  if (detail::IsEmptyText(text)) return true;
  if (!this->ReadEndPointsText(text, title)) return false;
  T x1, y1, x2, y2;
  GetCorners(x1, y1, x2, y2);
  SetCorners(x1, y1, x2, y2);
  return true;
}

template class CKRGeometricRectangle2D<int>;
template class CKRGeometricRectangle2D<double>;

}  // namespace KRLibs
