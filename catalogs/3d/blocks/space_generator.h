#pragma once
// SpaceGenerator ("SpaceGenerator"): an empty space carrying the scene-wide
// settings: axis scale and flips, background colour, a background texture
// from a picture file or from the optional input image, and whether the
// lights act on the background. Written afresh when the patch starts, after
// each change, and on each new input image.
//
// Input (while EnableImage is true): InputBgImage ("base", "image"), not
//   required; any colour model but I420, YV12 and HSV (converted to RGB, or
//   RGBA with alpha, unless RGB, BGR, RGBA or BGRA of 8-bit samples)
// Output: OutputSpace ("3D", "3D_space")
// Parameters: EnableImage (false; design time), AxisScale ((1, 1, 1)),
//   AxisFlipX, AxisFlipY, AxisFlipZ (false), BgColor ((1, 1, 1)), BgBitmap
//   (a picture file, ""), BgFlip (combo none, vertical, horizontal, both),
//   BgLight (true)
#include <cstdint>
#include <string>

#include "catalogs/3d/blocks/image_texture.h"
#include "catalogs/3d/datatypes/interfaces_3d.h"

namespace Qev {

class CSpaceGenerator final : public C3DImageTextureGenerator {
public:
    explicit CSpaceGenerator(const OBJECT_CREATIONCTX* context) : C3DImageTextureGenerator(context) {}

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareImageInput(bool enabled);

    ISpace3D* m_output = nullptr;
    // The input's last picture: each activation's new space gets it until
    // the next one comes.
    STextureInfo m_picture;
    bool m_refresh = false;
    bool m_inputTexture = false;
    bool m_compatibility = false;
};

}  // namespace Qev
