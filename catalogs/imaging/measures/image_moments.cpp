#include "catalogs/imaging/measures/image_moments.h"

#include <algorithm>

#include "qev/IInitInfos.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input_blob";
constexpr const char* kOutputID = "output_moment";
constexpr const char* kTypeID = "par_type";
constexpr const char* kAlgorithmID = "Algorithm";
constexpr const char* kMID = "MOrd";
constexpr const char* kNID = "NOrd";
constexpr const char* kXOffsetID = "X-Offset";
constexpr const char* kYOffsetID = "Y-Offset";
constexpr const char* kOrderDescription =
    "Integer power exponent defining the moment order. These arguments must satisfy the condition 0 <= M Ord + N Ord "
    "<= 3.";

}  // namespace

CImageMoments::CImageMoments(const OBJECT_CREATIONCTX* context) : CImagingBlock(context) { ActivateOn({kInputID}); }

void CImageMoments::RegisterOrderParameters()
{
    m_m = RegisterIntParameter(pin_info(kMID).name("M Ord").description(kOrderDescription), 0);
    m_n = RegisterIntParameter(pin_info(kNID).name("N Ord").description(kOrderDescription), 0);
    m_xOffset = RegisterIntParameter(
        pin_info(kXOffsetID).name("XOffset").description("Offset in pixels of the ROI origin (left corner) from the image origin."),
        0);
    m_yOffset = RegisterIntParameter(
        pin_info(kYOffsetID).name("YOffset").description("Offset in pixels of the ROI origin (top corner) from the image origin."),
        0);
}

void CImageMoments::BindOrderParameters()
{
    m_m = GetParameterDatatype<IInt>(kMID);
    m_n = GetParameterDatatype<IInt>(kNID);
    m_xOffset = GetParameterDatatype<IInt>(kXOffsetID);
    m_yOffset = GetParameterDatatype<IInt>(kYOffsetID);
}

void CImageMoments::InitSignature()
{
    RegisterInput(pin_info(kInputID).name("Input Blob").description("Input silhouette of the image.").blob2d_type());
    RegisterOutput(pin_info(kOutputID).name("OutputMoment").description("Calculated Output Moment").double_type());
    pin_info type(kTypeID);
    type.name("Parameter type").description("Specifies the moment type").run_time(false);
    type.combo({"Spatial moment", "Normalized Spatial moment", "Central moment", "Normalized central moment",
                "HU moment"},
               true, true);
    m_type = RegisterIntParameter(type, kSpatial);
    pin_info algorithm(kAlgorithmID);
    algorithm.name("Algorithm used")
        .description("Specifies the algorithmic implementation of the function,")
        .run_time(false);
    algorithm.combo({"None", "Fast", "Accurate"}, true, true);
    m_algorithm = RegisterIntParameter(algorithm, 0);
    RegisterOrderParameters();
}

void CImageMoments::CheckSignature()
{
    GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
    m_type = GetParameterDatatype<IInt>(kTypeID);
    m_algorithm = GetParameterDatatype<IInt>(kAlgorithmID);
    if (m_type->GetValue() != kHu)
        BindOrderParameters();
    else
        m_m = m_n = m_xOffset = m_yOffset = nullptr;
}

void CImageMoments::OnChangedParameter(const std::string& id)
{
    if (id != kTypeID || IsRunning())
        return;
    Signature().RemoveOutput(kOutputID);
    pin_info output(kOutputID);
    output.name("OutputMoment").description("Calculated Output Moment");
    if (m_type->GetValue() == kHu) {
        RegisterOutput(output.double_matrix_type());
        for (const char* parameter : {kMID, kNID, kXOffsetID, kYOffsetID})
            RemoveParameter(parameter);
        m_m = m_n = m_xOffset = m_yOffset = nullptr;
    } else {
        RegisterOutput(output.double_type());
        // Between two of the single-moment types the orders and offsets
        // stay as they were; back from the invariants they start at 0.
        if (FindParameterSignature(kMID))
            BindOrderParameters();
        else
            RegisterOrderParameters();
    }
    FireSignatureChanged();
}

bool CImageMoments::OnInit()
{
    m_input = GetInputDatatype<IBlob2D>(kInputID);
    m_runType = m_type->GetValue();
    m_value = nullptr;
    m_hu = nullptr;
    m_huOutput = nullptr;
    if (m_runType != kHu) {
        m_value = GetOutputDatatype<IDouble>(kOutputID);
        return true;
    }
    m_huOutput = GetOutputDatatype<IDatatype>(kOutputID);
    m_hu = interface_cast<IMatrix<double>>(m_huOutput);
    const counted<IDoubleMatrixInitInfo> size = NewInitInfo<IDoubleMatrixInitInfo>("kernel", "double-matrix");
    size->rows = 1;
    size->columns = kHuCount;
    m_huOutput->Init(size.get());
    return true;
}

bool CImageMoments::Moment(const prim::Moments& moments, std::int32_t type, int m, int n, prim::Point offset,
                           double* value)
{
    prim::Status status = prim::Status::MomentOrderErr;
    switch (type) {
    case kSpatial:
        status = moments.spatial(m, n, 0, offset, value);
        break;
    case kNormalizedSpatial:
        status = moments.normalized_spatial(m, n, 0, offset, value);
        break;
    case kCentral:
        status = moments.central(m, n, 0, value);
        break;
    case kNormalizedCentral:
        status = moments.normalized_central(m, n, 0, value);
        break;
    default:
        break;
    }
    return prim::ok(status);
}

bool CImageMoments::OnExecute()
{
    const std::int32_t w = m_input->GetWidth(), h = m_input->GetHeight();
    m_moments = prim::Moments();
    if (w > 0 && h > 0 && m_input->GetData())
        m_moments.compute<prim::u8, prim::C1>({m_input->GetData(), m_input->GetStep()}, {w, h});
    if (m_runType == kHu) {
        double hu[kHuCount] = {};
        m_moments.hu(0, hu);
        for (int i = 0; i < kHuCount; ++i)
            m_hu->SetValue(0, i, hu[i]);
        Stamp(m_huOutput);
        return true;
    }
    if (m_runType < kSpatial || m_runType > kNormalizedCentral)
        return true;
    double value = 0;
    if (!Moment(m_moments, m_runType, m_m->GetValue(), m_n->GetValue(), {m_xOffset->GetValue(), m_yOffset->GetValue()},
                &value)) {
        NotifyWarning("Invalid moment order (%d, %d): M Ord + N Ord must be between 0 and 3\n",
                      static_cast<int>(m_m->GetValue()), static_cast<int>(m_n->GetValue()));
        return true;
    }
    m_value->SetValue(value);
    Stamp(m_value);
    return true;
}

}  // namespace Qev
