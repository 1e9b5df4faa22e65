#include "catalogs/gesture/expressivity_space/weighted_point_list.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <utility>

#include "catalogs/gesture/body_movement/skeleton_label_presets.h"
#include "common/files/files.h"
#include "qev/IDatatypeLayouts.h"
#include "sdk/block_files.h"
#include "sdk/block_limits.h"

namespace Qev::gesture {

namespace {

constexpr const char* kStandardPrefix = "kernel::";
constexpr const char* kFileFilter = "Text files (*.txt)|*.txt||";
constexpr const char* kWeightName = "weight coeff. of ";
constexpr const char* kWeightDescription = "This is the relative weight of the point labelled with ";

constexpr const char* kExists = "Error: the label %s already exists, please pick another one\n";
constexpr const char* kTakenId = "Error: the label %s is the id of a parameter of the block, please pick another one\n";
constexpr const char* kControl = "Error: a label must not hold control characters\n";
constexpr const char* kAdded = "Label %s added to the set\n";
constexpr const char* kBlank = "The name must not contain spaces\n";
constexpr const char* kOpenFailed = "Failed to open destination file \n";

// A point-list file read whole: far more than a list of the most points a
// block declares takes.
constexpr std::uint64_t kMaxListFileBytes = std::uint64_t{1} << 20;
constexpr const char* kSaved = "Data saved to: %s \n ";
constexpr const char* kDuplicate = "Error While loading data from file: duplicate name found \n";
constexpr const char* kLoadTakenId =
    "Error While loading data from file: the label %s is the id of a parameter of the block \n";
constexpr const char* kLoadControl = "Error While loading data from file: a label holds a control character \n";

struct LabelWeight {
    const char* label;
    double weight;
};

// The default weight of every joint, the same in each preset that has it.
constexpr LabelWeight kJointWeights[] = {
    {"head", 0.081},           {"neck", 0.081},           {"torso", 0.216},           {"waist", 0.139},
    {"shoulder_center", 0.081}, {"spine", 0.216},          {"hip_center", 0.139},      {"left_collar", 0.0158},
    {"right_collar", 0.0158},  {"left_shoulder", 0.0158}, {"right_shoulder", 0.0158}, {"left_elbow", 0.028},
    {"right_elbow", 0.028},    {"left_wrist", 0.016},     {"right_wrist", 0.016},     {"left_hand", 0.006},
    {"right_hand", 0.006},     {"left_fingertip", 0.0},   {"right_fingertip", 0.0},   {"left_hip", 0.1},
    {"right_hip", 0.1},        {"left_knee", 0.1},        {"right_knee", 0.1},        {"left_ankle", 0.0465},
    {"right_ankle", 0.0465},   {"left_foot", 0.0145},     {"right_foot", 0.0145},
};

// The bones of each preset with their default weights, named after their
// two end joints.
constexpr LabelWeight kOpenNiBones[] = {
    {"head_neck", 0.08},
    {"neck_torso", 0.35},
    {"right_shoulder_left_shoulder", 0.03},
    {"right_shoulder_right_elbow", 0.03},
    {"left_shoulder_left_elbow", 0.03},
    {"right_elbow_right_hand", 0.022},
    {"left_elbow_left_hand", 0.022},
    {"right_hip_left_hip", 0.14},
    {"right_hip_right_knee", 0.1},
    {"left_hip_left_knee", 0.1},
    {"right_knee_right_foot", 0.06},
    {"left_knee_left_foot", 0.06},
};
constexpr LabelWeight kMicrosoftSdkBones[] = {
    {"head_shoulder_center", 0.08},
    {"shoulder_center_spine", 0.3},
    {"spine_hip_center", 0.05},
    {"right_shoulder_left_shoulder", 0.03},
    {"right_shoulder_right_elbow", 0.03},
    {"left_shoulder_left_elbow", 0.03},
    {"right_elbow_right_wrist", 0.018},
    {"left_elbow_left_wrist", 0.018},
    {"right_wrist_right_hand", 0.004},
    {"left_wrist_left_hand", 0.004},
    {"right_hip_left_hip", 0.14},
    {"right_hip_right_knee", 0.1},
    {"left_hip_left_knee", 0.1},
    {"right_knee_right_ankle", 0.05},
    {"left_knee_left_ankle", 0.05},
    {"right_ankle_right_foot", 0.01},
    {"left_ankle_left_foot", 0.01},
};

double FindWeight(std::span<const LabelWeight> table, const std::string& label)
{
    for (const LabelWeight& entry : table)
        if (label == entry.label)
            return entry.weight;
    return 0.0;
}

// "%10.5f" whatever the process locale: five decimals, right-aligned in ten.
std::string FormatWeight(double weight)
{
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, weight, std::chars_format::fixed, 5);
    std::string text(digits, result.ptr);
    if (text.size() < 10)
        text.insert(0, 10 - text.size(), ' ');
    return text;
}

// The number after the last blank of a line read from a point-list file, in
// the C locale (0.0 when there is none). A number beyond the range of a
// double ("1e400") is no weight: `outOfRange` then holds its text.
double ParseWeight(const char* line, std::string& outOfRange)
{
    outOfRange.clear();
    const char* blank = std::strrchr(line, ' ');
    double weight = 0.0;
    if (blank) {
        const char* first = blank + 1;
        if (*first == '+')
            ++first;
        const char* end = first + std::strlen(first);
        const auto [stop, error] = std::from_chars(first, end, weight);
        if (error == std::errc::result_out_of_range) {
            std::size_t length = static_cast<std::size_t>(stop - (blank + 1));
            outOfRange.assign(blank + 1, length);
        }
        if (error != std::errc())
            weight = 0.0;
    }
    return weight;
}

bool HoldsControlCharacter(const std::string& label)
{
    for (const char c : label) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> PresetPointLabels(PointListKind kind, std::int32_t preset)
{
    std::vector<std::string> labels;
    if (preset != OpenNiLabels && preset != MicrosoftSdkLabels)
        return labels;
    if (kind == PointListKind::kBones) {
        for (const LabelWeight& bone : preset == OpenNiLabels ? std::span<const LabelWeight>(kOpenNiBones)
                                                              : std::span<const LabelWeight>(kMicrosoftSdkBones))
            labels.emplace_back(bone.label);
    } else if (kind == PointListKind::kAllJoints && preset == OpenNiLabels) {
        for (const char* label : OpenNiFineLabels())
            labels.emplace_back(label);
    } else {
        for (const SkeletonJoint& joint : PresetJoints(preset))
            labels.emplace_back(joint.label);
    }
    return labels;
}

double DefaultPointWeight(PointListKind kind, const std::string& label)
{
    if (kind != PointListKind::kBones)
        return FindWeight(kJointWeights, label);
    const double openNi = FindWeight(kOpenNiBones, label);
    return openNi != 0.0 ? openNi : FindWeight(kMicrosoftSdkBones, label);
}

void CWeightedPointList::DeclarePresetParameter()
{
    pin_info preset(m_ids.preset);
    preset.name("Input Type").description(m_ids.presetDescription).run_time(false);
    preset.combo({"use Kinect OpenNi labels", "use Microsoft SDK labels", "use custom defined labels"}, true, true);
    m_block.RegisterParameter(preset);
    m_preset = m_block.GetParameterDatatype<IInt>(m_ids.preset);
    m_preset->SetValue(OpenNiLabels);
}

void CWeightedPointList::DeclareListParameters()
{
    pin_info file(m_ids.fileName);
    file.name("File Name").description("The file used to save or load sets of points").run_time(false);
    file.filename(true).filter(kFileFilter).save_mode(true);
    m_block.RegisterParameter(file);
    m_block.RegisterParameter(pin_info(m_ids.save).name("Save to file")
                                  .description("Used to save the current list of points and their weights to file")
                                  .trigger_type().run_time(false));
    m_block.RegisterParameter(pin_info(m_ids.load).name("Load from file")
                                  .description("Used to load a preset of points from a file")
                                  .trigger_type().run_time(false));
    m_block.RegisterParameter(pin_info(m_ids.count).name("Point number")
                                  .description("The number of the points that will be used during the comutation of "
                                               "the index, read only not editable")
                                  .int_type().enabled(false).run_time(false)
                                  .bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins));
    m_labels.clear();
    RegisterPointsList();
    m_block.RegisterParameter(pin_info(kPointDelete).name("Delete selected")
                                  .description("Used to delete the current selected point from the list of points")
                                  .trigger_type().run_time(false));
    m_block.RegisterParameter(pin_info(kPointName).name("New point name")
                                  .description("The name of a new point, it must be a unique name")
                                  .string_type().run_time(false));
    m_block.RegisterParameter(pin_info(kPointAdd).name("Add point")
                                  .description("Use this parameter to add a new point to the list")
                                  .trigger_type().run_time(false));
    FetchParameters();
    m_fileName->SetValue("");
    m_pointName->SetValue("");
    m_count->SetValue(m_ids.initialCount);
}

void CWeightedPointList::FetchParameters()
{
    m_preset = m_block.GetParameterDatatype<IInt>(m_ids.preset);
    m_count = m_block.GetParameterDatatype<IInt>(m_ids.count);
    m_fileName = m_block.GetParameterDatatype<IString>(m_ids.fileName);
    m_pointsList = m_block.GetParameterDatatype<IInt>(kPointsList);
    m_pointName = m_block.GetParameterDatatype<IString>(kPointName);
}

void CWeightedPointList::ApplyLabelPreset()
{
    const std::int32_t preset = m_preset->GetValue();
    if (preset != OpenNiLabels && preset != MicrosoftSdkLabels)
        return;
    const std::vector<std::string> labels = PresetPointLabels(m_kind, preset);
    m_labels.clear();
    m_count->SetValue(static_cast<std::int32_t>(labels.size()));
    for (const std::string& label : labels)
        m_labels.emplace(label, nullptr);
    CreateWeightParameters();
}

void CWeightedPointList::DeclareWeightParameter(const std::string& label, double value)
{
    pin_info weight(label);
    weight.name(kWeightName + label).description(kWeightDescription + label).double_type();
    IParameterPinSignature* parameter = m_block.RegisterParameter(weight);
    parameter->SetGroupIndex(m_ids.weightGroup);
    IDouble* object = m_block.GetParameterDatatype<IDouble>(label.c_str());
    object->SetValue(value);
    m_labels[label] = object;
}

void CWeightedPointList::CreateWeightParameters()
{
    for (auto& [label, object] : m_labels)
        DeclareWeightParameter(label, DefaultPointWeight(m_kind, label));
}

void CWeightedPointList::RedeclareWeightParameters()
{
    std::map<std::string, double> kept;
    for (const auto& [label, object] : m_labels) {
        const auto removed = m_removed.find(label);
        kept[label] = object ? object->GetValue() : removed != m_removed.end() ? removed->second : 0.0;
    }
    m_removed.clear();
    for (const auto& [label, value] : kept)
        DeclareWeightParameter(label, value);
}

void CWeightedPointList::RemoveWeightParameters()
{
    // The objects go with their parameters: their values are kept for a
    // declaration anew.
    m_removed.clear();
    for (auto& [label, object] : m_labels) {
        if (object)
            m_removed[label] = object->GetValue();
        m_block.RemoveParameter(label.c_str());
        object = nullptr;
    }
}

void CWeightedPointList::RegisterPointsList()
{
    std::vector<std::string> items;
    m_labelVector.clear();
    for (const auto& [label, object] : m_labels) {
        items.push_back(label);
        m_labelVector.push_back(label);
    }
    if (items.empty())
        items.emplace_back(kNone);
    pin_info list(kPointsList);
    list.name("List of points")
        .description("List of the points that will be used in the computation of the index")
        .run_time(false);
    list.combo(items, true, true);
    m_block.RegisterParameter(list);
    m_pointsList = m_block.GetParameterDatatype<IInt>(kPointsList);
    m_pointsList->SetValue(0);
}

bool CWeightedPointList::ReadPointsList()
{
    m_labels.clear();
    const std::int32_t count = m_count->GetValue();
    // The stored list first: a count that it does not match is not trusted.
    IComboDatatypeLayout* combo = m_block.GetComboLayout(kPointsList);
    if (combo->GetItemCount() != count || count > limits::kMaxDeclaredPins)
        return false;
    m_labelVector.assign(count > 0 ? static_cast<std::size_t>(count) : 0, std::string());
    auto* parameters = m_block.Signature().GetParameters();
    std::int32_t found = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string item = combo->GetItem(i);
        if (!parameters->Contains(item.c_str()))
            continue;
        m_labels[item] = m_block.GetParameterDatatype<IDouble>(item.c_str());
        m_labelVector[static_cast<std::size_t>(i)] = item;
        ++found;
    }
    return found == count;
}

