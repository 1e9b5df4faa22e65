#include "catalogs/auditory/filter_bank.h"

#include <algorithm>
#include <cmath>

#include "catalogs/auditory/auditory_messages.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/pin_info.h"
#include "qev/IAudioBufferInitInfo.h"
#include "qev/IInitInfos.h"
#include "sdk/ipp_exception.h"

namespace Qev {

namespace {
constexpr const char* kFilter = "filter";
constexpr const char* kCustomFilter = "custom_filter";
constexpr const char* kChannel = "channel_index";
constexpr const char* kInput = "input_buffer";
constexpr const char* kOutput = "output_buffer";
constexpr std::int32_t kSections = 4;
constexpr std::ptrdiff_t kB0 = 6;

using namespace auditory;

void Fill(IMatrix<double>& matrix, const std::vector<CoefficientRow>& rows)
{
    for (std::size_t r = 0; r < rows.size(); ++r)
        std::copy(rows[r].begin(), rows[r].end(), matrix.GetRowData(static_cast<std::int32_t>(r)));
}
}  // namespace

CFilterBank::CFilterBank(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

void CFilterBank::InitSignature()
{
    pin_info filter(kFilter);
    filter.name(IDS_FILTER).description(IDS_FILTER_DESCRIPTION).run_time(false);
    std::vector<std::string> items = {"Custom"};
    for (const BuiltInBank& bank : kBuiltInBanks)
        items.push_back(BankItemText(bank));
    filter.combo(items, true, true);
    RegisterIntParameter(filter, kDefaultFilter);

    RegisterParameter(pin_info(kCustomFilter)
                          .name(IDS_CUSTOM_FILTER)
                          .description(IDS_CUSTOM_FILTER_DESCRIPTION)
                          .double_matrix_type()
                          .init_info(DefaultCustomShape().get())
                          .run_time(true));
    Fill(*GetParameterDatatype<IMatrix<double>>(kCustomFilter), BankRows(kBuiltInBanks[0]));

    pin_info channel(kChannel);
    channel.name(IDS_CHANNEL_INDEX).description(IDS_CHANNEL_INDEX_DESCRIPTION);
    channel.int_domain(true).lower_bound(0, true);
    RegisterIntParameter(channel, kDefaultChannel);

    RegisterInput(kInput, IDS_BANK_INPUT, IDS_BANK_INPUT_DESCRIPTION, "base", "audio_buffer", true, true, 0);
    RegisterOutput(kOutput, IDS_BANK_OUTPUT, IDS_BANK_OUTPUT_DESCRIPTION, "base", "audio_buffer");
    TakeParameters();
}

void CFilterBank::TakeParameters()
{
    m_filter = GetParameterDatatype<IInt>(kFilter);
    m_custom = GetParameterDatatype<IDatatype>(kCustomFilter);
    m_channel = GetParameterDatatype<IInt>(kChannel);
}

counted<IDatatypeInitInfo> CFilterBank::DefaultCustomShape()
{
    counted<IDatatypeInitInfo> shape = NewInitInfo<IDatatypeInitInfo>("kernel", "double-matrix");
    auto& size = *interface_cast<IMatrixInitInfo>(shape.get());
    size.rows = static_cast<std::int32_t>(BankRows(kBuiltInBanks[0]).size());
    size.columns = kCoefficients;
    return shape;
}

void CFilterBank::CheckSignature()
{
    TakeParameters();
    if (!GetInputSignature(kInput)->IsReadWrite())
        throw CLogicExceptionImpl("The stored input \"%s\" is not modified in place.\n", kInput);
    GetOutputSignature(kOutput);
    // A patch file holds no check of the matrix: one that a change would
    // refuse gives way to the first built-in bank, its first value.
    if (!IsCoefficientMatrix(m_custom))
        ReplaceStoredValueWith(kCustomFilter, CustomMatrixRefusal(), [this](IDatatype* matrix) {
            matrix->Done();
            matrix->Init(DefaultCustomShape().get());
            Fill(*interface_cast<IMatrix<double>>(matrix), BankRows(kBuiltInBanks[0]));
        });
}

std::string CFilterBank::CustomMatrixRefusal()
{
    return "the custom filter must be a matrix of " + std::to_string(kCoefficients) +
           " columns and at least one row of finite numbers, B0 (the seventh) not 0";
}

void CFilterBank::DoneSignature()
{
    m_filter = nullptr;
    m_custom = nullptr;
    m_channel = nullptr;
}

bool CFilterBank::IsCoefficientMatrix(IDatatype* value)
{
    auto* matrix = dynamic_cast<IMatrix<double>*>(value);
    if (!matrix || matrix->GetCols() != kCoefficients || matrix->GetRows() < 1)
        return false;
    const double* items = matrix->GetData();
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(matrix->GetRows()) * kCoefficients;
    if (!std::all_of(items, items + count, [](double x) { return std::isfinite(x); }))
        return false;
    // B0 divides every section.
    for (std::ptrdiff_t at = kB0; at < count; at += kCoefficients)
        if (items[at] == 0.0)
            return false;
    return true;
}

bool CFilterBank::OnChangingParameter(const std::string& id, IDatatype* value)
{
    return id != kCustomFilter || IsCoefficientMatrix(value) || RefuseValue(CustomMatrixRefusal());
}

void CFilterBank::OnChangedParameter(const std::string& id)
{
    if (id != kCustomFilter)
        return;
    try {
        BuildFilters();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

std::vector<CoefficientRow> CFilterBank::ChosenRows() const
{
    const std::int32_t item = m_filter->GetValue();
    if (item > 0 && item <= static_cast<std::int32_t>(kBuiltInBanks.size()))
        return BankRows(kBuiltInBanks[static_cast<std::size_t>(item - 1)]);
    if (item != kCustom)
        throw CLogicExceptionImpl("Unknown filter %d.\n", item);
    // A stored patch may hold a matrix that no value check saw.
    if (!IsCoefficientMatrix(m_custom))
        throw CLogicExceptionImpl("The custom filter must be a matrix of %d columns and at least one row of finite "
                                  "numbers, B0 (the seventh) not 0.\n",
                                  kCoefficients);
    const auto& matrix = *interface_cast<IMatrix<double>>(m_custom);
    std::vector<CoefficientRow> rows(static_cast<std::size_t>(matrix.GetRows()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        std::copy_n(matrix.GetRowData(static_cast<std::int32_t>(r)), kCoefficients, rows[r].begin());
    return rows;
}

void CFilterBank::BuildFilters()
{
    if (!IsRunning())
        return;
    m_filters.clear();
    for (const CoefficientRow& row : ChosenRows()) {
        const std::array<double, 24> taps = SectionTaps(row);
        std::unique_ptr<prim::BiquadCascade> cascade;
        CheckIppStatus(prim::BiquadCascade::create(taps.data(), kSections, nullptr, &cascade));
        m_filters.push_back(std::move(cascade));
    }
}

bool CFilterBank::OnInit()
{
    try {
        m_inputDatatype = GetInputSignature(kInput)->GetDatatype();
        GetInputDatatype<IAudioBuffer>(kInput);
        m_input = GetInputDatatype<IStaticTimeSeries>(kInput);
        GetOutputDatatype<IAudioBuffer>(kOutput);
        m_output = GetOutputSignature(kOutput)->GetDatatype();
        m_outputSamples = GetOutputDatatype<IStaticTimeSeries>(kOutput);
        BuildFilters();
        const auto* format = interface_cast<IAudioBufferInitInfo>(m_inputDatatype->GetInitInfo());
        counted<IAudioBufferInitInfo> info = NewInitInfo<IAudioBufferInitInfo>("base", "audio_buffer");
        info->SetSamplingRate(format->GetSamplingRate());
        info->SetSamplesPerChannel(format->GetSamplesPerChannel());
        info->SetChannels(static_cast<std::int32_t>(m_filters.size()));
        m_output->Done();
        m_output->Init(info.get());
        m_outputChannels = static_cast<std::int32_t>(m_filters.size());
        m_samples = m_input->GetNumSamples();
        m_lastChannel = m_input->GetNumChannels() - 1;
        if (m_filter->GetValue() != kCustom)
            EnableParameter(kCustomFilter, false);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CFilterBank::OnExecute()
{
    const std::int32_t samples = m_input->GetNumSamples();
    if (samples != m_samples) {
        NotifyWarning("Input skipped: %d samples a channel, the block was initialized for %d.\n", samples, m_samples);
        return true;
    }
    const std::int32_t channel = std::clamp(m_channel->GetValue(), 0, std::max(m_input->GetNumChannels() - 1, 0));
    double* x = m_input->GetChannelData(channel);
    for (std::int32_t i = 0; i < samples; ++i)
        x[i] += kOffset;
    // A custom matrix of more rows than at Init has filters past the output's
    // channels: the audio buffer refuses the first of them.
    for (std::size_t i = 0; i < m_filters.size(); ++i)
        CheckIppStatus(m_filters[i]->filter(x, m_outputSamples->GetChannelData(static_cast<std::int32_t>(i)), samples));
    CopyTimeAttributes(m_output, m_inputDatatype, PassTime());
    return true;
}

void CFilterBank::OnDone()
{
    m_filters.clear();
    m_input = nullptr;
    m_inputDatatype = nullptr;
    m_output = nullptr;
    m_outputSamples = nullptr;
    if (m_filter && m_filter->GetValue() != kCustom)
        EnableParameter(kCustomFilter, true);
}

}  // namespace Qev
