#pragma once
// The base of the blocks that draw into a rectangle of whatever datatype
// arrives on their input ("input", drawn on in place and given on as
// "output"): the rectangle "rect" in pixels (roi2d_int) or as fractions of
// the image size (roi2d_double) as "coordinates_type" chooses, and the
// drawing's "color" and "alpha".
//
// Changing coordinates_type declares rect anew in the other class: its value
// is lost.
#include <cstdint>
#include <string>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IRoi2D.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace Qev {

class CRectDrawingBlock : public CImagingBlock {
public:
    enum CoordinatesType : std::int32_t { kDouble = 0, kInt = 1 };

    static constexpr RGB_COLOR_VALUE kDefaultColor = {0.5, 0.5, 0.5};
    static constexpr double kDefaultAlpha = 0.5;

    explicit CRectDrawingBlock(const OBJECT_CREATIONCTX* context);

protected:
    // "input" of any datatype that offers the interface ("base", id), and
    // "output" in place on it.
    void DeclareInputAndOutput(const char* interfaceID);
    void DeclareCoordinatesType();
    void DeclareColor();
    void DeclareAlpha();
    // rect in the class that coordinates_type names, not null.
    void DeclareRect();
    // The parameters' holders from a stored signature; rect in the class
    // that coordinates_type names.
    void TakeRectDrawingParameters();
    void DropRectDrawingParameters();
    // Declares rect anew when the parameter is coordinates_type; whether it was.
    bool OnCoordinatesTypeChanged(const std::string& id);

    // The input's datatype, kept from Init to Done.
    counted<IDatatype> m_input;
    std::int32_t m_coordinates = kDouble;  // read at Init
    IInt* m_coordinatesType = nullptr;
    IRGBColor* m_color = nullptr;
    IDouble* m_alpha = nullptr;
    IRoi2DInt* m_rectInt = nullptr;
    IRoi2DDouble* m_rectDouble = nullptr;
};

}  // namespace Qev
