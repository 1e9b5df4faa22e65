#include "catalogs/base/random_generator.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "catalogs/base/base_messages.h"
#include "catalogs/base/random_distribution_sets.h"
#include "kernel/datatypes/number_texts.h"
#include "kernel/objects/object_impl.h"
#include "kernel/objects/sdk_utilities.h"
#include "kernel/objects/serialize_impl.h"
#include "sdk/lab_calls.h"

namespace Qev {

using namespace base;

// The block's private data: the text form of the block's parameter texts.
class CRandomGeneratorPrivateData final : public CObjectImpl<CSerializeImpl<ISerialize>> {
public:
    CRandomGeneratorPrivateData(const OBJECT_CREATIONCTX* context, CRandomGenerator* block)
        : CObjectImpl(context), m_block(block)
    {
    }
    char* SerializeAsText() override { return strdup(m_block ? m_block->SavedTexts().c_str() : ""); }
    bool UnserializeFromText(const char* text) override { return m_block && text && m_block->LoadTexts(text); }
    // The block is going: a reference held elsewhere reads nothing of it.
    void Detach() { m_block = nullptr; }

private:
    CRandomGenerator* m_block;
};

namespace {

constexpr char kSeparator = ';';
constexpr char kEscape = '\\';

std::int32_t Truncated(double x)
{
    if (std::isnan(x))
        return 0;
    constexpr double kLow = std::numeric_limits<std::int32_t>::min();
    constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(x <= kLow ? kLow : x >= kHigh ? kHigh : std::trunc(x));
}

// One value of a parameter text (no locale takes part): an int, or a real
// number kept in single precision.
bool Read(std::string_view token, bool integer, std::vector<double>& values)
{
    const char* end = token.data() + token.size();
    if (integer) {
        std::int32_t n = 0;
        const auto [at, error] = std::from_chars(token.data(), end, n);
        if (error != std::errc() || at != end)
            return false;
        values.push_back(n);
    } else {
        float x = 0;
        const auto [at, error] = std::from_chars(token.data(), end, x);
        if (error != std::errc() || at != end)
            return false;
        values.push_back(x);
    }
    return true;
}

const Distribution& DistributionAt(std::int32_t index)
{
    if (index < 0 || index >= CRandomGenerator::kDistributionCount)
        throw CLogicExceptionImpl(" CRandomGeneratorsFactory::CreateInstance -- Unexpected distribution selected.");
    return Distributions()[static_cast<std::size_t>(index)];
}

}  // namespace

CRandomGenerator::CRandomGenerator(const OBJECT_CREATIONCTX* context)
    : CBaseBlock(context), m_privateData(new CRandomGeneratorPrivateData(context, this))
{
    ActivateOn({"SyncIn"});
    m_texts.fill(kNotAvailable);
}

CRandomGenerator::~CRandomGenerator() { m_privateData->Detach(); }

ISerialize* CRandomGenerator::GetPrivateData() { return m_privateData.get(); }
const ISerialize* CRandomGenerator::GetPrivateData() const { return m_privateData.get(); }

std::string CRandomGenerator::SavedTexts()
{
    if (m_sampler)
        m_texts[static_cast<std::size_t>(m_index)] = SaveParametersAsText();
    return JoinEscapedStrings({m_texts.begin(), m_texts.end()}, kSeparator, kEscape);
}

bool CRandomGenerator::LoadTexts(const std::string& text)
{
    try {
        const std::vector<std::string> parts = SplitEscapedString(text, kSeparator, kEscape);
        if (parts.size() != m_texts.size())
            return false;
        std::copy(parts.begin(), parts.end(), m_texts.begin());
        return true;
    } catch (const IException&) {
    } catch (const std::exception&) {
    }
    return false;
}

void CRandomGenerator::DeclareOutput(bool integer)
{
    RegisterKernelOutput(pin_info("RandomOutput").name(IDS_RANDOM_OUTPUT).description(IDS_RANDOM_OUTPUT_DESCRIPTION),
                         integer ? "int" : "double");
}

void CRandomGenerator::InitSignature()
{
    RegisterKernelInput(pin_info("SyncIn").name(IDS_RANDOM_SYNC).description(IDS_RANDOM_SYNC_DESCRIPTION),
                        "generic_datatype");
    DeclareOutput(false);
    pin_info outputType("OutputType");
    outputType.name(IDS_RANDOM_OUTPUT_TYPE)
        .description(IDS_RANDOM_OUTPUT_TYPE_DESCRIPTION)
        .run_time(false)
        .combo({"Real", "Integer"}, true, true);
    m_outputTypeParameter = RegisterIntParameter(outputType, 0);
    std::vector<std::string> names;
    for (const Distribution& distribution : Distributions())
        names.emplace_back(distribution.name);
    pin_info distribution("Distribution");
    distribution.name(IDS_RANDOM_DISTRIBUTION)
        .description(IDS_RANDOM_DISTRIBUTION_DESCRIPTION)
        .run_time(false)
        .combo(names, true, true);
    m_distribution = RegisterIntParameter(distribution, kDefaultDistribution);
    Select(m_distribution->GetValue());
    DeclareDistributionParameters();
}

void CRandomGenerator::CheckSignature()
{
    GetInputSignature("SyncIn");
    GetOutputSignature("RandomOutput");
    m_outputTypeParameter = GetParameterDatatype<IInt>("OutputType");
    m_distribution = GetParameterDatatype<IInt>("Distribution");
    Select(m_distribution->GetValue());
    // The stored values are only looked up: the parameter text that follows
    // gives the parameters and the sampler their values.
    ParameterValues();
    LoadParametersFromText(m_texts[static_cast<std::size_t>(m_index)]);
}

void CRandomGenerator::DoneSignature()
{
    m_outputTypeParameter = nullptr;
    m_distribution = nullptr;
}

void CRandomGenerator::Select(std::int32_t index)
{
    const Distribution& distribution = DistributionAt(index);
    m_sampler = distribution.create();
    m_index = index;
    if (GetLayout())
        SetBlockBitmap(distribution.bitmap);
    NotifyBitmapChanged();
}

void CRandomGenerator::DeclareDistributionParameters()
{
    for (const DistributionParameter& p : DistributionAt(m_index).parameters) {
        pin_info info(p.id);
        info.name(p.name).description(p.description);
        if (p.integer) {
            if (p.positive)
                info.int_domain(true).lower_bound(0, false);
            RegisterIntParameter(info, static_cast<std::int32_t>(p.defaultValue));
        } else {
            if (p.positive)
                info.double_domain(true).lower_bound(0, false);
            RegisterDoubleParameter(info, p.defaultValue);
        }
    }
}

void CRandomGenerator::RemoveDistributionParameters()
{
    for (const DistributionParameter& p : DistributionAt(m_index).parameters)
        RemoveParameter(p.id);
}

std::vector<double> CRandomGenerator::ParameterValues()
{
    std::vector<double> values;
    for (const DistributionParameter& p : DistributionAt(m_index).parameters)
        values.push_back(p.integer ? GetParameterDatatype<IInt>(p.id)->GetValue()
                                   : GetParameterDatatype<IDouble>(p.id)->GetValue());
    return values;
}

void CRandomGenerator::SetParameterValues(const std::vector<double>& values)
{
    const auto& parameters = DistributionAt(m_index).parameters;
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].integer)
            GetParameterDatatype<IInt>(parameters[i].id)->SetValue(static_cast<std::int32_t>(values[i]));
        else
            GetParameterDatatype<IDouble>(parameters[i].id)->SetValue(values[i]);
}