std::string CWeightedPointList::Refusal(const std::string& label, bool loading) const
{
    char text[512];
    if (HoldsControlCharacter(label))
        return loading ? kLoadControl : kControl;
    // The standard parameters ("kernel::log_level", ...) may be held by the
    // signature as plain values before anyone asks for them.
    const bool standard = label.rfind(kStandardPrefix, 0) == 0;
    if (standard || (!m_labels.count(label) && m_block.Signature().GetParameters()->Contains(label.c_str()))) {
        std::snprintf(text, sizeof text, loading ? kLoadTakenId : kTakenId, label.c_str());
        return text;
    }
    return {};
}

bool CWeightedPointList::AddPoint()
{
    const std::string name = m_pointName->GetValue();
    if (name.empty())
        return false;
    if (m_labels.count(name)) {
        m_block.NotifyError(kExists, name.c_str());
        return false;
    }
    if (const std::string refusal = Refusal(name, false); !refusal.empty()) {
        m_block.NotifyError("%s", refusal.c_str());
        return false;
    }
    // Each point declares its weight: as many as a block declares at most.
    if (m_count->GetValue() >= limits::kMaxDeclaredPins) {
        m_block.NotifyError("%s.\n", limits::PastLimitText("the number of points", m_count->GetValue() + 1,
                                                           limits::kMaxDeclaredPins)
                                         .c_str());
        return false;
    }
    RemoveWeightParameters();
    m_labels.emplace(name, nullptr);
    RedeclareWeightParameters();
    RegisterPointsList();
    m_count->SetValue(m_count->GetValue() + 1);
    return true;
}

