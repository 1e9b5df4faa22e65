#include "kernel/remote/wire_conversion.h"

#include <cctype>
#include <cstdio>

#include <boost/lexical_cast.hpp>

namespace Qev::remote {

time_duration Microseconds(TIME ticks) { return boost::posix_time::microseconds(ticks / 10); }
TIME Ticks(const time_duration& duration) { return static_cast<TIME>(duration.total_microseconds()) * 10; }

std::int32_t ToInt(const parameter_value& value)
{
    switch (value.which()) {
    case WIRE_BOOL: return boost::get<bool>(value) ? 1 : 0;
    case WIRE_INT: return boost::get<int>(value);
    case WIRE_DOUBLE: return static_cast<std::int32_t>(boost::get<double>(value));
    case WIRE_STRING: return boost::lexical_cast<std::int32_t>(boost::get<std::string>(value));
    default: return 0;
    }
}
double ToDouble(const parameter_value& value)
{
    switch (value.which()) {
    case WIRE_BOOL: return boost::get<bool>(value) ? 1.0 : 0.0;
    case WIRE_INT: return boost::get<int>(value);
    case WIRE_DOUBLE: return boost::get<double>(value);
    case WIRE_STRING: return boost::lexical_cast<double>(boost::get<std::string>(value));
    default: return 0.0;
    }
}
bool ToBool(const parameter_value& value)
{
    switch (value.which()) {
    case WIRE_BOOL: return boost::get<bool>(value);
    case WIRE_INT: return boost::get<int>(value) != 0;
    case WIRE_DOUBLE: return boost::get<double>(value) != 0.0;
    case WIRE_STRING: {
        std::string text = boost::get<std::string>(value);
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text == "true";
    }
    default: return false;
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
    case WIRE_INT: return boost::posix_time::seconds(boost::get<int>(value));
    case WIRE_DOUBLE: return boost::posix_time::microseconds(static_cast<std::int64_t>(boost::get<double>(value) * 1e6));
    case WIRE_TIME: return boost::get<time_duration>(value);
    default: return time_duration(0, 0, 0);
    }
}


}  // namespace Qev::remote
