#pragma once
// Move Image ROI ("move_image_roi"): the contents of the input's region of
// interest (w x h) copied into an output of the input's format so that a
// chosen reference point of the rectangle (its centre or a corner) lands on a
// position given in pixels or as fractions of the input's size. The moved
// rectangle D is clamped to the image; a clamped rectangle receives the whole
// source region resized to fit (linear interpolation), and a rectangle wholly
// outside the image receives nothing. The output's creation time is the
// activation's.
//
// Input:      InputImage (image; its region of interest is the source)
// Output:     OutputImage (image of the input's format)
// Parameters: Mode (reference point: 0 centre, 1 top left, 2 bottom left,
//             3 top right, 4 bottom right)
//             ReferencePositionType (0 PositionX, PositionY in pixels; 1 the
//             same as fractions, rounded; 2 Position in pixels; 3 Position as
//             fractions, truncated; design time)
//             BgColor (fills the output's region before each copy while
//             SetOutputROI is off)
//             SetOutputROI (true: the output's region is D after each
//             activation, the rest of the output keeps what it held; false:
//             the whole image, background around the copy)
//             PositionX, PositionY or Position (the insertion point)
#include <cstdint>
#include <string>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace Qev {

class CMoveBoundingRect final : public CImagingBlock {
public:
    enum EMode : std::int32_t {
        emCenter = 0,
        emTopLeft = 1,
        emBottomLeft = 2,
        emTopRight = 3,
        emBottomRight = 4,
    };
    enum EPositionType : std::int32_t {
        eptSeparatedInt = 0,
        eptSeparatedDouble = 1,
        eptPointInt = 2,
        eptPointDouble = 3,
    };
    static constexpr std::int32_t kDefaultMode = emCenter;
    static constexpr std::int32_t kDefaultPositionType = eptPointDouble;
    static constexpr bool kDefaultSetOutputRoi = true;

    explicit CMoveBoundingRect(const OBJECT_CREATIONCTX* context);

    // The insertion point of the reference type in an image of that size
    // ((0, 0) for a type that is none of them).
    struct Position {
        std::int32_t x, y;
        bool operator==(const Position&) const = default;
    };
    static Position ReferencePoint(std::int32_t type, double x, double y, std::int32_t width, std::int32_t height);
    // The rectangle of size w x h whose reference point (Mode) is at the
    // position; a Mode that is none of them places its top-left corner there.
    static ROI_2D_INT MovedRect(std::int32_t mode, Position at, std::int32_t w, std::int32_t h);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // The position parameters of the current reference type, each at 0.
    void DeclarePosition();
    // The references of the position parameters of the current type (a
    // missing one throws).
    void FetchPosition();
    Position CurrentPosition() const;

    IInt* m_mode = nullptr;
    IInt* m_positionType = nullptr;
    IRGBColor* m_bgColor = nullptr;
    IBool* m_setOutputRoi = nullptr;
    IInt* m_intX = nullptr;
    IInt* m_intY = nullptr;
    IDouble* m_doubleX = nullptr;
    IDouble* m_doubleY = nullptr;
    IPoint2DInt* m_intPosition = nullptr;
    IPoint2DDouble* m_doublePosition = nullptr;

    IImage* m_input = nullptr;
    IImage* m_output = nullptr;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
};

}  // namespace Qev