void CWeightedPointList::DeleteSelectedPoint()
{
    if (m_count->GetValue() <= 0)
        return;
    const std::int32_t k = m_pointsList->GetValue();
    if (k < 0 || static_cast<std::size_t>(k) >= m_labelVector.size())
        return;
    const std::string label = m_labelVector[static_cast<std::size_t>(k)];
    if (!m_labels.count(label))
        return;
    m_block.RemoveParameter(label.c_str());
    m_labels.erase(label);
    SetCustomPreset();
    RegisterPointsList();
    m_count->SetValue(m_count->GetValue() - 1);
    m_block.FireSignatureChanged();
}

void CWeightedPointList::SavePointList()
{
    const std::string file = m_fileName->GetValue();
    if (file.empty())
        return;
    std::string text = std::to_string(m_labels.size()) + "\n";
    for (const auto& [label, object] : m_labels)
        text += label + " " + FormatWeight(object ? object->GetValue() : 0.0) + "\n";
    // Written beside the file and put in its place once whole: a failed save
    // leaves the file as it was.
    if (!tqc::ReplaceFileFromMem(text.data(), text.size(), file.c_str())) {
        NotifyFileFailure(m_block, kOpenFailed, file);
        return;
    }
    m_block.NotifyDebug(kSaved, file.c_str());
}

