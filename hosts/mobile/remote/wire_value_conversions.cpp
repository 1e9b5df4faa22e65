#include "hosts/mobile/remote/wire_value_conversions.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>

namespace Qev::mobile {
namespace {

std::optional<int> intFromWholeText(const std::string& text)
{
    int result = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, result);
    if (error != std::errc{} || stop != end || text.empty())
        return std::nullopt;
    return result;
}

std::optional<double> doubleFromWholeText(const std::string& text)
{
    double result = 0.0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, result);
    if (error != std::errc{} || stop != end || text.empty())
        return std::nullopt;
    return result;
}

std::optional<int> intTowardZero(double value)
{
    // Only doubles whose truncation an int holds convert.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return std::nullopt;
    return static_cast<int>(value);
}

// One visitor per conversion, over every alternative of both variants.
template <class Result>
struct Conversion {
    Result operator()(bool flag) const;
    Result operator()(int number) const;
    Result operator()(double number) const;
    Result operator()(const std::string& text) const;
    Result operator()(const Qev::memory_block& block) const;
    // Triggers, times, matrices, points, sizes, rectangles: the default
    // (no value for the try forms).
    template <class Other>
    Result operator()(const Other&) const { return Result{}; }
};

template <>
bool Conversion<bool>::operator()(bool flag) const { return flag; }
template <>
bool Conversion<bool>::operator()(int number) const { return number != 0; }
template <>
bool Conversion<bool>::operator()(double number) const { return number != 0.0; }
template <>
bool Conversion<bool>::operator()(const std::string& text) const
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size())).toLowerCase() == "true";
}
template <>
bool Conversion<bool>::operator()(const Qev::memory_block& block) const { return !block.bytes.empty(); }

template <>
std::optional<int> Conversion<std::optional<int>>::operator()(bool flag) const { return flag ? 1 : 0; }
template <>
std::optional<int> Conversion<std::optional<int>>::operator()(int number) const { return number; }
template <>
std::optional<int> Conversion<std::optional<int>>::operator()(double number) const { return intTowardZero(number); }
template <>
std::optional<int> Conversion<std::optional<int>>::operator()(const std::string& text) const { return intFromWholeText(text); }
template <>
std::optional<int> Conversion<std::optional<int>>::operator()(const Qev::memory_block&) const { return std::nullopt; }

template <>
std::optional<double> Conversion<std::optional<double>>::operator()(bool flag) const { return flag ? 1.0 : 0.0; }
template <>
std::optional<double> Conversion<std::optional<double>>::operator()(int number) const { return number; }
template <>
std::optional<double> Conversion<std::optional<double>>::operator()(double number) const { return number; }
template <>
std::optional<double> Conversion<std::optional<double>>::operator()(const std::string& text) const { return doubleFromWholeText(text); }
template <>
std::optional<double> Conversion<std::optional<double>>::operator()(const Qev::memory_block&) const { return std::nullopt; }

template <>
juce::String Conversion<juce::String>::operator()(bool flag) const { return flag ? "true" : "false"; }
template <>
juce::String Conversion<juce::String>::operator()(int number) const { return juce::String(number); }
template <>
juce::String Conversion<juce::String>::operator()(double number) const { return doubleToValueText(number); }
template <>
juce::String Conversion<juce::String>::operator()(const std::string& text) const
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}
template <>
juce::String Conversion<juce::String>::operator()(const Qev::memory_block&) const { return {}; }

template <class Result, class Value>
Result convert(const Value& value)
{
    const Conversion<Result> visitor;
    return boost::apply_visitor([&](const auto& alternative) { return visitor(alternative); }, value);
}

}  // namespace

juce::String doubleToValueText(double value)
{
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", 17, value);
    return text;
}

bool valueToBool(const Qev::parameter_value& value) { return convert<bool>(value); }
bool valueToBool(const Qev::output_value& value) { return convert<bool>(value); }

std::optional<int> tryValueToInt(const Qev::parameter_value& value) { return convert<std::optional<int>>(value); }
std::optional<int> tryValueToInt(const Qev::output_value& value) { return convert<std::optional<int>>(value); }
int valueToInt(const Qev::parameter_value& value) { return tryValueToInt(value).value_or(0); }
int valueToInt(const Qev::output_value& value) { return tryValueToInt(value).value_or(0); }

std::optional<double> tryValueToDouble(const Qev::parameter_value& value) { return convert<std::optional<double>>(value); }
std::optional<double> tryValueToDouble(const Qev::output_value& value) { return convert<std::optional<double>>(value); }
double valueToDouble(const Qev::parameter_value& value) { return tryValueToDouble(value).value_or(0.0); }
double valueToDouble(const Qev::output_value& value) { return tryValueToDouble(value).value_or(0.0); }

juce::String valueToText(const Qev::parameter_value& value) { return convert<juce::String>(value); }
juce::String valueToText(const Qev::output_value& value) { return convert<juce::String>(value); }

}  // namespace Qev::mobile
