#include "catalogs/base_math/geometry/transform_2d.h"

#include <string>

#include "qev/IObjectClassReference.h"

namespace Qev {

namespace math {

CTransformObject2D::CTransformObject2D(const OBJECT_CREATIONCTX* context, const Texts& texts)
    : CGeometryBlock(context), m_texts(texts)
{
    ActivateOn({}, true);
}

void CTransformObject2D::InitSignature()
{
    pin_info input("InputObject");
    input.name("Input object").description(m_texts.inputDescription);
    input.required_interfaces(true).add(kBase, geometric_interface_ids::kTransformations2D);
    RegisterKernelInput(input, "generic_datatype");
    SetActivatingInput("InputObject", true);
    RegisterKernelOutput(
        pin_info("OutputObject").name("Output object").description(m_texts.outputDescription).inplace_id("InputObject"),
        "generic_datatype");
    DeclareParameters();
    m_compute = RegisterBoolParameter(
        pin_info("Compute").name(m_texts.computeName).description(m_texts.computeDescription), false);
}

void CTransformObject2D::CheckSignature()
{
    const IObjectClassReferenceCollection* interfaces = GetInputSignature("InputObject")->GetRequiredInterfaces();
    if (!interfaces || !interfaces->Find(kBase, geometric_interface_ids::kTransformations2D))
        throw CCollectionExceptionImpl(geometric_interface_ids::kTransformations2D);
    GetInPlaceOutputSignature("OutputObject", "InputObject");
    TakeParameters();
    m_compute = GetParameterDatatype<IBool>("Compute");
    SetActivatingInput("InputObject", true);
}

void CTransformObject2D::OnChangedParameter(const std::string&)
{
    try {
        RequestActivation();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CTransformObject2D::OnInit()
{
    try {
        IDatatype* object = GetInputDatatype<IDatatype>("InputObject");
        m_transformations = interface_cast<ITransformations2D>(object);
        m_object.reset(object);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CTransformObject2D::OnExecute()
{
    try {
        Transform(*m_transformations);
        if (m_compute->GetValue())
            m_transformations->ApplyTransformation();
        Stamp(m_object.get());
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CTransformObject2D::OnDone()
{
    m_transformations = nullptr;
    m_object.reset();
}

}  // namespace math

namespace {

// The text of Compute, with the words of the transformation.
std::string ComputeText(const std::string& noun, const std::string& participle)
{
    return "If true the block computes the transformation on the vertexes of the object. If false the transformation "
           "is applied to the entire object.If the input object is graphic and the parameter is set to false the " +
           noun + " is visible, otherwise if the parameter is set to true, the vertexes of the object is actually " +
           participle + " and the object is redrawn changing the origin of the axis, so the " + noun +
           " might not be visible. If in the patch some blocks of transformation are used(Rotate, Scale, Translate) "
           "each one that set Compute to true computes alle the previous transformation on the vertexes.";
}

const std::string kRotateCompute = ComputeText("rotation", "rotated");
const std::string kScaleCompute = ComputeText("rescaling", "rescaled");
const std::string kTranslateCompute = ComputeText("translation", "translated");

const math::CTransformObject2D::Texts kRotateTexts = {"The input 2D object to be rotated.",
                                                      "The output rotated 2D object.", "Rotate vertexes",
                                                      kRotateCompute.c_str()};
const math::CTransformObject2D::Texts kScaleTexts = {"The input 2D object to be scaled.", "The output scaled 2D object.",
                                                     "Compute", kScaleCompute.c_str()};
const math::CTransformObject2D::Texts kTranslateTexts = {"The input 2D object to be translated.",
                                                         "The output translated 2D object.", "Compute",
                                                         kTranslateCompute.c_str()};

}  // namespace

CRotateObject2DImpl::CRotateObject2DImpl(const OBJECT_CREATIONCTX* context) : CTransformObject2D(context, kRotateTexts)
{
}

void CRotateObject2DImpl::DeclareParameters()
{
    m_angle = RegisterDoubleParameter(pin_info("RotationAngle")
                                          .name("Rotation angle")
                                          .description("The rotation angle in radiants to be applied to the input "
                                                       "object."),
                                      0.0);
}

void CRotateObject2DImpl::TakeParameters() { m_angle = GetParameterDatatype<IDouble>("RotationAngle"); }

CScaleObject2DImpl::CScaleObject2DImpl(const OBJECT_CREATIONCTX* context) : CTransformObject2D(context, kScaleTexts) {}

void CScaleObject2DImpl::DeclareParameters()
{
    pin_info x("ScalingFactorX");
    x.name("Scaling factor along X")
        .description("The scaling factor to be applied to the input object along the X axis.");
    x.double_domain(true).lower_bound(0.0, false);
    m_x = RegisterDoubleParameter(x, 1.0);
    pin_info y("ScalingFactorY");
    y.name("Scaling factor along Y")
        .description("The scaling factor to be applied to the input object along the Y axis.");
    y.double_domain(true).lower_bound(0.0, false);
    m_y = RegisterDoubleParameter(y, 1.0);
}

void CScaleObject2DImpl::TakeParameters()
{
    m_x = GetParameterDatatype<IDouble>("ScalingFactorX");
    m_y = GetParameterDatatype<IDouble>("ScalingFactorY");
}

CTranslateObject2DImpl::CTranslateObject2DImpl(const OBJECT_CREATIONCTX* context)
    : CTransformObject2D(context, kTranslateTexts)
{
}

void CTranslateObject2DImpl::DeclareParameters()
{
    m_x = RegisterDoubleParameter(pin_info("DX").name("Translation along X").description(
                                      "The translation to be applied to the input object along the X axis."),
                                  1.0);
    m_y = RegisterDoubleParameter(pin_info("DY").name("Translation along Y").description(
                                      "The translation to be applied to the input object along the Yaxis."),
                                  1.0);
}

void CTranslateObject2DImpl::TakeParameters()
{
    m_x = GetParameterDatatype<IDouble>("DX");
    m_y = GetParameterDatatype<IDouble>("DY");
}

}  // namespace Qev
