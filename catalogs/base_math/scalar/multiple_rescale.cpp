#include "catalogs/base_math/scalar/multiple_rescale.h"

#include <cstdio>
#include <limits>

#include "kernel/objects/datatype_helpers.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {

struct RangeTexts {
    const char* id;
    const char* name;
    const char* description;
};
// In declaration order, which is the order of a record's slots.
constexpr RangeTexts kRangeTexts[] = {
    {"start_input_%02d", "StartInput%02d", "Start input %02d value."},
    {"end_input_%02d", "EndInput%02d", "End input %02d value."},
    {"start_output_%02d", "StartOutput%02d", "Start output %02d value."},
    {"end_output_%02d", "EndOutput%02d", "End output %02d value."},
};

std::string Indexed(const char* format, std::int32_t index)
{
    char text[128];
    std::snprintf(text, sizeof text, format, index);
    return text;
}

}  // namespace

CMultipleRescale::CMultipleRescale(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) { ActivateOn({}); }

void CMultipleRescale::InitSignature()
{
    RegisterKernelInput(pin_info("input").name("Input").description("Input value. "), "double");
    SetActivatingInput("input", true);
    RegisterKernelOutput(pin_info("output").name("Output").description("Output rescaled value."), "double");
    pin_info intervals("interval_number");
    intervals.name("IntervalNumber").description("Number of intervals.").design_time(true).run_time(false);
    intervals.int_domain(true).upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    m_intervals = RegisterIntParameter(intervals, kDefaultIntervals);
    SetIntervalNumber(kDefaultIntervals);
}

void CMultipleRescale::SetIntervalNumber(std::int32_t count)
{
    for (std::size_t i = 0; i < m_ranges.size(); ++i)
        for (const std::size_t slot : {0u, 2u, 1u, 3u})
            RemoveParameter(Indexed(kRangeTexts[slot].id, static_cast<std::int32_t>(i)).c_str());
    m_ranges.clear();
    for (std::int32_t j = 0; j < count; ++j) {
        RangeParameters range{};
        for (std::size_t slot = 0; slot < range.size(); ++slot) {
            const RangeTexts& texts = kRangeTexts[slot];
            range[slot] = RegisterDoubleParameter(pin_info(Indexed(texts.id, j))
                                                      .name(Indexed(texts.name, j))
                                                      .description(Indexed(texts.description, j))
                                                      .design_time(true)
                                                      .run_time(true),
                                                  0.0);
        }
        m_ranges.push_back(range);
    }
}

void CMultipleRescale::RebindRanges(std::int32_t count)
{
    m_ranges.assign(static_cast<std::size_t>(std::max(count, 0)), RangeParameters{});
    for (std::size_t j = 0; j < m_ranges.size(); ++j)
        for (std::size_t slot = 0; slot < 4; ++slot)
            m_ranges[j][slot] =
                GetParameterDatatype<IDouble>(Indexed(kRangeTexts[slot].id, static_cast<std::int32_t>(j)).c_str());
}

void CMultipleRescale::CheckSignature()
{
    GetInputSignature("input");
    GetOutputSignature("output");
    m_intervals = GetParameterDatatype<IInt>("interval_number");
    RebindRanges(m_intervals->GetValue());
    SetActivatingInput("input", true);
}

void CMultipleRescale::OnChangedParameter(const std::string& id)
{
    if (id != "interval_number")
        return;
    SetIntervalNumber(m_intervals->GetValue());
    FireSignatureChanged();
}

bool CMultipleRescale::OnInit()
{
    try {
        m_input = GetInputDatatype<IDouble>("input");
        m_output = GetOutputDatatype<IDouble>("output");
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CMultipleRescale::OnExecute()
{
    const double x = m_input->GetValue();
    double bestGap = std::numeric_limits<double>::infinity();
    for (const RangeParameters& range : m_ranges) {
        const double a = range[0]->GetValue();
        const double b = range[1]->GetValue();
        const double c = range[2]->GetValue();
        const double d = range[3]->GetValue();
        if ((a <= x && x <= b) || (b <= x && x <= a)) {
            if (b - a == 0) {
                NotifyMessage(MESSAGE_LEVEL_MESSAGE, "Division by 0. Verify ranges.");
                return true;
            }
            m_output->SetValue((x - a) * ((d - c) / (b - a)) + c);
            CopyTimeAttributes(m_output, m_input, PassTime());
            return true;
        }
        if (x <= a && x < b) {
            if (a - x < bestGap) {
                bestGap = a - x;
                m_output->SetValue(c);
            }
        } else if (x > a && x >= b) {
            if (x - b < bestGap) {
                bestGap = x - b;
                m_output->SetValue(d);
            }
        }
    }
    Stamp(m_output);
    return true;
}

void CMultipleRescale::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
