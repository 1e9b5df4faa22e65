#pragma once
// TitleMachine ("title_machine"): draws a text over the image of its input and
// hands the same image on (in place). 8-bit BGR and RGB images are drawn on in
// their own memory; other images through a BGR working image converted from
// the input and back.
//
// Input:      input_video_stream "Input Image" (base image; activates the block)
// Output:     output_video_stream "Output Image" (in place of the input)
// Parameters: title "Title" (string, "Qevra"), alpha "Alpha level" (double,
//             1.0, 0 to 1), orientation "Text orientation" (degrees, 0.0),
//             rgbcolor "Text color", font "Text font", position "Text
//             position" (the centre of the box), size "Text bounding recangle
//             size" (a side below 1: the image's size), horizontal_flip,
//             vertical_flip (bool, false), horizontal_alignment,
//             vertical_alignment (0 Near, 1 Center, 2 Far; 1)
#include <cstdint>
#include <string>

#include "common/drawing/image_canvas.h"
#include "qev/IImage.h"
#include "qev/IPoint2D.h"
#include "qev/ISize2D.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CTitleMachine final : public CCatalogBlock {
public:
    static constexpr const char* kDefaultTitle = "Qevra";
    static constexpr double kDefaultAlpha = 1.0;
    static constexpr std::int32_t kDefaultAlignment = 1;
    // The font drawn when the font value names no face.
    static constexpr const char* kFallbackFace = "Arial";
    static constexpr double kFallbackPoints = 24.0;
    // Weights above this one are drawn bold.
    static constexpr double kBoldWeight = 500.0;

    explicit CTitleMachine(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void BindParameters();
    void RegisterAlignment(const char* id, const char* name, const char* description);
    bool Draw(IImage* target);
    // The family text in `face` is drawn with: the face when installed, else
    // "Arial" with a warning (once per change of the face asked for).
    void ChooseFamily(const std::string& face);

    IImage* m_input = nullptr;
    IString* m_title = nullptr;
    IDouble* m_alpha = nullptr;
    IDouble* m_orientation = nullptr;
    IRGBColor* m_color = nullptr;
    IFont* m_font = nullptr;
    IPoint2DInt* m_position = nullptr;
    ISize2DInt* m_size = nullptr;
    IBool* m_horizontalFlip = nullptr;
    IBool* m_verticalFlip = nullptr;
    IInt* m_horizontalAlignment = nullptr;
    IInt* m_verticalAlignment = nullptr;

    counted<IImage> m_working;
    bool m_convert = false;
    bool m_rgbOrder = false;
    std::string m_cachedFace;
    std::string m_family;
    bool m_familyFound = false;
    tqc::draw::CTQImageCanvas m_canvas;
};

}  // namespace Qev
