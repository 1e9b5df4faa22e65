#pragma once
// The common part of the 2D shapes with a fixed number of vertex points (line,
// rectangle, ellipse): the points themselves and their access by index.
#include "libs/lab_geometry/geometric_point_2d.h"

namespace KRLibs {

template <typename T, int N>
class CKRFixedShape2D : public CKRGeometricObject2D<T> {
 public:
  ~CKRFixedShape2D() override = default;

  // IVertex2D over the N points; an index outside 0..N-1 throws CKRLogicException.
  void GetVertex(int index, T& x, T& y) const override;
  CKRGeometricPoint2D<T>& GetVertexObject(int index) override { return m_vertices[Checked(index, "GetVertexObject")]; }
  const CKRGeometricPoint2D<T>& GetVertexObject(int index) const override {
    return m_vertices[Checked(index, "GetVertexObject")];
  }
  void SetVertex(int index, T x, T y) override;
  // The vertex point takes p whole (coordinates, matrix and angle).
  void SetVertex(int index, const CKRGeometricPoint2D<T>& p) override;

 protected:
  CKRFixedShape2D() : CKRGeometricObject2D<T>(N) {}
  CKRFixedShape2D(const CKRFixedShape2D&) = default;
  CKRFixedShape2D& operator=(const CKRFixedShape2D&) = default;

  int GetHeldVertexCount() const override { return N; }
  CKRGeometricPoint2D<T>& Vertex(int i) { return m_vertices[i]; }
  const CKRGeometricPoint2D<T>& Vertex(int i) const { return m_vertices[i]; }

  // "<title>\n", vertices 0 and 1 as "( x; y)-( x; y)\n", the matrix lines.
  char* WriteEndPointsText(const char* title) const;
  // Reads that form into vertices 0 and 1 and the matrix.
  bool ReadEndPointsText(const char* text, const char* title);

 private:
  static int Checked(int index, const char* operation) {
    if (index < 0 || index >= N) CKRGeometricObject2D<T>::ThrowVertexIndex(operation);
    return index;
  }

  CKRGeometricPoint2D<T> m_vertices[N];
};

extern template class CKRFixedShape2D<int, 2>;
extern template class CKRFixedShape2D<double, 2>;
extern template class CKRFixedShape2D<int, 3>;
extern template class CKRFixedShape2D<double, 3>;

}  // namespace KRLibs
