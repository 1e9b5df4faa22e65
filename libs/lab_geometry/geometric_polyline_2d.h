#pragma once
// The 2D polyline, an open chain of vertices, and the polygon, the closed figure
// on the same vertex list.
//
// The vertex list and the vertex count are separate: AddVertex and
// RemoveAllVertices change only the list, SetNumberOfVertices only the count. The
// count-driven operations and the text form visit the vertices 0 to count - 1
// that the list holds.
//
// Text form: "Geometric Polyline 2D (%6d)\n" with the vertex count (the polygon:
// "Geometric Polygon 2D"), then, when the count is above 0, the vertices visited as
// "( x; y)" joined by "-" and a line feed, then the matrix lines. Reading it makes
// the count the one in the title and the list the vertices given (at most that
// many).
#include <vector>

#include "libs/lab_geometry/geometric_point_2d.h"

namespace KRLibs {

template <typename T>
class CKRGeometricPolyline2D : public CKRGeometricObject2D<T> {
 public:
  CKRGeometricPolyline2D() : CKRGeometricObject2D<T>(0) {}
  // The points' coordinates as the vertices, in order, and their number as the
  // vertex count.
  explicit CKRGeometricPolyline2D(const std::vector<CKRGeometricPoint2D<T>>& points)
      : CKRGeometricObject2D<T>(static_cast<int>(points.size())), m_vertices(points.begin(), points.end()) {}
  ~CKRGeometricPolyline2D() override = default;

  // Appends the point's coordinates (the new vertex has the identity matrix).
  void AddVertex(CKRGeometricPoint2D<T> p) { m_vertices.emplace_back(p); }
  void RemoveAllVertices() { m_vertices.clear(); }
  // Number of vertices in the list (the vertex count field may differ).
  int GetListedVertexCount() const { return static_cast<int>(m_vertices.size()); }

  // The other's vertex coordinates (identity matrices), then its vertex count,
  // matrix and angle.
  virtual void Assign(const CKRGeometricPolyline2D& other);
  virtual bool operator==(const CKRGeometricPolyline2D& other) const { return this->VertexListsEqual(other); }

  // IVertex2D over the list; an index outside it throws CKRLogicException.
  void GetVertex(int index, T& x, T& y) const override;
  CKRGeometricPoint2D<T>& GetVertexObject(int index) override { return m_vertices[Checked(index, "GetVertexObject")]; }
  const CKRGeometricPoint2D<T>& GetVertexObject(int index) const override {
    return m_vertices[Checked(index, "GetVertexObject")];
  }
  // The vertex becomes the point (x, y) with the identity matrix.
  void SetVertex(int index, T x, T y) override;
  // The vertex takes p whole (coordinates, matrix and angle).
  void SetVertex(int index, const CKRGeometricPoint2D<T>& p) override;

  // ISerialize (no binary form)
  char* WriteText() const override { return WriteTextForm("Geometric Polyline 2D"); }
  bool ReadText(const char* text) override { return ReadTextForm(text, "Geometric Polyline 2D"); }

 protected:
  int GetHeldVertexCount() const override { return GetListedVertexCount(); }
  const std::vector<CKRGeometricPoint2D<T>>& Vertices() const { return m_vertices; }
  char* WriteTextForm(const char* title) const;
  bool ReadTextForm(const char* text, const char* title);

 private:
  std::size_t Checked(int index, const char* operation) const {
    if (index < 0 || index >= GetListedVertexCount()) CKRGeometricObject2D<T>::ThrowVertexIndex(operation);
    return static_cast<std::size_t>(index);
  }

  std::vector<CKRGeometricPoint2D<T>> m_vertices;
};

template <typename T>
class CKRGeometricPolygon2D : public CKRGeometricPolyline2D<T> {
 public:
  CKRGeometricPolygon2D() = default;
  explicit CKRGeometricPolygon2D(const std::vector<CKRGeometricPoint2D<T>>& points)
      : CKRGeometricPolyline2D<T>(points) {}
  ~CKRGeometricPolygon2D() override = default;

  char* WriteText() const override { return this->WriteTextForm("Geometric Polygon 2D"); }
  bool ReadText(const char* text) override { return this->ReadTextForm(text, "Geometric Polygon 2D"); }
};

extern template class CKRGeometricPolyline2D<int>;
extern template class CKRGeometricPolyline2D<double>;
extern template class CKRGeometricPolygon2D<int>;
extern template class CKRGeometricPolygon2D<double>;

}  // namespace KRLibs
