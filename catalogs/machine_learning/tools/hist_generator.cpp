#include "catalogs/machine_learning/tools/hist_generator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "common/graphics/truncation.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {

using namespace ml;
namespace defaults = hist_generator_defaults;

constexpr const char* kHistogramsID = "NumberOfHistograms";
constexpr const char* kBinsID = "NumberOfBins";
constexpr const char* kMinValueID = "MinValue";
constexpr const char* kMaxValueID = "MaxValue";
constexpr const char* kMaximumDimensionID = "MaximumDimension";
constexpr const char* kNormalizeID = "Normalize";
constexpr const char* kBinCentersOutput = "OutputBinCenters";
constexpr const char* kHistogramDescription = "The generated histogram";
constexpr std::int32_t kBinCentersOption = 1;

std::string HistogramID(std::int32_t k) { return "Histogram_" + std::to_string(k); }

pin_info AtLeast(const char* id, const char* name, const char* description, std::int32_t lowest,
                 std::int32_t highest = std::numeric_limits<std::int32_t>::max())
{
    pin_info info(id);
    info.name(name).description(description);
    auto& domain = info.int_domain(true).lower_bound(lowest, true);
    if (highest < std::numeric_limits<std::int32_t>::max())
        domain.upper_bound(highest, true);
    return info;
}

// The count's refusal, or an empty text when it lies from 1 to the limit.
std::string CountRefusal(const char* what, std::int32_t count, std::int32_t limit)
{
    if (count < 1)
        return std::string(what) + " is " + std::to_string(count) + ": it must be at least 1.";
    if (count > limit)
        return limits::PastLimitText(what, count, limit) + ".";
    return {};
}

}  // namespace

std::int32_t ml::HistogramBin(double value, double lo, double hi, std::int32_t bins)
{
    if (value <= lo)
        return 0;
    if (value >= hi)
        return bins - 1;
    if (!(value > lo && value < hi))
        return -1;
    // The quotient of a value just below hi may round up to 1.
    return std::min(detail::TruncateToInt32(bins * (value - lo) / (hi - lo)), bins - 1);
}

void CHistGenerator::InitSignature()
{
    RegisterResetTrigger();
    RegisterResetOnGeneration(
        "Used to tell the block if it has to resets the block's buffers after the generation of an histogram");
    RegisterIntParameter(AtLeast(kHistogramsID, "Number Of Histograms",
                                 "The number of histograms that will be generated", 1, limits::kMaxDeclaredPins)
                             .bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins)
                             .run_time(false),
                         defaults::kNumberOfHistograms);
    RegisterIntParameter(AtLeast(kBinsID, "Number Of Bins", "The number of bins of the histogram", 1,
                                 limits::kMaxHistogramBins)
                             .bounds(BOUNDED_COUNT, limits::kMaxHistogramBins)
                             .run_time(false),
                         defaults::kNumberOfBins);
    RegisterDoubleParameter(pin_info(kMinValueID).name("Minumum Value").description("The minimum value"),
                            defaults::kMinValue);
    RegisterDoubleParameter(pin_info(kMaxValueID).name("Maximum Value").description("The maximum value"),
                            defaults::kMaxValue);
    RegisterGenerateTrigger(false);
    RegisterMaximumDimension(kMaximumDimensionID, "The maximum lenght of the sequence");
    RegisterBoolParameter(pin_info(kNormalizeID)
                              .name("Normalize Histogram")
                              .description("Whether the block has to normalize the histogram or not"),
                          false);
    RegisterSequenceInput();
    RegisterKernelOutput(pin_info(kBinCentersOutput)
                             .name("OutputBinsCenters")
                             .description("The centers of the histogram's bins")
                             .option_value(kBinCentersOption),
                         kDoubleMatrix);
    RegisterKernelOutput(pin_info(HistogramID(0)).name("OutputHistogram").description(kHistogramDescription),
                         kDoubleMatrix);
    BindParameters();
}

void CHistGenerator::DeclareHistogram(std::int32_t k)
{
    const std::string id = HistogramID(k);
    RegisterKernelOutput(pin_info(id).name(id).description(kHistogramDescription), kDoubleMatrix);
}

void CHistGenerator::BindParameters()
{
    GetParameterDatatype<ITrigger>(kResetID);
    GetParameterDatatype<ITrigger>(kGenerateID);
    m_resetOnGeneration = GetParameterDatatype<IBool>(kResetOnGenerationID);
    m_histograms = GetParameterDatatype<IInt>(kHistogramsID);
    m_bins = GetParameterDatatype<IInt>(kBinsID);
    m_minValue = GetParameterDatatype<IDouble>(kMinValueID);
    m_maxValue = GetParameterDatatype<IDouble>(kMaxValueID);
    m_maximumDimension = GetParameterDatatype<IInt>(kMaximumDimensionID);
    m_normalize = GetParameterDatatype<IBool>(kNormalizeID);
}

void CHistGenerator::CheckSignature()
{
    BindParameters();
    // A stored count past the limit is refused here, before its outputs are
    // looked for: the block is then declared afresh.
    if (const std::string refusal = CountRefusal("The number of histograms", m_histograms->GetValue(),
                                                 limits::kMaxDeclaredPins);
        !refusal.empty())
        throw CLogicExceptionImpl("%s", refusal.c_str());
    for (std::int32_t k = 0; k < m_histograms->GetValue(); ++k)
        GetOutputSignature(HistogramID(k).c_str());
    GetInputSignature(kSequenceInput);
    GetOutputSignature(kBinCentersOutput);
    SetActivatingInput(kSequenceInput, true);
}

