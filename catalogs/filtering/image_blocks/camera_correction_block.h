#pragma once
// CameraCorrection ("camera_correction"): removes the radial and tangential
// lens distortion from a video stream. The block builds a pair of remap
// tables from the intrinsic camera parameters and the distortion
// coefficients (at Init, and again whenever a calibration parameter changes
// while the patch runs), then remaps every image through them.
//
// Input:      input_video_stream "Image" (image of 8-bit or float samples, any
//             colour model)
// Output:     output_remapped "Corrected image" (the input's format; written
//             only when linked)
// Parameters: X_FOCAL, Y_FOCAL (fx, fy; 1.0, at least 0),
//             principal_point_type (0 "Floating-point": PRINC_POINT is a
//             point_2d_double relative to the image size, (0.5, 0.5); 1
//             "Integer": a point_2d_int in pixels; design time only),
//             PRINC_POINT (cx, cy), R_F_C, R_S_C (k1, k2; 0), T_F_C, T_S_C (p1,
//             p2; 0), interpolation_algorithm (Linear), clear_image (true: the
//             area that the maps do not reach is cleared)
//
// The maps follow the usual lens model: for the normalised coordinates
// x = (u - cx) / fx, y = (v - cy) / fy of a destination pixel (u, v) and
// r^2 = x^2 + y^2, the source pixel is (fx xd + cx, fy yd + cy) with
//   xd = x (1 + k1 r^2 + k2 r^4) + 2 p1 x y + p2 (r^2 + 2 x^2)
//   yd = y (1 + k1 r^2 + k2 r^4) + p1 (r^2 + 2 y^2) + 2 p2 x y.
// A map that cannot be built ("Create Map Failed") leaves the images passing
// through unchanged until a later change succeeds.
#include <cstdint>

#include "kernel/patch/counted.h"
#include "qev/IImage.h"
#include "qev/IPins.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CCameraCorrection final : public CCatalogBlock {
public:
    explicit CCameraCorrection(const OBJECT_CREATIONCTX* context);
    ~CCameraCorrection() override;

    static constexpr std::int32_t kFloatingPointPrincipalPoint = 0;
    static constexpr std::int32_t kIntegerPrincipalPoint = 1;

    static constexpr double kDefaultFocal = 1.0;
    static constexpr double kDefaultPrincipalPoint = 0.5;
    static constexpr double kDefaultCoefficient = 0.0;
    static constexpr std::int32_t kDefaultInterpolation = 1;  // linear
    static constexpr bool kDefaultClearImage = true;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclarePrincipalPoint();
    void CreateMaps();

    IDouble* m_focalX = nullptr;
    IDouble* m_focalY = nullptr;
    IInt* m_principalPointType = nullptr;
    IPoint2DInt* m_principalPointInt = nullptr;
    IPoint2DDouble* m_principalPointDouble = nullptr;
    IDouble* m_k1 = nullptr;
    IDouble* m_k2 = nullptr;
    IDouble* m_p1 = nullptr;
    IDouble* m_p2 = nullptr;
    IInt* m_interpolation = nullptr;
    IBool* m_clearImage = nullptr;
    // The type that InitSignature declares: integer for a block stored
    // before the type existed.
    std::int32_t m_pendingPrincipalPointType = kFloatingPointPrincipalPoint;

    IImage* m_input = nullptr;
    IImage* m_output = nullptr;
    IOutputPinSignature* m_outputPin = nullptr;
    counted<IImage> m_xMap;
    counted<IImage> m_yMap;
    bool m_mapValid = false;
};

}  // namespace Qev
