// The couple-list reader on any bytes: the list it leaves is consistent (no
// empty or repeated label, no line feed in a label, the joints split from the
// label, as many couples as the count says when it loads), it never holds more
// couples than the text has lines, and a list loaded is written and read back
// as the same list.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "catalogs/gesture/body_movement/joint_couples.h"

namespace {

using Qev::gesture::CoupleFileRead;
using Qev::gesture::JointCouples;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::FILE* file = fmemopen(text.empty() ? nullptr : text.data(), text.size(), "rb");
    if (!file)
        return 0;
    JointCouples couples;
    couples.append("kept_left", "kept_right");
    int count = 0;
    const CoupleFileRead read = Qev::gesture::ReadCoupleList(file, couples, count);
    std::fclose(file);

    if (read == CoupleFileRead::kUnchanged) {
        Require(count <= 0 && couples.size() == 1 && couples.label(0) == "kept_left/kept_right");
        return 0;
    }
    Require(count > 0);
    if (read == CoupleFileRead::kDuplicate) {
        Require(couples.empty());
        return 0;
    }
    Require(couples.size() == static_cast<std::size_t>(count));
    // Each couple takes at least one byte of the text after the count line,
    // but for the count line itself taken again once.
    Require(couples.size() <= size + 1);
    bool writable = true;
    for (std::size_t i = 0; i < couples.size(); ++i) {
        const std::string& label = couples.label(i);
        Require(!label.empty() && label.find('\n') == std::string::npos);
        Require(label.size() <= static_cast<std::size_t>(Qev::gesture::kCoupleLineChunk));
        std::string left, right;
        Qev::gesture::SplitCoupleLabel(label, left, right);
        Require(left == couples.left(i) && right == couples.right(i));
        for (std::size_t j = 0; j < i; ++j)
            Require(couples.label(j) != label);
        if (label.find('\r') != std::string::npos || label.find('\0') != std::string::npos ||
            label.size() >= static_cast<std::size_t>(Qev::gesture::kCoupleLineChunk))
            writable = false;
    }
    if (!writable)
        return 0;

    char* written = nullptr;
    std::size_t writtenSize = 0;
    std::FILE* out = open_memstream(&written, &writtenSize);
    Require(out != nullptr);
    Require(Qev::gesture::WriteCoupleList(out, couples) == 0);
    std::fclose(out);
    std::FILE* again = fmemopen(written, writtenSize, "rb");
    JointCouples reread;
    int recount = 0;
    Require(Qev::gesture::ReadCoupleList(again, reread, recount) == CoupleFileRead::kLoaded);
    std::fclose(again);
    std::free(written);
    Require(reread.labels() == couples.labels());
    return 0;
}