void CHistGenerator::DoneSignature()
{
    m_resetOnGeneration = nullptr;
    m_histograms = m_bins = m_maximumDimension = nullptr;
    m_minValue = m_maxValue = nullptr;
    m_normalize = nullptr;
}

void CHistGenerator::OnChangedParameter(const std::string& id)
{
    try {
        CSequenceBlock::OnChangedParameter(id);
        if (id == kMinValueID || id == kMaxValueID) {
            // Only while running, and only into the output that Init bound.
            const std::lock_guard<std::mutex> lock(m_lock);
            if (IsRunning() && m_binCenters)
                WriteBinCenters();
        } else if (id == kHistogramsID) {
            const std::int32_t h = m_histograms->GetValue();
            if (!CountRefusal("The number of histograms", h, limits::kMaxDeclaredPins).empty())
                return;
            auto* outputs = Signature().GetOutputs();
            std::int32_t declared = 0;
            while (outputs->Contains(HistogramID(declared).c_str()))
                ++declared;
            for (std::int32_t k = declared - 1; k >= h; --k)
                Signature().RemoveOutput(HistogramID(k).c_str());
            for (std::int32_t k = 0; k < h; ++k)
                if (!outputs->Contains(HistogramID(k).c_str()))
                    DeclareHistogram(k);
            FireSignatureChanged();
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

void CHistGenerator::WriteBinCenters()
{
    IMatrix<double>& centers = MatrixView<double>(m_binCenters);
    const std::int32_t b = centers.GetCols();
    const double lo = m_minValue->GetValue();
    const double w = (m_maxValue->GetValue() - lo) / b;
    for (std::int32_t i = 0; i < b; ++i)
        centers.SetValue(0, i, lo + i * w + w * 0.5);
}

bool CHistGenerator::OnInit()
{
    try {
        m_input = GetInputDatatype<IDouble>(kSequenceInput);
        const std::int32_t h = m_histograms->GetValue();
        const std::int32_t b = m_bins->GetValue();
        for (const std::string& refusal : {CountRefusal("The number of histograms", h, limits::kMaxDeclaredPins),
                                           CountRefusal("The number of bins", b, limits::kMaxHistogramBins)})
            if (!refusal.empty()) {
                NotifyError("%s", refusal.c_str());
                return false;
            }
        std::vector<IDatatype*> outputs(static_cast<std::size_t>(h));
        for (std::int32_t k = 0; k < h; ++k) {
            outputs[static_cast<std::size_t>(k)] = GetOutputDatatype<IDoubleMatrix>(HistogramID(k).c_str());
            InitMatrix(outputs[static_cast<std::size_t>(k)], kDoubleMatrix, 1, b);
        }
        IDatatype* centers = GetOutputDatatype<IDoubleMatrix>(kBinCentersOutput);
        InitMatrix(centers, kDoubleMatrix, 1, b);
        const std::lock_guard<std::mutex> lock(m_lock);
        m_outputs = std::move(outputs);
        m_binCenters = centers;
        StartSequence();
        WriteBinCenters();
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CHistGenerator::Generate()
{
    const auto h = static_cast<std::int32_t>(m_outputs.size());
    const double lo = m_minValue->GetValue();
    const double hi = m_maxValue->GetValue();
    for (IDatatype* output : m_outputs)
        MatrixView<double>(output).MultiplyDouble(0.0);
    const auto length = static_cast<double>(m_sequence.size());
    std::size_t i = 0;
    for (const double value : m_sequence) {
        const std::int32_t k =
            std::min(detail::TruncateToInt32(h * (static_cast<double>(i++) / length)), h - 1);
        IMatrix<double>& histogram = MatrixView<double>(m_outputs[static_cast<std::size_t>(k)]);
        const std::int32_t bin = HistogramBin(value, lo, hi, histogram.GetCols());
        if (bin >= 0)
            histogram.SetValue(0, bin, histogram.GetValue(0, bin) + 1.0);
    }
    if (m_normalize->GetValue())
        for (IDatatype* output : m_outputs) {
            IMatrix<double>& histogram = MatrixView<double>(output);
            const double width = std::abs((hi - lo) / histogram.GetCols());
            double area = 0.0;
            for (std::int32_t j = 0; j < histogram.GetCols(); ++j)
                area += histogram.GetValue(0, j) * width;
            histogram.DivideDouble(area);
        }
    Stamp(m_binCenters);
    for (IDatatype* output : m_outputs)
        Stamp(output);
    if (m_resetOnGeneration->GetValue())
        m_sequence.clear();
    m_pending = false;
}

bool CHistGenerator::OnExecute()
{
    try {
        const std::lock_guard<std::mutex> lock(m_lock);
        if (IsNewInput(m_input, true)) {
            Keep(m_input->GetValue(), false, m_maximumDimension->GetValue());
        }
        if (m_pending && !m_sequence.empty())
            Generate();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CHistGenerator::OnDone()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_input = nullptr;
    m_outputs.clear();
    m_binCenters = nullptr;
}

}  // namespace Qev
