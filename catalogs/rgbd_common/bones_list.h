#pragma once
// Bones of a 2D skeleton drawing: pairs of joint labels, the built-in tables
// of three skeleton layouts, and the bones list text file.
//
// Bones list file: line 1 the number of bones N in decimal, then N lines of
// one bone each, first label, "/", second label; every line ends with a line
// break (LF; CR LF is read too). A bone line splits at its first "/" (the
// first label before it) and at its last "/" (the second label after it).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Qev::rgbd {

struct Bone {
    std::string first;
    std::string second;
    bool operator==(const Bone&) const = default;
};
using BoneList = std::vector<Bone>;

// The layouts whose joint labels the tables hold.
enum ESkeletonMode : std::int32_t {
    kOpenNiLabels = 0,
    kMicrosoftSdkLabels = 1,
    kMicrosoftSdk2Labels = 2,
    kCustomLabels = 3,
};

// The table of the mode: 16, 21 and 24 bones; none for kCustomLabels and
// any other value.
BoneList MakeDefaultBones(std::int32_t mode);

// The index of the first bone equal to (a, b) or (b, a), or -1.
std::ptrdiff_t FindBone(const BoneList& bones, std::string_view a, std::string_view b);

// "first/second".
std::string BoneText(const Bone& bone);
// A bone line split at its first and its last "/"; false without one, or
// with an empty label.
bool SplitBone(std::string_view text, Bone& bone);

// The longest line the reader takes; the rest of a longer line is left out.
inline constexpr std::size_t kMaximumLineLength = 199;

// The file's text for the bones.
std::string WriteBonesFile(const BoneList& bones);

// A file read into its count and the lines after it.
struct BonesFile {
    // The first line's number as the C library's atoi reads it (leading
    // white space and a sign, digits up to the first other character, 0
    // without any), held within the int range.
    std::int32_t count = 0;
    // The lines after the first, their line breaks and a CR before them
    // taken away, each cut at kMaximumLineLength characters; a last line
    // without a break counts when it holds anything.
    std::vector<std::string> lines;
};
BonesFile ReadBonesFile(std::string_view bytes);

}  // namespace Qev::rgbd