CWeightedPointList::LoadResult CWeightedPointList::LoadPointList()
{
    const std::string file = m_fileName->GetValue();
    // Read whole, without waiting on a FIFO, and no larger than a list of
    // the most weights a block declares may be.
    std::string bytes;
    if (!tqc::ReadRegularFile(file.c_str(), bytes, kMaxListFileBytes)) {
        NotifyFileFailure(m_block, kOpenFailed, file);
        return LoadResult::kFailed;
    }
    // The file's lines in pieces, as fgets into the buffer of a piece reads them.
    std::size_t at = 0;
    const auto nextPiece = [&](std::string& piece) {
        if (at >= bytes.size())
            return false;
        const std::size_t feed = bytes.find('\n', at);
        const std::size_t end =
            std::min(feed == std::string::npos ? bytes.size() : feed + 1, at + static_cast<std::size_t>(kLinePiece - 1));
        piece.assign(bytes, at, end - at);
        at = end;
        return true;
    };
    std::string line;
    if (!nextPiece(line))
        line.clear();
    const long announced = std::strtol(line.c_str(), nullptr, 10);
    if (announced < 1) {
        RedeclareWeightParameters();
        RegisterPointsList();
        return LoadResult::kLoaded;
    }
    if (announced > limits::kMaxDeclaredPins) {
        m_block.NotifyError("Error While loading data from file: %s.\n",
                            limits::PastLimitText("the number of points", announced, limits::kMaxDeclaredPins).c_str());
        return LoadResult::kRefused;
    }
    // Every line is read and checked before the list changes: a refused
    // label leaves it as it was.
    std::map<std::string, double> unique;
    bool duplicate = false;
    for (long i = 0; i < announced; ++i) {
        // At the end of the file the line read before counts again.
        (void)nextPiece(line);
        const std::size_t blank = line.find(' ');
        const std::string label = blank != std::string::npos ? line.substr(0, blank) : line;
        if (const std::string refusal = Refusal(label, true); !refusal.empty()) {
            m_block.NotifyError("%s", refusal.c_str());
            return LoadResult::kRefused;
        }
        std::string outOfRange;
        const double weight = ParseWeight(line.c_str(), outOfRange);
        if (!outOfRange.empty()) {
            m_block.NotifyError("Error While loading data from file: the weight %s of %s on line %ld is beyond the "
                                "range of a number: the file is not loaded.\n",
                                outOfRange.c_str(), label.c_str(), i + 2);
            return LoadResult::kRefused;
        }
        if (!std::isfinite(weight)) {
            m_block.NotifyError("Error While loading data from file: the weight of %s is not a finite number.\n",
                                label.c_str());
            return LoadResult::kRefused;
        }
        if (!unique.emplace(label, weight).second) {
            duplicate = true;
            break;
        }
    }
    RemoveWeightParameters();
    m_labels.clear();
    m_count->SetValue(static_cast<std::int32_t>(announced));
    SetCustomPreset();
    if (duplicate) {
        m_block.NotifyError("%s", kDuplicate);
        return LoadResult::kFailed;
    }
    for (const auto& [label, weight] : unique)
        DeclareWeightParameter(label, weight);
    RegisterPointsList();
    return LoadResult::kLoaded;
}

