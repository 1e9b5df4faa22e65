// Feeds arbitrary formats, times and dates to the kernel time texts. The input
// is a time (8 bytes, little-endian), a date (year, month, day: 4 bytes each)
// and the format. Checks beside memory safety: malformed formats and dates
// raise only the exceptions the texts document (the object model's logic
// exception, the calendar's range errors, the number reader's bad cast), and
// no directive makes a text far longer than its format.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include <boost/lexical_cast.hpp>

#include "kernel/objects/kernel_time_texts.h"
#include "qev/IException.h"

namespace {

template <class T>
T Take(const std::uint8_t*& data, std::size_t& size)
{
    T value{};
    const std::size_t n = size < sizeof(T) ? size : sizeof(T);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

template <class Format>
void Run(Format&& format, std::size_t formatLength)
{
    try {
        const std::string text = format();
        // A count has at most 22 digits and a width at most 255.
        if (text.size() > 300 * (formatLength + 1))
            std::abort();
    } catch (const Qev::IException&) {
    } catch (const std::out_of_range&) {
    } catch (const boost::bad_lexical_cast&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto t = Take<Qev::TIME>(data, size);
    Qev::DateValue date;
    date.year = Take<std::int32_t>(data, size);
    date.month = Take<std::int32_t>(data, size);
    date.day = Take<std::int32_t>(data, size);
    const std::string format(reinterpret_cast<const char*>(data), size);
    Run([&] { return Qev::FormatTime(t, format.c_str()); }, format.size());
    Run([&] { return Qev::FormatDate(date, format.c_str()); }, format.size());
    Run([&] { return Qev::FormatDateTime(date, t, format.c_str()); }, format.size());
    return 0;
}
