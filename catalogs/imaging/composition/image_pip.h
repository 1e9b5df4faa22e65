#pragma once
// IppPictureInPicture ("image_pip"): a second image (B) put into a rectangle
// of the first (A, the canvas), which is the output, changed in place. B is
// converted to A's format when they differ, resampled into the rectangle with
// the chosen interpolation (also at equal size), clipped against A's borders,
// then copied, mixed with a constant weight, masked by a third image, or
// composed through the alpha channel when A has one last. A canvas that
// offers IImageResizePlacement takes the whole placement itself.
//
// Inputs:     input_video_stream_1 (A, any image with conversion and ROI),
//             input_video_stream_2 (B, read-write: its ROI is saved and put
//             back), input_video_mask (modes 2 and 3: a BW image of B's size)
// Output:     output_video_stream (in place of input_video_stream_1)
// Parameters: coordinates_type (1, design time), interpolation (0),
//             parameter_mode (0, design time), composition (5, PLUS),
//             int_position (coordinates type 0) or double_position
//             (coordinates type 1; (0, 0, 0.5, 0.5)), mixing (modes 1 and 3;
//             0.5), parameter_mask (modes 2 and 3; true). The values of the
//             dynamic parameters are kept while they are removed.
//
// A rectangle of width or height below 1, or one wholly outside the canvas,
// pastes nothing.
#include <array>
#include <cstdint>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"
#include "qev/IRoi2D.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CImagePIP final : public CImagingBlock {
public:
    enum EMode : std::int32_t { emInsert = 0, emMixing = 1, emMasking = 2, emMixedMasking = 3 };
    static constexpr std::int32_t kModeCount = 4;
    static constexpr std::int32_t kCompositionCount = 6;
    static constexpr std::int32_t kInterpolationCount = 3;
    static constexpr std::int32_t kDefaultCoordinatesType = 1;
    static constexpr std::int32_t kDefaultInterpolation = 0;
    static constexpr std::int32_t kDefaultMode = emInsert;
    static constexpr std::int32_t kDefaultComposition = 5;
    static constexpr std::array<double, 4> kDefaultDoubleRect = {0.0, 0.0, 0.5, 0.5};
    static constexpr double kDefaultMixing = 0.5;
    static constexpr bool kDefaultMask = true;

    explicit CImagePIP(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnCheck() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void BuildPins();
    void TearDownPins();
    void ReleaseRun();
    // A new image of the canvas's class, initialised with a copy of the
    // canvas's init info changed by the function.
    template <class F>
    counted<IImage> NewCanvasImage(F&& change);
    ROI_2D_INT Destination() const;
    void Place(const ROI_2D_INT& source, const ROI_2D_INT& destination);

    IInt* m_coordinatesType = nullptr;
    IInt* m_interpolation = nullptr;
    IInt* m_mode = nullptr;
    IInt* m_composition = nullptr;
    IRoi2DInt* m_intPosition = nullptr;
    IRoi2DDouble* m_doublePosition = nullptr;
    IDouble* m_mixing = nullptr;
    IBool* m_maskSwitch = nullptr;

    // Kept while the dynamic parameters are removed.
    std::array<std::int32_t, 4> m_intRect = {0, 0, 0, 0};
    std::array<double, 4> m_doubleRect = kDefaultDoubleRect;
    double m_mixingValue = kDefaultMixing;
    bool m_maskValue = kDefaultMask;
    // The coordinates type a fresh signature starts with: integer for a
    // stored signature with the older position and size.
    std::int32_t m_initialCoordinatesType = kDefaultCoordinatesType;

    // Held from Init to Done.
    IDatatype* m_canvasDatatype = nullptr;
    IImage* m_canvas = nullptr;
    IImage* m_picture = nullptr;
    IImage* m_maskInput = nullptr;
    IDatatype* m_pictureDatatype = nullptr;
    IDatatype* m_maskDatatype = nullptr;
    counted<IBaseImageInitInfo> m_canvasInfo;
    IImageResizePlacement* m_placement = nullptr;
    counted<IImage> m_converted;
    counted<IImage> m_pictureAlpha;    // B's alpha, at B's pixel model
    counted<IImage> m_convertedAlpha;  // the same at the canvas's
    counted<IImage> m_work;
    counted<IImage> m_alphaPlane;
    counted<IImage> m_maskPlane;
    counted<IImage> m_canvasMask;
    bool m_mixingOn = false;
    bool m_maskingOn = false;
    bool m_convert = false;
    bool m_alphaLast = false;
};

}  // namespace Qev
