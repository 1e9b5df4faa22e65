#pragma once
// DrawBlob ("DrawBlob"): a blob painted as a filled region on an 8-bit image,
// the background chosen by Background:
//   0 Default:   a black BW image of the blob's origin size, the blob white;
//   1 Custom:    an image of Size in ColorModel (BW, RGB, BGR, RGBA, BGRA)
//                filled with Red, Green, Blue, the blob in RedFill,
//                GreenFill, BlueFill mixed by Alpha (colours 0..255);
//   2 FromInput: the frames of input_video_stream (8-bit BW, RGB, BGR, RGBA
//                or BGRA), drawn on in place, the blob white mixed by Alpha.
// The blob is scaled from its origin size to the image's (the blob's own
// drawing). Default and Custom stamp the output with the clock's time;
// FromInput leaves the input's times. Only a new blob activates the block.
//
// Input:      Input_blob (blob2d, read-write: its drawing properties are set);
//             input_video_stream (image; FromInput only)
// Output:     Output_Image (image; in place on input_video_stream in FromInput)
// Parameters: Background (0 Default, 1 Custom, 2 FromInput; design time);
//             Custom: Size (352 x 288; design time), Red, Green, Blue (0),
//             RedFill, GreenFill, BlueFill (255), ColorModel (0 BW; design
//             time); Custom and FromInput: Alpha (1.0)
//
// A stored signature without Background (the block's earlier form) becomes
// FromInput, its combo in the earlier wording ("Default", "Const",
// "FromInput"), its Alpha kept.
#include <cstdint>
#include <string>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IBlob2D.h"
#include "qev/IGeometric2D.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"

namespace Qev {

class CDrawBlob final : public CImagingBlock {
public:
    enum Background : std::int32_t { kDefault = 0, kCustom = 1, kFromInput = 2 };
    static constexpr std::int32_t kDefaultWidth = 352;
    static constexpr std::int32_t kDefaultHeight = 288;
    static constexpr std::int32_t kDefaultBackgroundLevel = 0;
    static constexpr std::int32_t kDefaultFillLevel = 255;
    static constexpr double kDefaultAlpha = 1.0;

    // The colour model of an item of ColorModel, COLOR_MODEL_NONE for others.
    static std::int32_t ColorModelOfItem(std::int32_t item);

    explicit CDrawBlob(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareBackground(const char* description, const char* customItem);
    void DeclareOutput(bool inPlace);
    void DeclareAlpha();
    void DeclareCustomParameters();
    void RemoveModeParameters(bool keepAlpha);
    void TakeCustomParameters();
    bool InitFromInput();
    bool InitCustom();
    void InitDefault();
    void Paint(IImage& image, double red, double green, double blue, double alpha);

    IInt* m_background = nullptr;
    ISize2DInt* m_size = nullptr;
    IInt* m_red = nullptr;
    IInt* m_green = nullptr;
    IInt* m_blue = nullptr;
    IInt* m_redFill = nullptr;
    IInt* m_greenFill = nullptr;
    IInt* m_blueFill = nullptr;
    IInt* m_colorModel = nullptr;
    IDouble* m_alpha = nullptr;

    IBlob2D* m_blob = nullptr;
    IImage* m_output = nullptr;
    IImage* m_backgroundImage = nullptr;
    double m_backgroundColor[3] = {};
    std::int32_t m_format = DRAWING_FORMAT_GREY;
};

}  // namespace Qev
