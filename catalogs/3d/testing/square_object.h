#pragma once
// A square object of one colour for the block tests: two faces from (x0, y0)
// to (x1, y1) in the plane z = 0, facing +Z, fully opaque, made through the
// kernel and added to the space.
#include "catalogs/3d/datatypes/interfaces_3d.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::testing {

inline void AddSquare(ISpace3D& space, float x0, float y0, float x1, float y1, PackedColor color)
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("3D", "3D_object"));
    auto& counts = dynamic_cast<IObj3DInitInfo&>(*info.get());
    counts.SetVertexCount(4);
    counts.SetFaceCount(2);
    counts.SetNormalCount(1);
    Held<IObj3D> object(dynamic_cast<IObj3D*>(Services().CreateDatatype("3D", "3D_object")));
    object->Init(info.get());
    SObjVector* v = object->GetVertices();
    v[0] = {x0, y0, 0}, v[1] = {x1, y0, 0}, v[2] = {x1, y1, 0}, v[3] = {x0, y1, 0};
    object->GetNormals()[0] = {0, 0, 1};
    object->GetFaces()[0] = SObjFace{{0, 1, 2}, {kNoIndex, kNoIndex, kNoIndex}, {0, 0, 0}, color};
    object->GetFaces()[1] = SObjFace{{0, 2, 3}, {kNoIndex, kNoIndex, kNoIndex}, {0, 0, 0}, color};
    object->SetAlpha(1);
    space.AddObject(object.get());
}

}  // namespace Qev::testing
