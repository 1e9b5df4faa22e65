#include "libs/lab_geometry/geometric_line_2d.h"

namespace KRLibs {

template <typename T>
void CKRGeometricLine2D<T>::GetLine(T& x1, T& y1, T& x2, T& y2) const {
  x1 = this->Vertex(0).GetComponent(0);
  y1 = this->Vertex(0).GetComponent(1);
  x2 = this->Vertex(1).GetComponent(0);
  y2 = this->Vertex(1).GetComponent(1);
}

template <typename T>
void CKRGeometricLine2D<T>::SetLine(T x1, T y1, T x2, T y2) {
  this->SetVertex(0, x1, y1);
  this->SetVertex(1, x2, y2);
}

template <typename T>
void CKRGeometricLine2D<T>::Assign(const CKRGeometricLine2D& l) {
  this->Vertex(0).Assign(l.Vertex(0));
  this->Vertex(1).Assign(l.Vertex(1));
  this->AssignObject(l);
}

template class CKRGeometricLine2D<int>;
template class CKRGeometricLine2D<double>;

}  // namespace KRLibs
