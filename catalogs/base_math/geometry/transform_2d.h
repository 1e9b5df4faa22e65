#pragma once
// Rotate ("RotateObject2D"), Scale ("ScaleObject2D") and Translate
// ("TranslateObject2D"): one transformation composed onto the transformation
// that a 2D geometric or graphic object carries, in place (the output is the
// input object). With Compute true the carried transformation, with those
// of earlier blocks, is applied to the object's vertices and reset. A
// parameter change runs the block again on the same object.
//
// Input:      InputObject (any datatype with the "trasformation_2d" interface)
// Output:     OutputObject (the input object)
// Parameters: Rotate: RotationAngle (radians, 0); Scale: ScalingFactorX,
//             ScalingFactorY (> 0, 1); Translate: DX, DY (1, 1); all three:
//             Compute (false)
#include "catalogs/base_math/geometry/geometry_block.h"
#include "qev/IGeometric2D.h"

namespace Qev {

namespace math {

// The block of one transformation; the derived class declares its
// parameters and composes its transformation.
class CTransformObject2D : public CGeometryBlock {
public:
    struct Texts {
        const char* inputDescription;
        const char* outputDescription;
        const char* computeName;
        const char* computeDescription;
    };
    CTransformObject2D(const OBJECT_CREATIONCTX* context, const Texts& texts);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

    virtual void DeclareParameters() = 0;
    virtual void TakeParameters() = 0;
    virtual void Transform(ITransformations2D& object) = 0;

private:
    const Texts& m_texts;
    IBool* m_compute = nullptr;
    counted<IDatatype> m_object;
    ITransformations2D* m_transformations = nullptr;
};

}  // namespace math

class CRotateObject2DImpl final : public math::CTransformObject2D {
public:
    explicit CRotateObject2DImpl(const OBJECT_CREATIONCTX* context);

protected:
    void DeclareParameters() override;
    void TakeParameters() override;
    void Transform(ITransformations2D& object) override { object.Rotate(m_angle->GetValue()); }

private:
    IDouble* m_angle = nullptr;
};

class CScaleObject2DImpl final : public math::CTransformObject2D {
public:
    explicit CScaleObject2DImpl(const OBJECT_CREATIONCTX* context);

protected:
    void DeclareParameters() override;
    void TakeParameters() override;
    void Transform(ITransformations2D& object) override { object.Scale(m_x->GetValue(), m_y->GetValue()); }

private:
    IDouble* m_x = nullptr;
    IDouble* m_y = nullptr;
};

class CTranslateObject2DImpl final : public math::CTransformObject2D {
public:
    explicit CTranslateObject2DImpl(const OBJECT_CREATIONCTX* context);

protected:
    void DeclareParameters() override;
    void TakeParameters() override;
    void Transform(ITransformations2D& object) override { object.Translate(m_x->GetValue(), m_y->GetValue()); }

private:
    IDouble* m_x = nullptr;
    IDouble* m_y = nullptr;
};

}  // namespace Qev
