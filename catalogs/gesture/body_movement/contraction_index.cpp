#include "catalogs/gesture/body_movement/contraction_index.h"

#include "catalogs/gesture/gesture_messages.h"
#include "kernel/objects/exception_impl.h"
#include "libs/lab_geometry/geometric_ellipse_2d.h"
#include "qev/IShapes2D.h"

namespace Qev {

namespace {

constexpr const char* kInput = "InputBlob";
constexpr const char* kIndex = "OutputIndex";
constexpr const char* kMinHeight = "OutputIndexMinHeight";
constexpr const char* kMinWidth = "OutputIndexMinWidth";
constexpr const char* kEccentricity = "OutputIndexEcc";
constexpr const char* kComputeIndex = "ComputeBlobCI";
constexpr const char* kComputeMinHeight = "ComputeMinHeightRectRatio";
constexpr const char* kComputeMinWidth = "ComputeMinWidthRectRatio";
constexpr const char* kComputeEccentricity = "ComputeEllipseEccentricity";
constexpr const char* kReset = "Reset";

constexpr bool kDefaultComputeIndex = true;
constexpr bool kDefaultComputeMinHeight = false;
constexpr bool kDefaultComputeMinWidth = false;
constexpr bool kDefaultComputeEccentricity = false;

constexpr const char* kAtLeastOneOutput = "The block must have at least one output.\n";
constexpr const char* kEmptyRectangle =
    "CContractionIndexImpl::Execute -- The blob's rectangle has no area: no Contraction Index for it.\n";

pin_info SwitchInfo(const char* id, const char* name)
{
    return pin_info(id).name(name).description(name).design_time(true).run_time(false);
}

}  // namespace

CContractionIndexImpl::CContractionIndexImpl(const OBJECT_CREATIONCTX* context) : CGestureProcessingBlock(context)
{
    ActivateOn({kInput});
}

void CContractionIndexImpl::InitSignature()
{
    using namespace gesture;
    RegisterInput(pin_info(kInput).name(IDS_CONTRACTION_INPUT_BLOB).description(IDS_CONTRACTION_INPUT_BLOB_DESCRIPTION)
                      .required(true).blob2d_type());
    DeclareOutput(kIndex);
    m_computeIndex =
        RegisterBoolParameter(SwitchInfo(kComputeIndex, "Compute Contraction Index"), kDefaultComputeIndex);
    m_computeMinHeight =
        RegisterBoolParameter(SwitchInfo(kComputeMinHeight, "Compute Min_Height_Rect"), kDefaultComputeMinHeight);
    m_computeMinWidth =
        RegisterBoolParameter(SwitchInfo(kComputeMinWidth, "Compute Min_Width_Rect"), kDefaultComputeMinWidth);
    m_computeEccentricity = RegisterBoolParameter(SwitchInfo(kComputeEccentricity, "Compute Eccentricity"),
                                                  kDefaultComputeEccentricity);
    RegisterParameter(pin_info(kReset).name("Reset").description("").design_time(true).run_time(true).trigger_type()
                          .enabled(false));
}

void CContractionIndexImpl::TakeSwitches()
{
    m_computeIndex = GetParameterDatatype<IBool>(kComputeIndex);
    m_computeMinHeight = GetParameterDatatype<IBool>(kComputeMinHeight);
    m_computeMinWidth = GetParameterDatatype<IBool>(kComputeMinWidth);
    m_computeEccentricity = GetParameterDatatype<IBool>(kComputeEccentricity);
}

void CContractionIndexImpl::CheckSignature()
{
    TakeSwitches();
    GetParameterSignature(kReset);
}

void CContractionIndexImpl::DoneSignature()
{
    m_computeIndex = nullptr;
    m_computeMinHeight = nullptr;
    m_computeMinWidth = nullptr;
    m_computeEccentricity = nullptr;
}

void CContractionIndexImpl::DeclareOutput(const std::string& id)
{
    using namespace gesture;
    pin_info info(id.c_str());
    if (id == kIndex)
        info.name(IDS_CONTRACTION_OUTPUT_INDEX).description(IDS_CONTRACTION_OUTPUT_INDEX_DESCRIPTION);
    else if (id == kMinHeight)
        info.name("Min_Height_Rect").description("MinHeightRect");
    else if (id == kMinWidth)
        info.name("Min_Width_Rect").description("MinWidthRect");
    else
        info.name("Eccentricity").description("Eccentricity");
    RegisterOutput(info.double_type());
}

bool CContractionIndexImpl::OnChangingParameter(const std::string& id, IDatatype* value)
{
    IBool* switches[] = {m_computeIndex, m_computeMinHeight, m_computeMinWidth, m_computeEccentricity};
    const char* ids[] = {kComputeIndex, kComputeMinHeight, kComputeMinWidth, kComputeEccentricity};
    for (std::size_t k = 0; k < std::size(ids); ++k) {
        if (id != ids[k])
            continue;
        if (interface_cast<IBool>(value)->GetValue())
            return true;
        for (std::size_t other = 0; other < std::size(ids); ++other)
            if (other != k && switches[other] && switches[other]->GetValue())
                return true;
        NotifyError("%s", kAtLeastOneOutput);
        return false;
    }
    return true;
}

void CContractionIndexImpl::OnChangedParameter(const std::string& id)
{
    try {
        const struct {
            const char* parameter;
            const char* output;
        } outputs[] = {{kComputeIndex, kIndex},
                       {kComputeMinHeight, kMinHeight},
                       {kComputeMinWidth, kMinWidth},
                       {kComputeEccentricity, kEccentricity}};
        for (const auto& entry : outputs) {
            if (id != entry.parameter)
                continue;
            const bool on = GetParameterDatatype<IBool>(entry.parameter)->GetValue();
            if (on)
                DeclareOutput(entry.output);
            else if (Signature().GetOutputs()->Contains(entry.output))
                Signature().RemoveOutput(entry.output);
            if (id == kComputeMinHeight || id == kComputeMinWidth)
                EnableParameter(kReset, on);
            FireSignatureChanged();
            return;
        }
        if (id == kReset) {
            m_widthMinimum.Reset();
            m_heightMinimum.Reset();
        }
    } catch (const CLogicExceptionImpl& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CContractionIndexImpl::OnInit()
{
    try {
        m_blob = GetInputDatatype<IBlob2D>(kInput);
        m_index = m_minHeight = m_minWidth = m_eccentricity = nullptr;
        auto output = [this](IBool* on, const char* id) -> IDouble* {
            if (!on || !on->GetValue())
                return nullptr;
            IDouble* value = GetOutputDatatype<IDouble>(id);
            value->Init(nullptr);
            return value;
        };
        m_index = output(m_computeIndex, kIndex);
        m_minHeight = output(m_computeMinHeight, kMinHeight);
        if (m_minHeight)
            m_heightMinimum.Reset();
        m_minWidth = output(m_computeMinWidth, kMinWidth);
        if (m_minWidth)
            m_widthMinimum.Reset();
        m_eccentricity = output(m_computeEccentricity, kEccentricity);
        m_emptyRectangleTold = false;
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return false;
}

bool CContractionIndexImpl::OnExecute()
{
    try {
        if (m_index) {
            if (m_blob->GetWidth() > 0 && m_blob->GetHeight() > 0) {
                m_index->SetValue(m_blob->GetContractionIndex());
                Stamp(m_index);
            } else if (!m_emptyRectangleTold) {
                m_emptyRectangleTold = true;
                NotifyDebug("%s", kEmptyRectangle);
            }
        }
        double rect[4] = {};
        if (m_minWidth || m_minHeight)
            m_blob->GetNormalizedBoundingBox(rect);
        const auto ratio = [this](IDouble* output, KRLibs::CKRStreamingMin_T<double>& minimum, double size) {
            if (!output || !(size > 0.0))
                return;
            output->SetValue(minimum(size) / size);
            Stamp(output);
        };
        ratio(m_minWidth, m_widthMinimum, rect[2]);
        ratio(m_minHeight, m_heightMinimum, rect[3]);
        if (m_eccentricity) {
            double cx = 0.0, cy = 0.0, major = 0.0, minor = 0.0;
            m_blob->GetCentroidNormalized(&cx, &cy);
            m_blob->GetEllipseAxes(&major, &minor);
            const KRLibs::CKRGeometricEllipse2D<double> ellipse(KRLibs::CKRGeometricPoint2D<double>(cx, cy), major,
                                                                minor);
            m_eccentricity->SetValue(ellipse.GetEccentricity());
            Stamp(m_eccentricity);
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    } catch (const KRLibs::IKRException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CContractionIndexImpl::OnDone()
{
    m_blob = nullptr;
    m_index = m_minHeight = m_minWidth = m_eccentricity = nullptr;
}

}  // namespace Qev
