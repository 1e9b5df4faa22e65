#include "catalogs/parameter_sweep/sweep_values.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Qev::sweep {

namespace {

constexpr std::size_t kLongTextBytes = 64 * 1024;

// Adds the value unless one of the same label or number is there already.
void AddInt(std::vector<SweepValue>& values, const std::string& label, std::int64_t value)
{
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return;
    if (std::any_of(values.begin(), values.end(), [&](const SweepValue& v) { return v.integer == value; }))
        return;
    SweepValue added;
    added.label = label;
    added.integer = value;
    added.text = std::to_string(value);
    values.push_back(added);
}

void AddDouble(std::vector<SweepValue>& values, const std::string& label, double value)
{
    const auto same = [&](const SweepValue& v) {
        return (std::isnan(value) && std::isnan(v.real)) || v.real == value;
    };
    if (std::any_of(values.begin(), values.end(), same))
        return;
    SweepValue added;
    added.label = label;
    added.real = value;
    values.push_back(added);
}

void AddText(std::vector<SweepValue>& values, const std::string& label, const std::string& text)
{
    SweepValue added;
    added.label = label;
    added.text = text;
    values.push_back(added);
}

}  // namespace

std::vector<SweepValue> IntValues(const Bounds<std::int32_t>& bounds)
{
    std::vector<SweepValue> values;
    if (bounds.hasMin) {
        const std::int64_t lowest = bounds.min + (bounds.minExclusive ? 1 : 0);
        AddInt(values, "min", lowest);
        AddInt(values, "min-1", lowest - 1);
    }
    if (bounds.hasMax) {
        const std::int64_t highest = bounds.max - (bounds.maxExclusive ? 1 : 0);
        AddInt(values, "max", highest);
        AddInt(values, "max+1", highest + 1);
    }
    AddInt(values, "0", 0);
    AddInt(values, "-1", -1);
    AddInt(values, "1", 1);
    AddInt(values, "2^31-1", std::numeric_limits<std::int32_t>::max());
    AddInt(values, "-2^31", std::numeric_limits<std::int32_t>::min());
    SweepValue huge;
    huge.label = "2^63-1";
    huge.text = std::to_string(std::numeric_limits<std::int64_t>::max());
    huge.storedOnly = true;
    values.push_back(huge);
    return values;
}

std::vector<SweepValue> DoubleValues(const Bounds<double>& bounds)
{
    std::vector<SweepValue> values;
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    if (bounds.hasMin) {
        AddDouble(values, "min", bounds.min);
        AddDouble(values, "below min", std::nextafter(bounds.min, -kInfinity));
    }
    if (bounds.hasMax) {
        AddDouble(values, "max", bounds.max);
        AddDouble(values, "above max", std::nextafter(bounds.max, kInfinity));
    }
    AddDouble(values, "0", 0.0);
    AddDouble(values, "-1", -1.0);
    AddDouble(values, "NaN", std::numeric_limits<double>::quiet_NaN());
    AddDouble(values, "+inf", kInfinity);
    AddDouble(values, "-inf", -kInfinity);
    AddDouble(values, "2^31-1", 2147483647.0);
    AddDouble(values, "2^63-1", 9223372036854775807.0);
    AddDouble(values, "1e300", 1e300);
    AddDouble(values, "-1e300", -1e300);
    return values;
}

std::vector<SweepValue> BoolValues()
{
    std::vector<SweepValue> values(2);
    values[0].label = "false";
    values[1].label = "true";
    values[1].integer = 1;
    return values;
}

std::vector<SweepValue> StringValues(const HostileFiles& files)
{
    std::vector<SweepValue> values;
    AddText(values, "empty", "");
    AddText(values, "64 KiB", std::string(kLongTextBytes, 'x'));
    AddText(values, "not UTF-8", "\xff\xfe\xc0\x80 \xe2\x82");
    AddText(values, "FIFO", files.fifo);
    AddText(values, "folder", files.folder);
    AddText(values, "device", files.device);
    AddText(values, "missing file", files.missing);
    return values;
}

}  // namespace Qev::sweep
