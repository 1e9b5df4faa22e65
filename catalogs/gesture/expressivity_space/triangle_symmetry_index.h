#pragma once
// SymmetryTriangle3D ("trianglesymmetryindex"): how symmetric a triangle is
// about the vertical line through its upper vertex, from 0 (its own mirror
// image) up to 1 (no symmetry).
//
// Inputs: trianglesymmetryindexinput1 (upper vertex U),
//         trianglesymmetryindexinput2 (left vertex L),
//         trianglesymmetryindexinput3 (right vertex R), all base
//         point_2d_double; each activates
// Output: trianglesymmetryoutput (double)
//
// The vertical line through U and the horizontal line at the base vertices'
// mean height ym split the triangle into two half triangles (U, P, L) and
// (U, P, R), P = (ux, ym); L's half is mirrored onto R's side. When one half
// contains the other, the index is their area difference over the larger
// area; when they cross, their symmetric difference over the sum of both
// areas. Base vertices not strictly on either side of U give 1.
//
// The containment tests compare the areas exactly first; when both fail they
// are tried again with a relative tolerance of 1e-12 (rounding can make both
// exact tests fail, always so when the base vertices have the same height,
// where one half always contains the other). U at the height ym leaves both
// halves without area: the index is 1, with one Debug message per run. A
// vertex coordinate that is not a finite number gives an index that is not a
// number.
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

struct TrianglePoint {
    double x;
    double y;
};

// The index of the triangle, and whether its halves have no area.
struct TriangleSymmetry {
    double index;
    bool flat;
};
TriangleSymmetry TriangleSymmetryIndex(TrianglePoint upper, TrianglePoint left, TrianglePoint right);

class CTriangleSymmetryIndex final : public CCatalogBlock {
public:
    explicit CTriangleSymmetryIndex(const OBJECT_CREATIONCTX* context);

    static constexpr double kContainmentTolerance = 1e-12;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IPoint2DDouble* m_upper = nullptr;
    IPoint2DDouble* m_left = nullptr;
    IPoint2DDouble* m_right = nullptr;
    IDouble* m_index = nullptr;
    bool m_flatTold = false;
};

}  // namespace Qev