void CWeightedPointList::EmptyToPreset()
{
    RemoveWeightParameters();
    m_labels.clear();
    m_count->SetValue(0);
    ApplyLabelPreset();
    RegisterPointsList();
}

void CWeightedPointList::SetCustomPreset()
{
    if (m_preset->GetValue() != CustomLabels)
        m_preset->SetValue(CustomLabels);
}

void CWeightedPointList::ResetPointName()
{
    m_pointName->SetValue("");
    m_block.NotifyParameterValueChanged(kPointName, m_pointName);
}

bool CWeightedPointList::OnChangedParameter(const std::string& id)
{
    if (id == m_ids.preset) {
        EmptyToPreset();
        m_block.FireSignatureChanged();
    } else if (id == kPointAdd) {
        const std::string name = m_pointName->GetValue();
        if (AddPoint()) {
            m_block.NotifyDebug(kAdded, name.c_str());
            SetCustomPreset();
            m_pointName->SetValue("");
            m_block.FireSignatureChanged();
        } else {
            ResetPointName();
        }
    } else if (id == kPointDelete) {
        DeleteSelectedPoint();
    } else if (id == m_ids.load) {
        if (m_fileName->GetValue()[0] != '\0') {
            if (LoadPointList() == LoadResult::kFailed)
                EmptyToPreset();
            m_block.FireSignatureChanged();
        }
    } else if (id == kPointName) {
        if (std::strchr(m_pointName->GetValue(), ' ')) {
            m_block.NotifyError("%s", kBlank);
            ResetPointName();
        }
    } else if (id == m_ids.save) {
        SavePointList();
    } else {
        return false;
    }
    return true;
}

bool CWeightedPointList::AcceptsChange(const std::string& id, IDatatype* value) const
{
    if (id != m_ids.count)
        return true;
    auto* count = dynamic_cast<IInt*>(value);
    return count && count->GetValue() == static_cast<std::int32_t>(m_labels.size());
}

std::vector<std::pair<std::string, double>> CWeightedPointList::Weights() const
{
    std::vector<std::pair<std::string, double>> weights;
    for (const auto& [label, object] : m_labels)
        weights.emplace_back(label, object ? object->GetValue() : 0.0);
    return weights;
}

}  // namespace Qev::gesture
