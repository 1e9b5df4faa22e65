#include "catalogs/rgbd_common/bones_list.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace Qev::rgbd {

namespace {

struct BoneRow {
    const char* first;
    const char* second;
};

constexpr BoneRow kOpenNiBones[] = {
    {"head", "neck"},           {"neck", "left_shoulder"},   {"neck", "right_shoulder"},
    {"left_shoulder", "left_elbow"}, {"left_elbow", "left_hand"}, {"right_shoulder", "right_elbow"},
    {"right_shoulder", "torso"}, {"left_shoulder", "torso"},  {"right_elbow", "right_hand"},
    {"torso", "left_hip"},      {"torso", "right_hip"},      {"left_hip", "left_knee"},
    {"right_hip", "right_knee"}, {"right_hip", "left_hip"},  {"left_knee", "left_foot"},
    {"right_knee", "right_foot"},
};

constexpr BoneRow kMicrosoftSdkBones[] = {
    {"head", "shoulder_center"},     {"shoulder_center", "left_shoulder"}, {"shoulder_center", "right_shoulder"},
    {"left_shoulder", "right_shoulder"}, {"left_shoulder", "left_elbow"},  {"left_elbow", "left_wrist"},
    {"left_wrist", "left_hand"},     {"right_shoulder", "right_elbow"},    {"right_elbow", "right_wrist"},
    {"right_wrist", "right_hand"},   {"shoulder_center", "spine"},         {"spine", "hip_center"},
    {"hip_center", "left_hip"},      {"hip_center", "right_hip"},          {"left_hip", "right_hip"},
    {"left_hip", "left_knee"},       {"right_hip", "right_knee"},          {"left_knee", "left_ankle"},
    {"right_knee", "right_ankle"},   {"left_ankle", "left_foot"},          {"right_ankle", "right_foot"},
};

constexpr BoneRow kMicrosoftSdk2Bones[] = {
    {"head", "neck"},                {"neck", "spine_shoulder"},         {"spine_shoulder", "right_shoulder"},
    {"left_shoulder", "spine_shoulder"}, {"left_shoulder", "left_elbow"}, {"left_elbow", "left_wrist"},
    {"left_wrist", "left_hand"},     {"left_hand", "left_fingertip"},    {"left_wrist", "left_thumb"},
    {"right_shoulder", "right_elbow"}, {"right_elbow", "right_wrist"},   {"right_wrist", "right_hand"},
    {"right_hand", "right_fingertip"}, {"right_wrist", "right_thumb"},   {"spine_shoulder", "spine"},
    {"spine", "spine_base"},         {"spine_base", "left_hip"},         {"spine_base", "right_hip"},
    {"left_hip", "left_knee"},       {"right_hip", "right_knee"},        {"left_knee", "left_ankle"},
    {"right_knee", "right_ankle"},   {"left_ankle", "left_foot"},        {"right_ankle", "right_foot"},
};

template <std::size_t N>
BoneList Bones(const BoneRow (&rows)[N])
{
    BoneList bones;
    for (const BoneRow& row : rows)
        bones.push_back({row.first, row.second});
    return bones;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

BoneList MakeDefaultBones(std::int32_t mode)
{
    switch (mode) {
    case kOpenNiLabels: return Bones(kOpenNiBones);
    case kMicrosoftSdkLabels: return Bones(kMicrosoftSdkBones);
    case kMicrosoftSdk2Labels: return Bones(kMicrosoftSdk2Bones);
    default: return {};
    }
}

std::ptrdiff_t FindBone(const BoneList& bones, std::string_view a, std::string_view b)
{
    for (std::size_t i = 0; i < bones.size(); ++i)
        if ((bones[i].first == a && bones[i].second == b) || (bones[i].first == b && bones[i].second == a))
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}

std::string BoneText(const Bone& bone) { return bone.first + "/" + bone.second; }

bool SplitBone(std::string_view text, Bone& bone)
{
    const std::size_t first = text.find('/');
    if (first == std::string_view::npos)
        return false;
    const std::size_t last = text.rfind('/');
    Bone split{std::string(text.substr(0, first)), std::string(text.substr(last + 1))};
    if (split.first.empty() || split.second.empty())
        return false;
    bone = std::move(split);
    return true;
}

std::string WriteBonesFile(const BoneList& bones)
{
    std::string text = std::to_string(bones.size()) + "\n";
    for (const Bone& bone : bones)
        text += BoneText(bone) + "\n";
    return text;
}

BonesFile ReadBonesFile(std::string_view bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        const bool broken = end != std::string_view::npos;
        if (!broken)
            end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        if (broken && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line.substr(0, kMaximumLineLength));
        start = end + 1;
    }
    BonesFile file;
    if (lines.empty())
        return file;
    // The count as atoi reads it, held within the int range.
    const std::string& first = lines.front();
    std::size_t at = 0;
    while (at < first.size() && IsSpace(first[at]))
        ++at;
    bool negative = false;
    if (at < first.size() && (first[at] == '+' || first[at] == '-'))
        negative = first[at++] == '-';
    long long value = 0;
    for (; at < first.size() && first[at] >= '0' && first[at] <= '9'; ++at)
        value = std::min<long long>(value * 10 + (first[at] - '0'), static_cast<long long>(INT_MAX) + 1);
    value = negative ? -value : std::min<long long>(value, INT_MAX);
    file.count = static_cast<std::int32_t>(std::max<long long>(value, INT_MIN));
    file.lines.assign(lines.begin() + 1, lines.end());
    return file;
}

}  // namespace Qev::rgbd
