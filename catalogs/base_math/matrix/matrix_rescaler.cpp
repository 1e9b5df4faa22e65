#include "catalogs/base_math/matrix/matrix_rescaler.h"
#include "sdk/block_limits.h"

#include <algorithm>
#include <cstdio>

namespace Qev {

namespace math {

double Rescale(double x, double start, double end, double startOut, double endOut)
{
    if ((start <= x && x <= end) || (end <= x && x <= start)) {
        if (end - start == 0)
            return startOut;
        return (endOut - startOut) / (end - start) * (x - start) + startOut;
    }
    if (end >= start)
        return x < start ? startOut : endOut;
    return x < end ? endOut : startOut;
}

}  // namespace math

using namespace math;

namespace {

// The ids, names and descriptions of element n's parameters.
struct ElementTexts {
    std::string range;
    std::string rangeName;
    std::string start;
    std::string end;
    std::string element;
    std::string elementName;
    std::string index;

    explicit ElementTexts(std::int32_t n)
    {
        char buffer[128];
        std::snprintf(buffer, 64, "range_%02d", n);
        range = buffer;
        std::snprintf(buffer, 64, "Range%02d", n);
        rangeName = buffer;
        std::snprintf(buffer, sizeof buffer, "Begin of th input range of the %02d element (column/row) ", n);
        start = buffer;
        std::snprintf(buffer, sizeof buffer, "End of the range of the %02d element (column/row) ", n);
        end = buffer;
        std::snprintf(buffer, 64, "element_%02d", n);
        element = buffer;
        std::snprintf(buffer, 64, "Element%02d", n);
        elementName = buffer;
        std::snprintf(buffer, sizeof buffer, "Index of the element (column/row) %02d.", n);
        index = buffer;
    }
};

// The four range parameters in their order: id suffix, name suffix, which
// description, description suffix, default value.
struct RangeParameter {
    const char* idSuffix;
    const char* nameSuffix;
    bool startText;
    const char* descriptionSuffix;
    double value;
};
constexpr RangeParameter kRangeParameters[] = {
    {"_start", "Start", true, " start", 0.0},
    {"_end", "End", false, " end", 1.0},
    {"_start_out", "StartOut", true, " out", 0.0},
    {"_end_out", "EndOut", false, " out", 1.0},
};

}  // namespace

CMatrixRescaler::CMatrixRescaler(const OBJECT_CREATIONCTX* context) : CMatrixBlock(context)
{
    ActivateOn({"input_matrix"});
}

void CMatrixRescaler::AddElementParameters(std::int32_t n)
{
    const ElementTexts texts(n);
    IDouble* ranges[4] = {};
    for (std::size_t r = 0; r < std::size(kRangeParameters); ++r) {
        const RangeParameter& p = kRangeParameters[r];
        ranges[r] = RegisterDoubleParameter(pin_info(texts.range + p.idSuffix)
                                                .name(texts.rangeName + p.nameSuffix)
                                                .description((p.startText ? texts.start : texts.end) +
                                                             p.descriptionSuffix),
                                            p.value);
    }
    IInt* index = RegisterIntParameter(pin_info(texts.element).name(texts.elementName).description(texts.index), 0);
    m_elements[static_cast<std::size_t>(n)] = {ranges[0], ranges[1], ranges[2], ranges[3], index};
}

void CMatrixRescaler::TakeElementParameters(std::int32_t n)
{
    const ElementTexts texts(n);
    IDouble* ranges[4] = {};
    for (std::size_t r = 0; r < std::size(kRangeParameters); ++r)
        ranges[r] = GetParameterDatatype<IDouble>((texts.range + kRangeParameters[r].idSuffix).c_str());
    m_elements[static_cast<std::size_t>(n)] = {ranges[0], ranges[1], ranges[2], ranges[3],
                                               GetParameterDatatype<IInt>(texts.element.c_str())};
}

void CMatrixRescaler::RemoveElementParameters(std::int32_t n)
{
    const ElementTexts texts(n);
    for (const RangeParameter& p : kRangeParameters)
        RemoveParameter((texts.range + p.idSuffix).c_str());
    RemoveParameter(texts.element.c_str());
}

void CMatrixRescaler::InitSignature()
{
    RegisterKernelInput(pin_info("input_matrix").name("InputMatrix").description("Input matrix. It will be rescaled."),
                        kDoubleMatrix);
    RegisterKernelOutput(pin_info("output_matrix").name("OutputMatrix").description("Output rescaled matrix."),
                         kDoubleMatrix);
    pin_info mode("rescale_mode");
    mode.name("RescaleMode")
        .description("Mode of rescaling. The block can rescale columns or rows. According to this, parameter Ranges "
                     "is used to rescale columsn or rows.")
        .run_time(false)
        .combo({"RescaleColumns", "RescaleRows"}, true, true);
    m_mode = RegisterIntParameter(mode, kColumns);
    pin_info count("num_elements");
    count.name("NumElements")
        .description("Number of elements (columns/rows) to rescale. If NumElements is smaller than columns/rows of "
                     "the matrix, remaining elements are not rescaled. If it's bigger , all the elements are "
                     "rescaled.")
        .run_time(false)
        .int_domain(true)
        .lower_bound(1, true)
        .upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    m_count = RegisterIntParameter(count, 1);
    m_elements.assign(1, RangeElement{});
    AddElementParameters(0);
}

void CMatrixRescaler::CheckSignature()
{
    GetInputSignature("input_matrix");
    GetOutputSignature("output_matrix");
    m_mode = GetParameterDatatype<IInt>("rescale_mode");
    m_count = GetParameterDatatype<IInt>("num_elements");
    const std::int32_t count = m_count->GetValue();
    if (count < 1)
        throw CLogicExceptionImpl();
    m_elements.clear();
    // The element's parameters are looked up one by one: a stored count far
    // beyond the parameters the block has ends at the first missing one.
    for (std::int32_t n = 0; n < count; ++n) {
        m_elements.emplace_back();
        TakeElementParameters(n);
    }
}

void CMatrixRescaler::OnChangedParameter(const std::string& id)
{
    // The element parameters follow design-time parameters only: nothing changes while the patch runs.
    if (IsRunning() || id != "num_elements")
        return;
    const std::int32_t count = m_count->GetValue();
    const auto current = static_cast<std::int32_t>(m_elements.size());
    if (count > current) {
        m_elements.resize(static_cast<std::size_t>(count));
        for (std::int32_t n = current; n < count; ++n)
            AddElementParameters(n);
    }
    for (std::int32_t n = current - 1; n >= count; --n) {
        m_elements.pop_back();
        RemoveElementParameters(n);
    }
    FireSignatureChanged();
}

bool CMatrixRescaler::OnInit()
{
    try {
        m_rescaleMode = m_mode->GetValue();
        m_elementCount = std::min(m_count->GetValue(), static_cast<std::int32_t>(m_elements.size()));
        m_input = GetInputDatatype<IDoubleMatrix>("input_matrix");
        m_output = GetOutputDatatype<IDoubleMatrix>("output_matrix");
        m_output->Init(m_input->GetInitInfo());
        m_shape = InitShapeOf(m_input);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CMatrixRescaler::OnExecute()
{
    try {
        const IMatrix<double>& input = MatrixView<double>(m_input);
        if (!KeepsShape("RescaleMatrix", m_shape, ShapeOf(input)))
            return false;
        m_output->CopyFrom(m_input);
        IMatrix<double>& output = MatrixView<double>(m_output);
        const bool columns = m_rescaleMode == kColumns;
        const std::int32_t lines = columns ? m_shape.columns : m_shape.rows;
        const std::int32_t items = columns ? m_shape.rows : m_shape.columns;
        const std::int32_t processed = std::min(m_elementCount, lines);
        for (std::int32_t n = 0; n < processed; ++n) {
            const RangeElement& element = m_elements[static_cast<std::size_t>(n)];
            const std::int32_t line = element.index->GetValue();
            if (line < 0 || line >= lines)
                continue;
            const double start = element.start->GetValue();
            const double end = element.end->GetValue();
            const double startOut = element.startOut->GetValue();
            const double endOut = element.endOut->GetValue();
            for (std::int32_t k = 0; k < items; ++k) {
                const std::int32_t row = columns ? k : line;
                const std::int32_t column = columns ? line : k;
                output.SetValue(row, column, Rescale(input.GetValue(row, column), start, end, startOut, endOut));
            }
        }
        Stamp(m_output);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CMatrixRescaler::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
