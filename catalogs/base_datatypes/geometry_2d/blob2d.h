#pragma once
// The blob datatype ("base", "blob2d"): a byte mask over the blob's bounding
// rectangle, placed in an origin image whose size its init info holds, with
// its drawing properties and the cached pixel count, moments and ellipse.
//
// Init needs a blob init info whose width x height is above 0. A new blob's
// mask is empty (0 x 0) at (0, 0); it is filled, not drawn with a stroke
// of width 1, in grey.
//
// Binary form: the 96-byte property block (mask width, height, position x, y,
// filled flag as 32-bit integers, 4 reserved bytes, fill alpha, fill colour,
// stroke alpha, stroke width, stroke colour as doubles), then the mask's runs
// row by row (blob2d_runs.h). No init info: no binary form. Text form: "0x" and
// the block's hexadecimal digits; blobs are equal when their blocks are.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/datatypes/datatype_impl.h"
#include "qev/IBlob2D.h"
#include "qev/IGeometric2D.h"

namespace Qev {

class CBlob2DImpl : public CDatatypeImpl<IBlob2D>,
                    public IShape2DInt,
                    public IShape2DDouble,
                    public IGraphicShape2D,
                    public IStrokeProperties,
                    public IDrawing {
public:
    // The property block as the binary form stores it.
    struct Properties {
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t filled = 1;
        std::uint8_t reserved[4] = {};
        double fillAlpha = 0.5;
        double fill[3] = {0.5, 0.5, 0.5};
        double strokeAlpha = 1.0;
        double strokeWidth = 1.0;
        double stroke[3] = {0.5, 0.5, 0.5};
    };
    static constexpr std::uint32_t kPropertyBlockSize = 96;

    explicit CBlob2DImpl(const OBJECT_CREATIONCTX* context);
    ~CBlob2DImpl() override;

    void Destroy() override { CDatatypeImpl::Destroy(); }

    // ---- IDatatype and ISerialize --------------------------------------------
    void Init(IDatatypeInitInfo* initInfo) override;
    void Done() override;
    IDatatypeInitInfo* GetInitInfo() override;
    // Both blobs initialised alike (or this one not at all: it takes the
    // other's origin size); the logic exception otherwise.
    void CopyFrom(ISerialize* other) override;
    void Swap(IDatatype* other) override;
    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;

    // ---- IBlob2D ---------------------------------------------------------------
    void GetImageSize(std::int32_t* width, std::int32_t* height) const override;
    void SetPosition(std::int32_t x, std::int32_t y) override;
    void SetSize(std::int32_t width, std::int32_t height) override;
    void Clear() override;
    void SetRow(std::int32_t x, std::int32_t row, std::int32_t length, const std::uint8_t* source) override;
    std::uint8_t* GetData() override { return m_mask.empty() ? nullptr : m_mask.data(); }
    std::int32_t GetStep() const override { return m_properties.width; }
    std::int32_t GetWidth() const override { return m_properties.width; }
    std::int32_t GetHeight() const override { return m_properties.height; }
    void GetBoundingRect(std::int32_t rect[4]) const override;
    void GetNormalizedBoundingBox(double rect[4]) const override;
    void ResetPixelCount() override;
    void AddPixelCount(std::int32_t count) override { m_pixelCount += count; }
    void CountPixels() override;
    std::int32_t GetPixelCount() override;
    void ComputeMoments() override;
    double GetContractionIndex() override;
    void GetCentroidNormalized(double* x, double* y) override;
    void GetCentroid(std::int32_t* x, std::int32_t* y) override;
    void GetBarycenterNormalized(double* x, double* y) override;
    void GetBarycenter(std::int32_t* x, std::int32_t* y) override;
    void GetEllipseAxes(double* major, double* minor) override;
    double GetOrientation() override;
    void MarkChanged() override;

    // ---- IShape2DInt, IShape2DDouble: centroid, bounding box and pixel count,
    // in origin pixels or normalised by the origin size --------------------------
    void GetCenter(std::int32_t* x, std::int32_t* y) override { GetCentroid(x, y); }
    void GetBoundingBox(std::int32_t* x, std::int32_t* y, std::int32_t* width, std::int32_t* height) override;
    void GetArea(std::int32_t* area) override { *area = GetPixelCount(); }
    void GetCenter(double* x, double* y) override { GetCentroidNormalized(x, y); }
    void GetBoundingBox(double* x, double* y, double* width, double* height) override;
    void GetArea(double* area) override;

    // ---- IGraphicShape2D: the filled flag, fill colour and fill alpha ----------
    bool IsFilled() const override { return m_properties.filled != 0; }
    void SetFilled(bool filled) override { m_properties.filled = filled ? 1 : 0; }
    double GetFillRed() const override { return m_properties.fill[0]; }
    double GetFillGreen() const override { return m_properties.fill[1]; }
    double GetFillBlue() const override { return m_properties.fill[2]; }
    double GetFillAlpha() const override { return m_properties.fillAlpha; }
    void SetFillRed(double value) override { m_properties.fill[0] = value; }
    void SetFillGreen(double value) override { m_properties.fill[1] = value; }
    void SetFillBlue(double value) override { m_properties.fill[2] = value; }
    void SetFillAlpha(double value) override { m_properties.fillAlpha = value; }

    // ---- IStrokeProperties: the contour colour, alpha and width ---------------
    double GetRed() const override { return m_properties.stroke[0]; }
    double GetGreen() const override { return m_properties.stroke[1]; }
    double GetBlue() const override { return m_properties.stroke[2]; }
    double GetAlpha() const override { return m_properties.strokeAlpha; }
    void SetRed(double value) override { m_properties.stroke[0] = value; }
    void SetGreen(double value) override { m_properties.stroke[1] = value; }
    void SetBlue(double value) override { m_properties.stroke[2] = value; }
    void SetAlpha(double value) override { m_properties.strokeAlpha = value; }
    double GetThickness() const override { return m_properties.strokeWidth; }
    void SetThickness(double value) override { m_properties.strokeWidth = value; }

    // ---- IDrawing: the mask scaled from the origin size to the buffer's, in
    // the fill colour over the pixels by the fill alpha, and its contour (mask
    // pixels beside a pixel outside) in the stroke colour when the stroke is
    // wider than 0. Nothing when not filled or the fill alpha is not above 0,
    // nor into a buffer of unknown format or with rows (top-down, `step` bytes
    // apart) shorter than its width. The quality is not used. -------------------
    void Draw(void* buffer, std::int32_t width, std::int32_t height, std::int32_t step, std::int32_t format,
              std::int32_t quality) override;

    const Properties& GetProperties() const { return m_properties; }

private:
    struct Moments {
        double m00 = 0, m10 = 0, m01 = 0, m20 = 0, m02 = 0, m11 = 0;
        // Sums weighted by the mask values.
        double v00 = 0, v10 = 0, v01 = 0;
    };
    struct Ellipse {
        double major = 0, minor = 0, orientation = 0;
    };

    void RequireInitInfo() const;
    void Recreate(std::int32_t width, std::int32_t height);
    const Moments& GetMoments();
    const Ellipse& GetEllipse();

    bool m_hasInitInfo = false;
    std::int32_t m_originWidth = 0;
    std::int32_t m_originHeight = 0;
    IDatatypeInitInfo* m_initInfo = nullptr;  // made when asked for
    Properties m_properties;
    std::vector<std::uint8_t> m_mask;
    std::int32_t m_pixelCount = 0;
    Moments m_moments;
    Ellipse m_ellipse;
    bool m_pixelCountValid = false;
    bool m_momentsValid = false;
    bool m_ellipseValid = false;
};

}  // namespace Qev
