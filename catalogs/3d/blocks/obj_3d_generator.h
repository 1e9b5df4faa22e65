#pragma once
// Obj3DGenerator ("Obj3DGenerator"): a flat rectangle in the plane z = 0 of
// the object, a grid of ObjSlices x ObjSlices cells of two triangles each,
// placed, rotated, coloured and semi-transparent, textured from a picture
// file, an alpha-mask file or the live input image. The mesh is rebuilt
// after a change of its geometry; the input's pixels are copied when it
// brings a new picture and no file is named. Written when the patch starts,
// on each new input image and after each change.
//
// Input: InputImage ("base", "image"), not required; any colour model but
//   I420, YV12 and HSV (converted to RGB, or RGBA with alpha, unless RGB,
//   BGR, RGBA or BGRA of 8-bit samples)
// Output: OutputObject ("3D", "3D_object")
// Parameters: ObjPos ((0, 0, 0)), ObjRot (degrees about X, Y, Z; (0, 0, 0)),
//   ObjSize ((1, 0.75), both sides above 0), ObjPosType (the point ObjPos
//   places: Baricenter, left-bottom, right-bottom, right-top, left-top vertex;
//   0), ObjColor ((123, 123, 192) / 255), ObjAlpha (0 to 1; 1), ObjTexture,
//   ObjTextureMask (picture files, ""), ObjTextureFlip (none, vertical,
//   horizontal, both; 0), ObjSlices (1 to 100, design time; 25)
#include <cstdint>
#include <string>

#include "catalogs/3d/blocks/image_texture.h"
#include "catalogs/3d/datatypes/interfaces_3d.h"

namespace Qev {

class CObj3DGenerator final : public C3DImageTextureGenerator {
public:
    static constexpr const char* kTextureNotFound = "Texture File: %s not found.\r\n";
    static constexpr const char* kMaskNotFound = "Texture Mask: file %s not found.\r\n";

    explicit CObj3DGenerator(const OBJECT_CREATIONCTX* context);

    // The lower-left corner of a rectangle of the size whose reference
    // vertex (0 to 4) is at the origin.
    static void LowerLeftCorner(std::int32_t reference, double width, double height, double* x0, double* y0);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // Whether the texture file may be read; the warning posted when not.
    bool CheckTextureFile(const char* id, const char* name);
    // Both file names empty: the input image is the texture.
    bool NoFileNamed() const;
    void BuildMesh();

    IObj3D* m_output = nullptr;
    bool m_geometry = true;
    bool m_refresh = false;
    bool m_inputTexture = false;
};

}  // namespace Qev
