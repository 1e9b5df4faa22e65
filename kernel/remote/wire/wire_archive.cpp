#include "qev/remote/WireArchive.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/date_time/gregorian/greg_serialize.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_binary_iarchive.ipp>
#include <boost/archive/impl/basic_binary_iprimitive.ipp>

namespace boost::archive {
template class detail::archive_serializer_map<Qev::remote::WireIArchive>;
template class basic_binary_iprimitive<Qev::remote::WireIArchive, char, std::char_traits<char>>;
template class basic_binary_iarchive<Qev::remote::WireIArchive>;
template class binary_iarchive_impl<Qev::remote::WireIArchive, char, std::char_traits<char>>;
}  // namespace boost::archive

namespace Qev::remote {

void WireIArchive::RequireBytes(std::uint64_t count, std::uint64_t size) const
{
    const std::uint64_t left = m_buffer.Left();
    if (size != 0 && count > left / size)
        throw boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error,
                                                "a count exceeds the bytes left in the message");
}

void WireIArchive::load(std::string& text)
{
    std::uint64_t length = 0;
    Primitive::load(length);
    RequireBytes(length, 1);
    text.resize(static_cast<std::size_t>(length));
    if (length > 0)
        load_binary(text.data(), static_cast<std::size_t>(length));
}

void WireIArchive::load(bool& value)
{
    std::uint8_t byte = 0;
    load_binary(&byte, 1);
    if (byte > 1)
        throw boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error,
                                                "a boolean is neither 0 nor 1");
    value = byte == 1;
}

void WireIArchive::load_override(boost::serialization::collection_size_type& count)
{
    Base::load_override(count);
    // Every item of the protocol's collections takes at least one byte.
    RequireBytes(static_cast<std::uint64_t>(count), 1);
}

namespace {

template <class Part>
std::int64_t ReadTimePart(WireIArchive& archive, const char* name, std::int64_t limit)
{
    Part part = 0;
    archive >> boost::serialization::make_nvp(name, part);
    const std::int64_t value = part;
    if (value > limit || value < -limit)
        throw boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error,
                                                "a time is out of range");
    return value;
}

template <class Part>
boost::posix_time::time_duration ReadTime(WireIArchive& archive)
{
    // Each bound keeps the sum of the parts in microseconds within 64 bits.
    const std::int64_t hours = ReadTimePart<Part>(archive, "time_duration_hours", 1'000'000'000);
    const std::int64_t minutes = ReadTimePart<Part>(archive, "time_duration_minutes", 1'000'000'000);
    const std::int64_t seconds = ReadTimePart<Part>(archive, "time_duration_seconds", 1'000'000'000'000);
    const std::int64_t fraction =
        ReadTimePart<boost::posix_time::time_duration::fractional_seconds_type>(
            archive, "time_duration_fractional_seconds", 1'000'000'000'000'000);
    return boost::posix_time::time_duration(hours, minutes, seconds, fraction);
}

}  // namespace

void load(WireIArchive& archive, boost::posix_time::time_duration& time, unsigned version)
{
    bool special = false;
    archive >> boost::serialization::make_nvp("is_special", special);
    if (special) {
        std::string text;
        archive >> boost::serialization::make_nvp("sv_time_duration", text);
        time = boost::posix_time::time_duration(boost::gregorian::special_value_from_string(text));
        return;
    }
    time = version == 0 ? ReadTime<std::int32_t>(archive) : ReadTime<std::int64_t>(archive);
}

}  // namespace Qev::remote
