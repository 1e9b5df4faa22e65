#pragma once
// GetPixel ("GetPixel"): the channels of one pixel of the input image at
// every activation, as an RGB colour and an alpha value, as four normalised
// doubles or as four raw integers. The pixel is given by two integers, two
// fractions of the image size, an integer point or a point of fractions;
// coordinates changed while the patch runs ask for an activation at once.
// Coordinates are kept inside the image read at the last Init, and only the
// pixel's own samples are read: the channels an image lacks read 0.
//
// Input:      InputImage (base image)
// Outputs:    by paramOutputMode: OutputRGB (rgbcolor) and OutputAlpha
//             (double), or OutputChannel1 .. 4 (double or int)
// Parameters: paramOutputMode (0 RGB + alpha, 1 normalised doubles, 2 raw
//             integers; design time), paramPositionMode (0 integer X and Y,
//             1 fractions X and Y, 2 integer point, 3 point of fractions, the
//             default; design time), paramPositionX and paramPositionY (forms
//             0 and 1) or paramPosition (forms 2 and 3)
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace Qev {

class CGetPixel final : public CImagingBlock {
public:
    enum EOutputForm : std::int32_t { kOutputRgbAlpha = 0, kOutputDoubles = 1, kOutputIntegers = 2 };
    enum EPositionForm : std::int32_t { kIntegers = 0, kFractions = 1, kIntegerPoint = 2, kFractionPoint = 3 };
    static constexpr std::int32_t kOutputForms = 3;
    static constexpr std::int32_t kPositionForms = 4;
    static constexpr std::int32_t kDefaultOutputForm = kOutputRgbAlpha;
    static constexpr std::int32_t kDefaultPositionForm = kFractionPoint;

    explicit CGetPixel(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // The variable pins: the coordinates of the position form, preset from
    // the pixel, and the outputs of the output form.
    void DeclareVariablePins();
    void RemoveVariablePins();
    void FetchPositionParameters();
    // The pixel from the coordinates: rounded (Init), truncated (a change
    // while running) or scaled by the full size (a stored signature).
    enum class EScaling { kInit, kChange, kStored };
    void TakePosition(EScaling scaling, bool takeX, bool takeY);
    std::int32_t ColumnOf(double fraction, EScaling scaling, bool point) const;
    std::int32_t RowOf(double fraction, EScaling scaling, bool point) const;
    void SetPixel(std::int32_t x, std::int32_t y);
    // Samples c1, c2, c3 and alpha of the pixel, normalised.
    void ReadPixel(std::int32_t x, std::int32_t y, double samples[4]) const;
    double SampleAt(const std::uint8_t* buffer, std::ptrdiff_t offset) const;

    IInt* m_outputModeParameter = nullptr;
    IInt* m_positionModeParameter = nullptr;
    IInt* m_intX = nullptr;
    IInt* m_intY = nullptr;
    IDouble* m_doubleX = nullptr;
    IDouble* m_doubleY = nullptr;
    IPoint2DInt* m_intPoint = nullptr;
    IPoint2DDouble* m_doublePoint = nullptr;

    IImage* m_input = nullptr;
    IRGBColor* m_outputRGB = nullptr;
    IDouble* m_outputAlpha = nullptr;
    IDouble* m_doubleChannels[4] = {};
    IInt* m_intChannels[4] = {};

    std::int32_t m_outputForm = kDefaultOutputForm;
    std::int32_t m_positionForm = kDefaultPositionForm;
    // Written by parameter changes while the engine's thread reads them.
    std::atomic<std::int32_t> m_x{0};
    std::atomic<std::int32_t> m_y{0};

    std::int32_t m_width = -1;
    std::int32_t m_height = -1;
    std::int32_t m_colorModel = COLOR_MODEL_NONE;
    std::int32_t m_pixelModel = PIXEL_MODEL_NONE;
    std::int32_t m_samplesPerPixel = 0;
    std::int32_t m_sampleBytes = 0;
    std::int32_t m_step = 0;
    std::ptrdiff_t m_bufferBytes = 0;
    double m_normaliser = 0.0;
};

}  // namespace Qev
