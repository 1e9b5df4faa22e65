#pragma once
// QualisysTSVWriter ("QualisysTSVWriter"): records a stream of labelled sets
// of 3D points as a Qualisys TSV file (tsv_format.h), one data line per set
// received, with the labels (and so the columns) fixed once per file.
//
// Inputs:     input_labelled_set (base base_geometric_labelled_set_3d_double,
//             or _int with input_type Int; activates), m_inputSmptePtr
//             (time; while write_smpte)
// Parameters: file_name (string, save-file layout), input_type (combo Double,
//             Int; design time), write_time (false), write_smpte (false;
//             design time), write_frame_number (true), first_frame_number
//             (>= 1; 1), write_header (true; design time), labels_mode
//             (combo Custom, First non-empty frame, First frame, Kinect
//             Microsoft SDK, Kinect Microsoft SDK V2, Kinect OpenNI, File; 2;
//             design time);
//             while write_header: num_of_camera (7), frequency (100),
//             num_of_analog (0), analog_freq (0), description
//             ("Description"), time_stamp (empty);
//             by labels_mode: num_custom_labels (>= 0; 0; design time) and
//             custom_label_<i> (Custom), labels_filename (File), edit_labels
//             (a trigger: the labels of the mode become Custom labels; the
//             skeleton modes and File)
//
// Each data line goes to the file as it comes (recording_file.h), the number
// of data lines put in the field of NO_OF_FRAMES at least twice a second, so
// that the file reads whole up to its last second when the process dies;
// over an existing file the recording is written as "<name>.partial", which
// replaces the file when the recording closes whole (at Done, or when the
// name changes while the patch runs). "Failed to open file %s\n" for a name
// that names no regular file in a folder the block may write into: the
// execution fails and the next one tries again; a write the system refuses
// stops the recording and is told at the next execution, or at its close
// ("Failed to write file %s\n", then the file written and the system's
// reason), the lines that reached the file staying readable. A label file that
// cannot be read is told ("Failed to load labels from file \"%s\" due to
// exception \"%s\"\n") and nothing is written until the labels are known.
// A label absent from a set, or not a point of the input's type, is written
// as three empty fields. Labels are written with each tab, carriage return
// and line feed as a blank, so that they cannot shift the columns.
#include <cstdint>
#include <string>
#include <vector>

#include "common/files/recording_file.h"
#include "kernel/patch/counted.h"
#include "qev/ILabelledSet.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CQualisysTSVWriter final : public CCatalogBlock {
public:
    explicit CQualisysTSVWriter(const OBJECT_CREATIONCTX* context);

    enum InputType : std::int32_t { kDouble = 0, kInt = 1 };
    enum LabelsMode : std::int32_t {
        kCustom = 0,
        kFirstNonEmptyFrame = 1,
        kFirstFrame = 2,
        kMicrosoftSdk = 3,
        kMicrosoftSdkV2 = 4,
        kOpenNi = 5,
        kLabelFile = 6,
    };
    static constexpr std::int32_t kDefaultLabelsMode = kFirstFrame;
    static constexpr std::int32_t kDefaultFirstFrame = 1;
    static constexpr std::int32_t kDefaultCameras = 7;
    static constexpr std::int32_t kDefaultFrequency = 100;

    // The joints of the three skeleton modes, in their column order.
    static const std::vector<std::string>& SkeletonLabels(std::int32_t mode);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareInput();
    void DeclareHeaderParameters();
    void RemoveHeaderParameters();
    void ApplyLabelsMode();
    void ApplyCustomLabelCount();
    void EditLabels();
    void Remove(const char* id);
    void SetOwnInt(const char* id, std::int32_t value);
    // The labels the mode gives now; false while they are not known.
    bool LabelsOfMode(std::vector<std::string>& labels);
    bool OpenFile();
    void WriteHeader();
    void WriteLine();
    void Record(const std::string& text, bool line);
    bool PutFrameCount(std::int64_t lines);
    void FitCountToFile();
    void ReportWriteFailure();
    void CloseFile();

    IString* m_fileName = nullptr;
    IInt* m_inputType = nullptr;
    IBool* m_writeTime = nullptr;
    IBool* m_writeSmpte = nullptr;
    IBool* m_writeFrame = nullptr;
    IInt* m_firstFrame = nullptr;
    IBool* m_writeHeader = nullptr;
    IInt* m_labelsMode = nullptr;
    // The custom labels' count as declared.
    std::int32_t m_customLabels = 0;
    // A parameter taken out while its own change was handled.
    counted<IParameterPinSignature> m_retired;

    ILabelledSet* m_input = nullptr;
    ITime* m_smpte = nullptr;
    bool m_initialised = false;

    // The file in hand, the line being made, and what was fixed when it was
    // opened.
    bool m_open = false;
    tqc::RecordingFile m_file;
    tqc::RecordingName m_name;
    std::string m_line;
    std::string m_openPath;
    bool m_headerOn = true;
    bool m_frameOn = true;
    bool m_timeOn = false;
    bool m_smpteOn = false;
    bool m_intInput = false;
    std::int32_t m_cameras = kDefaultCameras;
    std::int32_t m_frequency = kDefaultFrequency;
    std::int32_t m_analogs = 0;
    std::int32_t m_analogFrequency = 0;
    std::string m_description;
    std::string m_timeStamp;
    std::vector<std::string> m_labels;
    bool m_labelsKnown = false;
    std::size_t m_countField = 0;  // 0: no header
    std::int64_t m_frame = 0;
    std::int64_t m_firstFrameOfFile = 0;
    // The labels of the file written last ("First frame" modes at design time).
    std::vector<std::string> m_lastLabels;
};

}  // namespace Qev
