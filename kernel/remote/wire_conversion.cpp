#include "kernel/remote/wire_conversion.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include <boost/lexical_cast.hpp>

namespace Qev::remote {

namespace {

constexpr const char* TAKES_INTEGER = "it takes an integer, such as 42 or -7";
constexpr const char* TAKES_NUMBER = "it takes a number, such as 2.5, -3 or 1e-3";
constexpr const char* TAKES_BOOLEAN = "it takes a boolean: true, false, 1 or 0";
constexpr const char* TAKES_TIME = "it takes a time: a number of seconds (0.25) or microseconds as get prints them "
                                   "(250000 us)";
// The most microseconds a kernel time (ticks of 100 ns in 64 bits) holds.
constexpr double MOST_MICROSECONDS = static_cast<double>(std::numeric_limits<TIME>::max() / 10);

std::int32_t WholeInt(double value)
{
    if (!std::isfinite(value) || value != std::trunc(value))
        throw ValueRefused(TAKES_INTEGER);
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        throw ValueRefused("it is outside the range of a 32-bit integer (-2147483648 to 2147483647)");
    return static_cast<std::int32_t>(value);
}

bool Parsed(const std::string& text, double& value)
{
    try {
        value = boost::lexical_cast<double>(text);
        return true;
    } catch (const boost::bad_lexical_cast&) {
        return false;
    }
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Truncated toward zero, as the seconds of the wire are.
time_duration MicrosecondsAsTime(double microseconds)
{
    if (!std::isfinite(microseconds) || std::fabs(microseconds) > MOST_MICROSECONDS)
        throw ValueRefused(TAKES_TIME);
    return boost::posix_time::microseconds(static_cast<std::int64_t>(microseconds));
}

time_duration SecondsAsTime(double seconds) { return MicrosecondsAsTime(seconds * 1e6); }

}  // namespace

time_duration Microseconds(TIME ticks) { return boost::posix_time::microseconds(ticks / 10); }
TIME Ticks(const time_duration& duration) { return static_cast<TIME>(duration.total_microseconds()) * 10; }

std::int32_t ToInt(const parameter_value& value)
{
    switch (value.which()) {
    case WIRE_TRIGGER: return 0;
    case WIRE_BOOL: return boost::get<bool>(value) ? 1 : 0;
    case WIRE_INT: return boost::get<int>(value);
    case WIRE_DOUBLE: return WholeInt(boost::get<double>(value));
    case WIRE_STRING: {
        double number = 0.0;
        if (!Parsed(boost::get<std::string>(value), number))
            throw ValueRefused(TAKES_INTEGER);
        return WholeInt(number);
    }
    default: throw ValueRefused(TAKES_INTEGER);
    }
}

double ToDouble(const parameter_value& value)
{
    switch (value.which()) {
    case WIRE_TRIGGER: return 0.0;
    case WIRE_BOOL: return boost::get<bool>(value) ? 1.0 : 0.0;
    case WIRE_INT: return boost::get<int>(value);
    case WIRE_DOUBLE: return boost::get<double>(value);
    case WIRE_STRING: {
        double number = 0.0;
        if (!Parsed(boost::get<std::string>(value), number))
            throw ValueRefused(TAKES_NUMBER);
        return number;
    }
    default: throw ValueRefused(TAKES_NUMBER);
    }
}

bool ToBool(const parameter_value& value)
{
    switch (value.which()) {
    case WIRE_TRIGGER: return false;
    case WIRE_BOOL: return boost::get<bool>(value);
    case WIRE_INT: {
        const int number = boost::get<int>(value);
        if (number == 0 || number == 1)
            return number == 1;
        throw ValueRefused(TAKES_BOOLEAN);
    }
    case WIRE_DOUBLE: {
        const double number = boost::get<double>(value);
        if (number == 0.0 || number == 1.0)
            return number == 1.0;
        throw ValueRefused(TAKES_BOOLEAN);
    }
    case WIRE_STRING: {
        const std::string text = Lower(boost::get<std::string>(value));
        if (text == "true" || text == "1")
            return true;
        if (text == "false" || text == "0")
            return false;
        throw ValueRefused(TAKES_BOOLEAN);
    }
    default: throw ValueRefused(TAKES_BOOLEAN);
    }
}

std::string ToText(const parameter_value& value)
{
    switch (value.which()) {
    case WIRE_BOOL: return boost::get<bool>(value) ? "true" : "false";
    case WIRE_INT: return std::to_string(boost::get<int>(value));
    case WIRE_DOUBLE: {
        char text[64];
        std::snprintf(text, sizeof text, "%.*g", 17, boost::get<double>(value));
        return text;
    }
    case WIRE_STRING: return boost::get<std::string>(value);
    default: return {};
    }
}

time_duration ToTime(const parameter_value& value)
{
    switch (value.which()) {
    case WIRE_TRIGGER: return time_duration(0, 0, 0);
    case WIRE_INT: return SecondsAsTime(boost::get<int>(value));
    case WIRE_DOUBLE: return SecondsAsTime(boost::get<double>(value));
    case WIRE_TIME: return boost::get<time_duration>(value);
    case WIRE_STRING: {
        std::string text = boost::get<std::string>(value);
        const bool micro = text.size() > 3 && text.compare(text.size() - 3, 3, " us") == 0;
        if (micro)
            text.resize(text.size() - 3);
        double number = 0.0;
        if (!Parsed(text, number))
            throw ValueRefused(TAKES_TIME);
        return micro ? MicrosecondsAsTime(number) : SecondsAsTime(number);
    }
    default: throw ValueRefused(TAKES_TIME);
    }
}

}  // namespace Qev::remote
