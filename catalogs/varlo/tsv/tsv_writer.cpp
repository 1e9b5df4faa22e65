#include "catalogs/varlo/tsv/tsv_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>

#include "catalogs/varlo/tsv/aim_labels.h"
#include "catalogs/varlo/tsv/tsv_format.h"
#include "common/files/files.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IGeometric3D.h"
#include "sdk/block_files.h"

namespace Qev {

using namespace varlo;

namespace {

constexpr const char* kFileName = "file_name";
constexpr const char* kInputType = "input_type";
constexpr const char* kWriteTime = "write_time";
constexpr const char* kWriteSmpte = "write_smpte";
constexpr const char* kWriteFrame = "write_frame_number";
constexpr const char* kFirstFrameNumber = "first_frame_number";
constexpr const char* kWriteHeader = "write_header";
constexpr const char* kLabelsMode = "labels_mode";
constexpr const char* kCameras = "num_of_camera";
constexpr const char* kFrequency = "frequency";
constexpr const char* kAnalogs = "num_of_analog";
constexpr const char* kAnalogFrequency = "analog_freq";
constexpr const char* kDescription = "description";
constexpr const char* kTimeStamp = "time_stamp";
constexpr const char* kCustomCount = "num_custom_labels";
constexpr const char* kCustomLabel = "custom_label_";
constexpr const char* kLabelsFile = "labels_filename";
constexpr const char* kEditLabels = "edit_labels";
constexpr const char* kInput = "input_labelled_set";
constexpr const char* kSmpteInput = "m_inputSmptePtr";

constexpr std::int32_t kHeaderGroup = 1;
constexpr std::int32_t kLabelsGroup = 2;

std::string CustomLabelID(std::int32_t index) { return kCustomLabel + std::to_string(index); }

// A label as the file's header and titles hold it: a tab, a carriage return
// or a line feed would start another column or line.
std::string WrittenLabel(std::string label)
{
    std::replace_if(
        label.begin(), label.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    return label;
}


}  // namespace

const std::vector<std::string>& CQualisysTSVWriter::SkeletonLabels(std::int32_t mode)
{
    static const std::vector<std::string> kOpenNiJoints = {
        "head",       "neck",      "left_shoulder", "left_elbow", "left_hand",  "right_shoulder",
        "right_elbow", "right_hand", "torso",        "left_hip",   "left_knee",  "left_foot",
        "right_hip",  "right_knee", "right_foot"};
    static const std::vector<std::string> kMicrosoftSdkJoints = {
        "hip_center",     "spine",       "shoulder_center", "head",      "left_shoulder", "left_elbow",
        "left_wrist",     "left_hand",   "right_shoulder",  "right_elbow", "right_wrist",  "right_hand",
        "left_hip",       "left_knee",   "left_ankle",      "left_foot", "right_hip",     "right_knee",
        "right_ankle",    "right_foot"};
    static const std::vector<std::string> kMicrosoftSdkV2Joints = {
        "spine_base",     "spine",       "neck",            "spine_shoulder", "head",        "left_shoulder",
        "left_elbow",     "left_wrist",  "left_hand",       "right_shoulder", "right_elbow", "right_wrist",
        "right_hand",     "left_hip",    "left_knee",       "left_ankle",     "left_foot",   "right_hip",
        "right_knee",     "right_ankle", "right_foot",      "left_fingertip", "left_thumb",  "right_fingertip",
        "right_thumb"};
    static const std::vector<std::string> kNone;
    switch (mode) {
    case kMicrosoftSdk: return kMicrosoftSdkJoints;
    case kMicrosoftSdkV2: return kMicrosoftSdkV2Joints;
    case kOpenNi: return kOpenNiJoints;
    default: return kNone;
    }
}

CQualisysTSVWriter::CQualisysTSVWriter(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

void CQualisysTSVWriter::InitSignature()
{
    pin_info file(kFileName);
    file.name("Filename").description("The name of the output file");
    file.filename(true).filter("TSV files (*.tsv)|*.tsv|All files (*.*)|*.*||").save_mode(true);
    m_fileName = RegisterStringParameter(file, "");
    pin_info type(kInputType);
    type.name("Input type").description("Specifies if the input geometric labelled set is double or int.")
        .run_time(false);
    type.combo({"Double", "Int"}, true, true);
    m_inputType = RegisterIntParameter(type, kDouble);
    DeclareInput();
    m_writeTime = RegisterBoolParameter(
        pin_info(kWriteTime).name("Write time column")
            .description("Specifies if the block writes the time column on the output file. The value of the time "
                         "column is extracted from the media time of the input data"),
        false);
    m_writeSmpte = RegisterBoolParameter(
        pin_info(kWriteSmpte).name("Write smpte column")
            .description("Specifies if the block writes the smpte column on the output file. If set to true, an "
                         "additional input will be available; the value of the smpte is received through this input")
            .run_time(false),
        false);
    m_writeFrame = RegisterBoolParameter(
        pin_info(kWriteFrame).name("Write frame number column")
            .description("Specifies whether to block writes the frame number column on the output file"),
        true);
    pin_info first(kFirstFrameNumber);
    first.name("First frame number")
        .description("Specifies the value of the first frame number. By default, frames start at 1, but a "
                     "different value can be specified.");
    first.int_domain(true).lower_bound(1, true);
    m_firstFrame = RegisterIntParameter(first, kDefaultFirstFrame);
    m_writeHeader = RegisterBoolParameter(
        pin_info(kWriteHeader).name("Write header")
            .description("Specifies whether the block writes the file header or not. See the block notes for details")
            .run_time(false)
            .option_value(kHeaderGroup),
        true);
    pin_info mode(kLabelsMode);
    mode.name("Labels mode")
        .description("Specifies how the block decides which labels are written to file. See the block notes for "
                     "details")
        .run_time(false)
        .option_value(kLabelsGroup);
    mode.combo({"Custom", "First non-empty frame", "First frame", "Kinect Microsoft SDK", "Kinect Microsoft SDK V2",
                "Kinect OpenNI", "File"},
               true, true);
    m_labelsMode = RegisterIntParameter(mode, kDefaultLabelsMode);
    DeclareHeaderParameters();
    m_customLabels = 0;
    ApplyLabelsMode();
}

void CQualisysTSVWriter::DeclareInput()
{
    const bool isInt = m_inputType && m_inputType->GetValue() == kInt;
    RegisterInput(pin_info(kInput)
                      .name(isInt ? "InputGeometricLabelledSet3DInt" : "InputGeometricLabelledSet3DDouble")
                      .description(isInt ? "Input Geometric Labelled Set of 3D int points. This must be an "
                                           "homogeneous list of 3d geometric points."
                                         : "Input Geometric Labelled Set of 3D double points. This must be an "
                                           "homogeneous list of 3d geometric points.")
                      .type_catalog_id("base")
                      .type_class_id(isInt ? "base_geometric_labelled_set_3d_int"
                                           : "base_geometric_labelled_set_3d_double"));
    SetActivatingInput(kInput, true);
}

void CQualisysTSVWriter::DeclareHeaderParameters()
{
    const auto declareInt = [this](const char* id, const char* name, const char* description, std::int32_t value) {
        RegisterIntParameter(pin_info(id).name(name).description(description).option_value(kHeaderGroup), value);
    };
    const auto declareText = [this](const char* id, const char* name, const char* description, const char* value) {
        RegisterStringParameter(pin_info(id).name(name).description(description).option_value(kHeaderGroup), value);
    };
    declareInt(kCameras, "NumOfCameras", "Number of cameras. It's in the Qualisys TSV header. ", kDefaultCameras);
    declareInt(kFrequency, "Frequency", "Frequency. It's in the Qualisys TSV header. ", kDefaultFrequency);
    declareInt(kAnalogs, "Number of analog channels",
               "Number of analog channels. This value is not used actually by Qevra when reading the TSV, however, "
               "it is used by the Qualisys software and must match the number of columns in the corresponding "
               "*_a.tsv file.",
               0);
    declareInt(kAnalogFrequency, "Analog frequency",
               "Analog frequency. This value is not actually used by Qevra when reading the TSV, however, it is "
               "used by the Qualisys software and refers to the sampling frequency of the analog data which is "
               "available in the corresponding *_a.tsv file.",
               0);
    declareText(kDescription, "Description", "A free-text description to be wrote in the TSV header",
                "Description");
    declareText(kTimeStamp, "TimeStamp",
                "A string representing the timestamp (date and time) of the recording session (e.g., Friday, "
                "December 21st, 2012",
                "");
}

void CQualisysTSVWriter::RemoveHeaderParameters()
{
    for (const char* id : {kCameras, kFrequency, kAnalogs, kAnalogFrequency, kDescription, kTimeStamp})
        Remove(id);
}

void CQualisysTSVWriter::Remove(const char* id)
{
    if (IParameterPinSignature* parameter = FindParameterSignature(id)) {
        // Kept to the next change: the parameter whose change is handled may
        // be the one taken out (edit_labels turning the mode into Custom).
        m_retired.reset(parameter);
        RemoveParameter(id);
    }
}

void CQualisysTSVWriter::ApplyLabelsMode()
{
    const std::int32_t mode = m_labelsMode->GetValue();
    const auto removeCustom = [this] {
        for (std::int32_t i = m_customLabels; i-- > 0;)
            Remove(CustomLabelID(i).c_str());
        m_customLabels = 0;
        Remove(kCustomCount);
    };
    const auto declareEdit = [this] {
        if (FindParameterSignature(kEditLabels))
            return;
        RegisterParameter(pin_info(kEditLabels).name("Edit labels")
                              .description("Manually edit the current list of labels")
                              .trigger_type()
                              .run_time(false)
                              .option_value(kLabelsGroup));
    };
    switch (mode) {
    case kCustom: {
        Remove(kEditLabels);
        Remove(kLabelsFile);
        removeCustom();
        pin_info count(kCustomCount);
        count.name("Number of custom labels").description("Specifies the number of custom labels.").run_time(false)
            .option_value(kLabelsGroup);
        count.int_domain(true).lower_bound(0, true);
        RegisterIntParameter(count, 0);
        break;
    }
    case kFirstNonEmptyFrame:
    case kFirstFrame:
        Remove(kLabelsFile);
        removeCustom();
        break;
    case kMicrosoftSdk:
    case kMicrosoftSdkV2:
    case kOpenNi:
        Remove(kLabelsFile);
        removeCustom();
        declareEdit();
        break;
    case kLabelFile:
        removeCustom();
        declareEdit();
        if (!FindParameterSignature(kLabelsFile)) {
            pin_info file(kLabelsFile);
            file.name("Labels filename")
                .description("Specifies a file from which to read the labels. The supported file types are the "
                             "ones generated by Qualisys, i.e., Qualisys Aim Model files or Qualisys Label List "
                             "files.")
                .option_value(kLabelsGroup);
            file.filename(true)
                .filter("Qualisys Aim Model files (*.qam)|*.qam|Qualisys label list files (*.txt) |*.txt|All files "
                        "(*.*)|*.*||")
                .save_mode(false);
            RegisterStringParameter(file, "");
        }
        break;
    default: break;
    }
}

void CQualisysTSVWriter::ApplyCustomLabelCount()
{
    auto* count = FindParameterDatatype<IInt>(kCustomCount);
    const std::int32_t wanted = count ? std::max(count->GetValue(), 0) : 0;
    for (std::int32_t i = m_customLabels; i-- > wanted;)
        Remove(CustomLabelID(i).c_str());
    for (std::int32_t i = m_customLabels; i < wanted; ++i) {
        const std::string id = CustomLabelID(i);
        RegisterStringParameter(
            pin_info(id).name("Label " + std::to_string(i)).description("").option_value(kLabelsGroup), "");
    }
    m_customLabels = wanted;
}

void CQualisysTSVWriter::SetOwnInt(const char* id, std::int32_t value)
{
    if (auto* parameter = FindParameterDatatype<IInt>(id)) {
        parameter->SetValue(value);
        NotifyParameterValueChanged(id, parameter);
    }
}

void CQualisysTSVWriter::EditLabels()
{
    std::vector<std::string> labels;
    if (!LabelsOfMode(labels))
        return;
    SetOwnInt(kLabelsMode, kCustom);
    ApplyLabelsMode();
    SetOwnInt(kCustomCount, static_cast<std::int32_t>(labels.size()));
    ApplyCustomLabelCount();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const std::string id = CustomLabelID(static_cast<std::int32_t>(i));
        if (auto* label = FindParameterDatatype<IString>(id.c_str())) {
            label->SetValue(labels[i].c_str());
            NotifyParameterValueChanged(id.c_str(), label);
        }
    }
}

void CQualisysTSVWriter::CheckSignature()
{
    m_fileName = GetParameterDatatype<IString>(kFileName);
    m_inputType = GetParameterDatatype<IInt>(kInputType);
    m_writeHeader = GetParameterDatatype<IBool>(kWriteHeader);
    m_writeTime = GetParameterDatatype<IBool>(kWriteTime);
    m_writeSmpte = GetParameterDatatype<IBool>(kWriteSmpte);
    m_writeFrame = GetParameterDatatype<IBool>(kWriteFrame);
    m_labelsMode = GetParameterDatatype<IInt>(kLabelsMode);
    m_firstFrame = GetParameterDatatype<IInt>(kFirstFrameNumber);
    GetInputSignature(kInput);
    if (m_writeSmpte->GetValue())
        GetInputSignature(kSmpteInput);
    if (m_writeHeader->GetValue())
        for (const char* id : {kCameras, kFrequency, kAnalogs, kAnalogFrequency, kDescription, kTimeStamp})
            GetParameterSignature(id);
    // A stored writer starts from the signature its InitSignature declares,
    // with the stored values (the block base restores them, and their changes
    // declare the pins they ask for).
    throw CLogicExceptionImpl("Reset signature");
}

void CQualisysTSVWriter::DoneSignature()
{
    m_fileName = nullptr;
    m_inputType = nullptr;
    m_writeTime = nullptr;
    m_writeSmpte = nullptr;
    m_writeFrame = nullptr;
    m_firstFrame = nullptr;
    m_writeHeader = nullptr;
    m_labelsMode = nullptr;
    m_customLabels = 0;
    m_retired.reset();
}

void CQualisysTSVWriter::OnChangedParameter(const std::string& id)
{
    m_retired.reset();
    if (id == kInputType) {
        RemoveInput(kInput);
        DeclareInput();
    } else if (id == kFileName) {
        if (m_initialised && m_open && m_fileName->GetValue() != m_openPath)
            CloseFile();
    } else if (id == kWriteHeader) {
        if (m_writeHeader->GetValue()) {
            if (!FindParameterSignature(kCameras))
                DeclareHeaderParameters();
        } else {
            RemoveHeaderParameters();
        }
    } else if (id == kWriteSmpte) {
        if (m_writeSmpte->GetValue())
            RegisterKernelInput(pin_info(kSmpteInput).name("InputSmpte").description("Input smpte"), "time");
        else
            RemoveInput(kSmpteInput);
    } else if (id == kLabelsMode) {
        ApplyLabelsMode();
    } else if (id == kCustomCount) {
        ApplyCustomLabelCount();
    } else if (id == kEditLabels) {
        EditLabels();
    } else {
        return;
    }
    FireSignatureChanged();
}

bool CQualisysTSVWriter::OnInit()
{
    m_intInput = m_inputType->GetValue() == kInt;
    m_input = GetInputDatatype<ILabelledSet>(kInput);
    m_smpte = m_writeSmpte->GetValue() ? GetInputDatatype<ITime>(kSmpteInput) : nullptr;
    // One block records to a name.
    if (!m_name.Hold(m_fileName->GetValue(), this, GetBlockName())) {
        NotifyError("%s.\n", m_name.Refusal().c_str());
        return false;
    }
    m_initialised = true;
    m_open = false;
    m_line.clear();
    m_openPath.clear();
    return true;
}

void CQualisysTSVWriter::OnDone()
{
    CloseFile();
    m_name.Release();
    m_input = nullptr;
    m_smpte = nullptr;
    m_initialised = false;
}

bool CQualisysTSVWriter::LabelsOfMode(std::vector<std::string>& labels)
{
    labels.clear();
    const std::int32_t mode = m_labelsMode->GetValue();
    switch (mode) {
    case kCustom: {
        std::set<std::string> seen;
        for (std::int32_t i = 0; i < m_customLabels; ++i)
            if (auto* label = FindParameterDatatype<IString>(CustomLabelID(i).c_str())) {
                const std::string text = label->GetValue();
                if (!text.empty() && seen.insert(text).second)
                    labels.push_back(text);
            }
        return true;
    }
    case kFirstNonEmptyFrame:
    case kFirstFrame:
        if (m_initialised && m_input) {
            class Labels final : public ILabelledCollectionConstVisitor<IDatatype> {
            public:
                Labels(std::vector<std::string>& labels, bool isInt) : m_labels(labels), m_int(isInt) {}
                bool Visit(const char* label, IDatatype* item) override
                {
                    if (m_int ? dynamic_cast<IGeometricPoint3DInt*>(item) != nullptr
                              : dynamic_cast<IGeometricPoint3DDouble*>(item) != nullptr)
                        m_labels.emplace_back(label);
                    return true;
                }

            private:
                std::vector<std::string>& m_labels;
                bool m_int;
            } visitor(labels, m_intInput);
            m_input->Accept(&visitor);
        } else {
            labels = m_lastLabels;
        }
        return mode == kFirstFrame || !labels.empty();
    case kMicrosoftSdk:
    case kMicrosoftSdkV2:
    case kOpenNi: labels = SkeletonLabels(mode); return true;
    case kLabelFile: {
        auto* name = FindParameterDatatype<IString>(kLabelsFile);
        const std::string path = name ? name->GetValue() : "";
        std::string error;
        if (LoadAimLabels(path, labels, error))
            return true;
        NotifyError("Failed to load labels from file \"%s\" due to exception \"%s\"\n", path.c_str(), error.c_str());
        return false;
    }
    default: return false;
    }
}

bool CQualisysTSVWriter::OpenFile()
{
    const std::string name = m_fileName->GetValue();
    m_file.SetOwner(this, GetBlockName());
    if (!m_name.Hold(name, this, GetBlockName())) {
        NotifyFileFailure(*this, ("Failed to open file " + name).c_str(), name, FileUse::Write, MESSAGE_LEVEL_ERROR, m_name.Refusal());
        return false;
    }
    if (!m_file.Open(name)) {
        NotifyFileFailure(*this, ("Failed to open file " + name).c_str(), name, FileUse::Write, MESSAGE_LEVEL_ERROR, m_file.Reason());
        return false;
    }
    if (const std::string notice = m_file.TakeNotice(); !notice.empty())
        NotifyWarning("%s.\n", notice.c_str());
    m_open = true;
    m_line.clear();
    m_openPath = name;
    m_headerOn = m_writeHeader->GetValue();
    m_frameOn = m_writeFrame->GetValue();
    m_timeOn = m_writeTime->GetValue();
    m_smpteOn = m_writeSmpte->GetValue() && m_smpte;
    const auto headerInt = [this](const char* id, std::int32_t fallback) {
        auto* value = FindParameterDatatype<IInt>(id);
        return value ? value->GetValue() : fallback;
    };
    const auto headerText = [this](const char* id) {
        auto* value = FindParameterDatatype<IString>(id);
        return value ? std::string(value->GetValue()) : std::string();
    };
    m_cameras = headerInt(kCameras, kDefaultCameras);
    m_frequency = headerInt(kFrequency, kDefaultFrequency);
    m_analogs = headerInt(kAnalogs, 0);
    m_analogFrequency = headerInt(kAnalogFrequency, 0);
    m_description = headerText(kDescription);
    m_timeStamp = headerText(kTimeStamp);
    m_labels.clear();
    m_labelsKnown = false;
    m_countField = 0;
    m_frame = m_firstFrameOfFile = std::int64_t{m_firstFrame->GetValue()} - 1;
    return true;
}

bool CQualisysTSVWriter::OnExecute()
{
    ReportWriteFailure();
    if (!m_open) {
        if (m_fileName->GetValue()[0] == '\0')
            return true;
        if (!OpenFile())
            return false;
    }
    if (!m_labelsKnown) {
        if (!LabelsOfMode(m_labels))
            return true;
        m_labelsKnown = true;
        m_lastLabels = m_labels;
        if (m_headerOn)
            WriteHeader();
    }
    ++m_frame;
    WriteLine();
    return true;
}

void CQualisysTSVWriter::ReportWriteFailure()
{
    const std::string failure = m_file.TakeReport();
    if (failure.empty())
        return;
    NotifyFileFailure(*this, ("Failed to write file " + m_openPath).c_str(), m_openPath, FileUse::Written, MESSAGE_LEVEL_ERROR, m_file.Reason());
}

// Puts the count of the lines in the file into the header's field.
bool CQualisysTSVWriter::PutFrameCount(std::int64_t lines)
{
    const std::string count = tsv::FrameCountField(lines);
    return m_countField == 0 || count.size() > tsv::kFrameCountWidth ||
           m_file.WriteAt(m_countField, count.data(), count.size());
}

// Appends the text as one whole of the file (the header, a line); the count
// follows the lines at least twice a second.
void CQualisysTSVWriter::Record(const std::string& text, bool line)
{
    if (m_file.Failed())
        return;
    if (!m_file.Append(text)) {
        FitCountToFile();
        return;
    }
    if (line)
        m_file.MarkWhole();
    else
        m_file.MarkHeader();
    if (line && m_file.CheckpointDue() && !(m_file.Flush() && PutFrameCount(m_frame - m_firstFrameOfFile)))
        FitCountToFile();
}

// After a refused write, the count is that of the lines that stayed.
void CQualisysTSVWriter::FitCountToFile()
{
    if (m_countField != 0)
        PutFrameCount(static_cast<std::int64_t>(m_file.RecordsOnDisk()));
}

void CQualisysTSVWriter::WriteHeader()
{
    tsv::MarkerHeader header;
    header.cameras = m_cameras;
    header.frequency = m_frequency;
    header.analogs = m_analogs;
    header.analogFrequency = m_analogFrequency;
    header.description = m_description;
    header.timeStamp = m_timeStamp;
    for (const std::string& label : m_labels)
        header.markers.push_back(WrittenLabel(label));
    const std::string text = tsv::MarkerHeaderText(header) +
                             tsv::TitleLine(m_frameOn, m_timeOn, m_smpteOn, header.markers);
    m_countField = m_file.Appended() + tsv::FrameCountFieldOffset();
    // Lines can be counted at once.
    Record(text.substr(0, tsv::FrameCountFieldOffset()) + tsv::FrameCountField(0) +
               text.substr(tsv::FrameCountFieldOffset() + tsv::kFrameCountWidth),
           false);
}

void CQualisysTSVWriter::WriteLine()
{
    m_line.clear();
    if (m_frameOn)
        m_line += std::to_string(static_cast<std::int32_t>(m_frame)) + "\t";
    // An unknown time is an empty field, as in the SMPTE column.
    if (m_timeOn)
        m_line += (m_input->GetMediaTime() == TIME_UNKNOWN
                       ? std::string()
                       : tsv::FixedText(static_cast<double>(m_input->GetMediaTime()) / 10000000.0)) +
                  "\t";
    if (m_smpteOn)
        m_line += tsv::SmpteText(m_smpte->GetValue()) + "\t";
    for (const std::string& label : m_labels) {
        IDatatype* item = m_input->Contains(label.c_str()) ? m_input->GetItem(label.c_str()) : nullptr;
        if (m_intInput) {
            if (auto* point = dynamic_cast<IGeometricPoint3DInt*>(item)) {
                m_line += std::to_string(point->GetX()) + "\t" + std::to_string(point->GetY()) + "\t" +
                             std::to_string(point->GetZ()) + "\t";
                continue;
            }
        } else if (auto* point = dynamic_cast<IGeometricPoint3DDouble*>(item)) {
            m_line += tsv::FixedText(point->GetX()) + "\t" + tsv::FixedText(point->GetY()) + "\t" +
                         tsv::FixedText(point->GetZ()) + "\t";
            continue;
        }
        m_line += "\t\t\t";
    }
    m_line += "\n";
    Record(m_line, true);
}

void CQualisysTSVWriter::CloseFile()
{
    if (!m_open)
        return;
    if (!m_file.Failed())
        PutFrameCount(m_frame - m_firstFrameOfFile);
    m_file.Finish();
    ReportWriteFailure();
    if (const std::string notice = m_file.TakeNotice(); !notice.empty())
        NotifyWarning("%s.\n", notice.c_str());
    m_open = false;
    std::string().swap(m_line);
    m_openPath.clear();
}

}  // namespace Qev
