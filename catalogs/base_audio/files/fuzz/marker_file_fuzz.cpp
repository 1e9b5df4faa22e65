// Feeds arbitrary bytes to the marker file reader. Checks beside memory
// safety: the reading ends, line numbers of failures and of lines that are not
// UTF-8 rise, no label is longer than a line or is anything but UTF-8 text,
// and the text of the markings can be made.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "catalogs/base_audio/files/marker_file.h"
#include "common/text/wide_text.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Qev::base_audio;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size), std::ios::in | std::ios::binary);
    MarkerFile file;
    try {
        file = ReadMarkerFile(in);
    } catch (const UnsupportedEncoding&) {
        return 0;
    }
    for (std::size_t i = 1; i < file.badLines.size(); ++i)
        Check(file.badLines[i] > file.badLines[i - 1]);
    for (std::size_t i = 1; i < file.notUtf8Lines.size(); ++i)
        Check(file.notUtf8Lines[i] > file.notUtf8Lines[i - 1]);
    Check(file.markings.size() <= size);
    for (const Marking& marking : file.markings) {
        Check(marking.label.size() <= kMaxMarkerLineLength);
        Check(tqc::ValidUtf8Length(marking.label.data(), marking.label.size()) == marking.label.size());
        for (const char c : marking.label)
            Check(c != '\r' && c != '\n');
        static_cast<void>(SecondsToTicks(marking.start));
    }
    Check(FormatMarkings(file.markings).size() >= file.markings.size() * 4);
    return 0;
}
