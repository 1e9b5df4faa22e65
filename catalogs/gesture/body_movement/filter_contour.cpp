#include "catalogs/gesture/body_movement/filter_contour.h"

#include <stdexcept>

#include "catalogs/gesture/body_movement/contour_kinds.h"
#include "catalogs/gesture/body_movement/contour_measures.h"
#include "catalogs/gesture/datatypes/point_list_forms.h"
#include "kernel/objects/exception_impl.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {

constexpr const char* kInput = "input_contours";
constexpr const char* kBlob = "input_blob";
constexpr const char* kOutput = "output_contours";
constexpr const char* kWindowLength = "window_lenght";
constexpr const char* kSigma = "sigma_value";
constexpr const char* kInvalidDatatype = "Invalid contained datatype";

}  // namespace

CFilterContour::CFilterContour(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) { ActivateOn({kInput}); }



void CFilterContour::InitSignature()
{
    RegisterInput(pin_info(kInput).name("InputContour").description("Input contour").required(true)
                      .type_catalog_id("kernel").type_class_id("generic_datatype"));
    RegisterInput(pin_info(kBlob).name("InputBlob")
                      .description("Input blob. It's used to evaluate automatically origin image size.")
                      .required(true).blob2d_type());
    RegisterOutput(pin_info(kOutput).name("OutputContour").description("Output Contour")
                       .type_catalog_id("kernel").type_class_id("generic_datatype"));
    pin_info window(kWindowLength);
    window.name("WindowLenght").description("Size of filter window.").design_time(true).run_time(true);
    // The Gaussian window holds a weight a point: no longer than a buffer of
    // the shared limits.
    window.int_domain(true).lower_bound(1, true).upper_bound(limits::kMaxBufferSamples, true).bounds(BOUNDED_MEMORY, limits::kMaxBufferSamples);
    m_windowLength = RegisterIntParameter(window, kDefaultWindowLength);
    pin_info sigma(kSigma);
    sigma.name("SigmaValue").description("Value used as sigma in gaussian filter.").design_time(true).run_time(true);
    sigma.double_domain(true).lower_bound(0.0, false);
    m_sigma = RegisterDoubleParameter(sigma, kDefaultSigma);
    m_window.clear();
}

void CFilterContour::CheckSignature()
{
    m_windowLength = GetParameterDatatype<IInt>(kWindowLength);
    m_sigma = GetParameterDatatype<IDouble>(kSigma);
    GetInputSignature(kInput);
    GetInputSignature(kBlob);
    GetOutputSignature(kOutput);
    m_window.clear();
}

void CFilterContour::OnChangedParameter(const std::string& id)
{
    if (m_initialised && (id == kWindowLength || id == kSigma))
        m_window = contour_measures::MakeGaussianWindow(m_sigma->GetValue(), m_windowLength->GetValue());
}

bool CFilterContour::OnInit()
{
    m_blob = GetInputDatatype<IBlob2D>(kBlob);
    m_blob->GetImageSize(&m_frameWidth, &m_frameHeight);
    m_input = GetInputDatatype<IDatatype>(kInput);
    m_classID = contour_kinds::ClassIDOf(m_input);
    m_kind = contour_kinds::KindOf(m_classID);
    if (m_kind == contour_kinds::kUnknown)
        throw std::runtime_error(kInvalidDatatype);
    Signature().SetOutputDatatype(kOutput, "QevGP", m_classID.c_str());
    m_output = GetOutputDatatype<IDatatype>(kOutput);
    m_output->Init(m_input->GetInitInfo());
    m_window = contour_measures::MakeGaussianWindow(m_sigma->GetValue(), m_windowLength->GetValue());
    m_initialised = true;
    return true;
}

bool CFilterContour::OnExecute()
{
    try {
        contour_kinds::Visit(m_output, m_kind, [&](auto& output) {
            using Contour = std::remove_reference_t<decltype(output)>;
            using Traits = contour_kinds::Traits<Contour>;
            Contour& input = *interface_cast<Contour>(m_input);
            output.Clear();
            const counted<typename Traits::Point> point =
                point_list_forms::NewPointDatatype<typename Traits::Point>(GetKernelServices(), Traits::kPointClass);
            const std::int32_t F = input.GetNumberOfPoints();
            std::vector<double> X, Y;
            X.reserve(std::size_t(F > 0 ? F : 0));
            Y.reserve(X.capacity());
            for (std::int32_t i = 0; i < F; ++i) {
                input.GetPoint(std::uint32_t(i), point.get());
                X.push_back(double(point->GetX()));
                Y.push_back(double(point->GetY()));
            }
            const std::vector<double> x = contour_measures::FilterClosed(X, m_window),
                                      y = contour_measures::FilterClosed(Y, m_window);
            // The latest point added becomes index 0: the last first keeps
            // the input's order.
            for (std::size_t i = x.size(); i-- > 0;) {
                point->SetPointFromDoubles(x[i], y[i]);
                output.AddPoint(point.get());
            }
            if constexpr (Traits::kGraphic) {
                IStrokeProperties& to = output;
                const IStrokeProperties& from = input;
                to.SetRed(from.GetRed());
                to.SetGreen(from.GetGreen());
                to.SetBlue(from.GetBlue());
                to.SetThickness(from.GetThickness());
            }
        });
        Stamp(m_output);
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return true;
}

void CFilterContour::OnDone()
{
    try {
        contour_kinds::Visit(m_output, m_kind, [](auto& output) { output.Clear(); });
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    m_initialised = false;
    m_input = m_output = nullptr;
    m_blob = nullptr;
    m_classID.clear();
    m_kind = contour_kinds::kUnknown;
    m_window.clear();
}

}  // namespace Qev
