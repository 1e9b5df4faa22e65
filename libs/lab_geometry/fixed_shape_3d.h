#pragma once
// The common part of the 3D shapes with a fixed number of vertex points (line,
// rectangle, ellipse): the points themselves, their access by index, and their
// text form "<title>\n", the points as "( x; y; z)" each after its label, a line
// feed and the four matrix lines.
#include "libs/lab_geometry/geometric_point_3d.h"

namespace KRLibs {

template <typename T, int N>
class CKRFixedShape3D : public CKRGeometricObject3D<T> {
 public:
  ~CKRFixedShape3D() override = default;

  // IVertex3D over the N points; an index outside 0..N-1 throws CKRLogicException.
  void GetVertex(int index, T& x, T& y, T& z) const override;
  CKRGeometricPoint3D<T>& GetVertexObject(int index) override { return m_vertices[Checked(index, "GetVertexObject")]; }
  const CKRGeometricPoint3D<T>& GetVertexObject(int index) const override {
    return m_vertices[Checked(index, "GetVertexObject")];
  }
  void SetVertex(int index, T x, T y, T z) override;
  // The vertex point takes p's coordinates and matrix.
  void SetVertex(int index, const CKRGeometricPoint3D<T>& p) override;

 protected:
  // `labels` stand before the points in the text form ("", "-" for two end points).
  explicit CKRFixedShape3D(const char* const (&labels)[N]) : CKRGeometricObject3D<T>(N), m_labels(labels) {}
  CKRFixedShape3D(const CKRFixedShape3D&) = default;
  CKRFixedShape3D& operator=(const CKRFixedShape3D&) = default;

  int GetHeldVertexCount() const override { return N; }
  CKRGeometricPoint3D<T>& Vertex(int i) { return m_vertices[i]; }
  const CKRGeometricPoint3D<T>& Vertex(int i) const { return m_vertices[i]; }

  char* WritePointsText(const char* title) const;
  // Reads the points and the matrix; nothing else changes.
  bool ReadPointsText(const char* text, const char* title);

 private:
  static int Checked(int index, const char* operation) {
    if (index < 0 || index >= N) CKRGeometricObject3D<T>::ThrowVertexIndex(operation);
    return index;
  }

  CKRGeometricPoint3D<T> m_vertices[N];
  const char* const* m_labels;
};

extern template class CKRFixedShape3D<int, 2>;
extern template class CKRFixedShape3D<double, 2>;
extern template class CKRFixedShape3D<int, 3>;
extern template class CKRFixedShape3D<double, 3>;

}  // namespace KRLibs
