#pragma once
// The stroke and drawing faces of the graphic datatypes of catalog "QevGP"
// (graphic trajectories, graphic contours) over a layer Base: each
// operation forwards, unchecked, to the lab-library graphic object that the
// class names (GraphicObject), its container.
#include <cstdint>

#include "libs/lab_geometry/graphic_object_2d.h"

namespace Qev {

template <class Base>
class CGraphicFacesImpl_T : public Base {
public:
    using Base::Base;

    void Destroy() override { Base::Destroy(); }

    // ---- IStrokeProperties -------------------------------------------------------------
    double GetRed() const override { return GraphicObject().GetRed(); }
    double GetGreen() const override { return GraphicObject().GetGreen(); }
    double GetBlue() const override { return GraphicObject().GetBlue(); }
    double GetAlpha() const override { return GraphicObject().GetAlpha(); }
    void SetRed(double value) override { GraphicObject().SetRed(value); }
    void SetGreen(double value) override { GraphicObject().SetGreen(value); }
    void SetBlue(double value) override { GraphicObject().SetBlue(value); }
    void SetAlpha(double value) override { GraphicObject().SetAlpha(value); }
    double GetThickness() const override { return GraphicObject().GetWidth(); }
    void SetThickness(double value) override { GraphicObject().SetWidth(value); }

    // ---- IDrawing ----------------------------------------------------------------------
    void Draw(void* buffer, std::int32_t width, std::int32_t height, std::int32_t step, std::int32_t format,
              std::int32_t quality) override
    {
        GraphicObject().Draw(buffer, width, height, step, static_cast<unsigned>(format),
                             static_cast<unsigned>(quality));
    }

protected:
    KRLibs::CKRGraphicObject2D& GraphicObject() { return this->Container(); }
    const KRLibs::CKRGraphicObject2D& GraphicObject() const { return this->Container(); }
};

}  // namespace Qev
