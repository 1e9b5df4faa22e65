#include "libs/lab_geometry/geometric_ellipse_3d.h"

namespace KRLibs {

template <typename T>
void CKRGeometricEllipse3D<T>::Assign(const CKRGeometricEllipse3D& e) {
  this->Vertex(0).Assign(e.Vertex(0));
  m_rx = e.m_rx;
  m_ry = e.m_ry;
  this->AssignObject(e);
}

template <typename T>
bool CKRGeometricEllipse3D<T>::operator==(const CKRGeometricEllipse3D& e) const {
  return this->Vertex(0) == e.Vertex(0) && m_rx == e.m_rx && m_ry == e.m_ry && this->VertexListsEqual(e);
}

template class CKRGeometricEllipse3D<int>;
template class CKRGeometricEllipse3D<double>;

}  // namespace KRLibs