void CRandomGenerator::Apply(const std::vector<double>& values)
{
    if (!m_sampler)
        throw CLogicExceptionImpl("CRandomGeneratorBase::Init -- The random generator is not correctly initialized.\n");
    CallLab([&] { DistributionAt(m_index).apply(*m_sampler, values); });
}

std::string CRandomGenerator::SaveParametersAsText()
{
    const auto& parameters = DistributionAt(m_index).parameters;
    const std::vector<double> values = ParameterValues();
    std::string text;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        text += i ? " " : "";
        text += parameters[i].integer ? datatypes::FormatInt(static_cast<std::int32_t>(values[i]))
                                      : datatypes::FormatFixed(static_cast<float>(values[i]), 6);
    }
    return text;
}

void CRandomGenerator::LoadParametersFromText(const std::string& text)
{
    const auto& parameters = DistributionAt(m_index).parameters;
    std::vector<double> defaults;
    for (const DistributionParameter& p : parameters)
        defaults.push_back(static_cast<float>(p.defaultValue));
    std::vector<double> values;
    if (text != kNotAvailable) {
        // The values separated by blanks, read without a locale.
        std::string_view rest = text;
        for (const DistributionParameter& p : parameters) {
            rest = datatypes::TrimSpaces(rest);
            const std::string_view token = rest.substr(0, rest.find(' '));
            rest.remove_prefix(token.size());
            if (!Read(token, p.integer, values))
                break;
        }
    }
    if (values.size() != parameters.size())
        values = defaults;
    // The bounded distributions keep their range in order.
    if (parameters.size() >= 2 && std::string(parameters[0].id) == "MinOutput" && values[0] > values[1])
        std::swap(values[0], values[1]);
    try {
        Apply(values);
    } catch (const IException&) {
        // A value the sampler refuses: the distribution's defaults.
        values = defaults;
        Apply(values);
    }
    SetParameterValues(values);
}

void CRandomGenerator::OnChangedParameter(const std::string& id)
{
    try {
        if (id == "Distribution") {
            const std::int32_t index = m_distribution->GetValue();
            DistributionAt(index);
            if (m_sampler) {
                m_texts[static_cast<std::size_t>(m_index)] = SaveParametersAsText();
                RemoveDistributionParameters();
                m_sampler.reset();
            }
            Select(index);
            DeclareDistributionParameters();
            LoadParametersFromText(m_texts[static_cast<std::size_t>(m_index)]);
            FireSignatureChanged();
        } else if (id == "OutputType") {
            Signature().RemoveOutput("RandomOutput");
            DeclareOutput(m_outputTypeParameter->GetValue() == 1);
            FireSignatureChanged();
        } else if (m_sampler) {
            for (const DistributionParameter& p : DistributionAt(m_index).parameters)
                if (id == p.id) {
                    Apply(ParameterValues());
                    break;
                }
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

bool CRandomGenerator::OnInit()
{
    try {
        m_outputType = m_outputTypeParameter->GetValue();
        m_realOutput = nullptr;
        m_intOutput = nullptr;
        if (m_outputType == 0)
            m_realOutput = GetOutputDatatype<IDouble>("RandomOutput");
        else
            m_intOutput = GetOutputDatatype<IInt>("RandomOutput");
        if (!m_sampler)
            return false;
        m_sampler->Initialize();
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CRandomGenerator::OnExecute()
{
    return Guarded(
        [&] {
            if (!m_sampler)
                return true;
            double x = 0;
            CallLab([&] { x = m_sampler->Compute(); });
            if (m_realOutput) {
                m_realOutput->SetValue(x);
                Stamp(m_realOutput);
            } else if (m_intOutput) {
                m_intOutput->SetValue(Truncated(x));
                Stamp(m_intOutput);
            }
            return true;
        },
        true);
}

void CRandomGenerator::OnDone()
{
    m_realOutput = nullptr;
    m_intOutput = nullptr;
}

}  // namespace Qev
