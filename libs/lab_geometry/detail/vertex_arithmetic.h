#pragma once
// The vertex-wise operations that the 2D and 3D objects share (library-internal).
// `Object` is a geometric object whose vertex points have N coordinates.
#include <algorithm>

#include "libs/lab_geometry/detail/arithmetic.h"
#include "libs/lab_geometry/kr_exceptions.h"

namespace KRLibs::detail {

// The scalar operation on every coordinate of every vertex visited. A division by
// zero (for the int instance also an inverse division of a zero coordinate)
// throws before any vertex changes.
template <int N, typename Object, typename T>
void ApplyScalarToVertices(Object& o, ScalarOp op, T s, const char* divisionMessage) {
  const int n = o.GetVisitedVertexCount();
  bool zero = op == ScalarOp::Divide && s == 0 && n > 0;
  if constexpr (kIsInt<T>) {
    for (int i = 0; op == ScalarOp::InverseDivide && i < n; ++i)
      for (unsigned c = 0; c < N; ++c) zero = zero || o.GetVertexObject(i).GetComponent(c) == 0;
  }
  if (zero) throw CKRLogicException("%s", divisionMessage);
  for (int i = 0; i < n; ++i) {
    auto& p = o.GetVertexObject(i);
    for (unsigned c = 0; c < N; ++c) p.SetComponent(c, ApplyScalar(op, p.GetComponent(c), s));
  }
}

// Vertex i with the other's vertex i, for the vertices both visit. A zero
// coordinate of the other's vertex i throws with the vertices before i changed.
template <int N, typename Object>
void ApplyPairToVertices(Object& o, const Object& other, PairOp op, const char* divisionMessage) {
  const int n = std::min(o.GetVisitedVertexCount(), other.GetVisitedVertexCount());
  for (int i = 0; i < n; ++i) {
    const auto& q = other.GetVertexObject(i);
    for (unsigned c = 0; c < N && op == PairOp::Divide; ++c)
      if (q.GetComponent(c) == 0) throw CKRLogicException("%s", divisionMessage);
    auto& p = o.GetVertexObject(i);
    for (unsigned c = 0; c < N; ++c) p.SetComponent(c, ApplyPair(op, p.GetComponent(c), q.GetComponent(c)));
  }
}

// True when no coordinate of a vertex both visit is below the other's (with
// `atLeast`) or above it (without).
template <int N, typename Object>
bool EveryVertexBounds(const Object& o, const Object& other, bool atLeast) {
  const int n = std::min(o.GetVisitedVertexCount(), other.GetVisitedVertexCount());
  for (int i = 0; i < n; ++i) {
    const auto &p = o.GetVertexObject(i), &q = other.GetVertexObject(i);
    for (unsigned c = 0; c < N; ++c)
      if (atLeast ? p.GetComponent(c) < q.GetComponent(c) : p.GetComponent(c) > q.GetComponent(c)) return false;
  }
  return true;
}

// Equal vertex counts and the vertices visited equal pairwise.
template <typename Object>
bool VertexListsEqual(const Object& a, const Object& b) {
  const int n = a.GetVisitedVertexCount();
  if (a.GetNumberOfVertices() != b.GetNumberOfVertices() || n != b.GetVisitedVertexCount()) return false;
  for (int i = 0; i < n; ++i)
    if (a.GetVertexObject(i) != b.GetVertexObject(i)) return false;
  return true;
}

// Rectangle corners combined coordinate by coordinate: the intersection takes the
// larger first and the smaller opposite coordinates, the union the other way round.
template <int N, typename Point>
void CombineCorners(Point& first, Point& opposite, const Point& otherFirst, const Point& otherOpposite, bool unite) {
  for (unsigned c = 0; c < N; ++c) {
    const auto a = first.GetComponent(c), b = otherFirst.GetComponent(c);
    const auto x = opposite.GetComponent(c), y = otherOpposite.GetComponent(c);
    first.SetComponent(c, unite ? std::min(a, b) : std::max(a, b));
    opposite.SetComponent(c, unite ? std::max(x, y) : std::min(x, y));
  }
}

}  // namespace KRLibs::detail
