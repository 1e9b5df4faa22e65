#include "libs/lab_geometry/geometric_line_3d.h"

namespace KRLibs {

template <typename T>
void CKRGeometricLine3D<T>::GetLine(T& x1, T& y1, T& z1, T& x2, T& y2, T& z2) const {
  this->GetVertex(0, x1, y1, z1);
  this->GetVertex(1, x2, y2, z2);
}

template <typename T>
void CKRGeometricLine3D<T>::SetLine(T x1, T y1, T z1, T x2, T y2, T z2) {
  this->SetVertex(0, x1, y1, z1);
  this->SetVertex(1, x2, y2, z2);
}

template <typename T>
void CKRGeometricLine3D<T>::Assign(const CKRGeometricLine3D& l) {
  this->Vertex(0).Assign(l.Vertex(0));
  this->Vertex(1).Assign(l.Vertex(1));
  this->AssignObject(l);
}

template class CKRGeometricLine3D<int>;
template class CKRGeometricLine3D<double>;

}  // namespace KRLibs
