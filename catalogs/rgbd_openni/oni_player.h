#pragma once
// OniPlayer (COniPlayer): replays a recording file of OpenNI 1 (.oni) as a
// live sensor. A pacing thread of the block reads the next recorded data
// twice per nominal frame and asks for an activation; when no pacing is due
// (a frequency above 500 frames/s) each execution reads the next data itself
// and asks for the activation of the next, so that no frame is skipped and
// none waits on a thread hand-over. Execute then copies the streams that
// received data (depth x 4; colour, or infrared widened to 16
// bits) to the outputs. With a user generator over the recording (none
// without user middleware) the tracked users are output too, their joints'
// left and right labels exchanged as for a mirrored sensor. Init gives the
// run time's player a regular file only, and only once the recording's
// structure has been walked (common/media/oni_recording.h): a damaged one
// fails Init, naming the file and the first offset that does not fit.
//
// Parameters: NominalFrequency (>= 1, frames/s), File_Path (.oni, design time),
//             Playback_Speed (>= 0, 0 without delay), Repeat, StartPlaying,
//             StopPlaying, ReturnToFirstFrame (triggers, run time only),
//             Number_Of_Users (1 to 10), Skeleton_Type, Output_Blob (enabled
//             while Skeleton_Type is not 0), Coordinate_Type,
//             Confidence_Threshold, SkeletonSmmothing (the id stored patches
//             use), FilterUsers, MaxDistance, MinArea
// Outputs:    Userslist (labelled set of users), WebcamImage (colour or
//             infrared image), DepthMap (depth image)
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/rgbd_common/sensor/auto_reset_event.h"
#include "catalogs/rgbd_openni/openni_context.h"
#include "catalogs/rgbd_openni/openni_user_tracking.h"
#include "qev/IImage.h"

namespace Qev::openni {

inline constexpr const char* kPlayerClassID = "OniPlayer";

class COniPlayer final : public CUserTrackingBlock {
public:
    explicit COniPlayer(const OBJECT_CREATIONCTX* context);
    ~COniPlayer() override;

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnStart() override;
    bool OnExecute() override;
    void OnStop() override;
    void OnDone() override;
    bool MirroredLabels() const override;

private:
    // The output of a recorded stream in its format; false when the stream
    // is missing (a warning) or the output cannot be prepared (an error,
    // then `failed` is set).
    bool PrepareStream(NodeType type, bool& failed);
    bool PrepareUsers();
    void PacingLoop();
    // Reads the next recorded data (or keeps the first frame a seek put in
    // the nodes); false when the end stopped the playing.
    bool ReadStep();
    bool ReadsInline() const { return m_interval.load() == 0; }
    // Every present stream back on its first frame, handed over at the next
    // read.
    void Rewind();
    void ReadWebcamImage();
    void ReadDepthMap();
    void ReadRecordedUsers();
    void StopThread();
    void ReleaseRun();

    IInt* m_nominalFrequency = nullptr;
    IString* m_filePath = nullptr;
    IDouble* m_playbackSpeed = nullptr;
    IBool* m_repeat = nullptr;
    IDatatype* m_startPlaying = nullptr;
    IDatatype* m_stopPlaying = nullptr;
    IDatatype* m_returnToFirstFrame = nullptr;

    std::unique_ptr<IRecording> m_recording;
    bool m_depthActive = false;
    bool m_imageActive = false;
    bool m_infraredActive = false;
    bool m_usersActive = false;
    IImage* m_depthOutput = nullptr;
    IImage* m_imageOutput = nullptr;
    IImage* m_infraredOutput = nullptr;
    std::int32_t m_depthWidth = 0;
    std::int32_t m_depthHeight = 0;
    MapView m_depth;  // the last depth frame taken (its offsets)
    std::vector<std::uint16_t> m_shifted;
    counted<ILabelledSet> m_usersScratch;

    // A frame read by the pacing thread, and its wake-up of a waiting
    // execution; the marks of the streams that received data, taken without
    // a wait (an event's wait costs a sleep even when it has nothing).
    std::atomic<bool> m_frameReady{false};
    rgbd::CAutoResetEvent m_frameEvent;
    std::atomic<bool> m_imageFresh{false};
    std::atomic<bool> m_depthFresh{false};
    std::atomic<bool> m_usersFresh{false};
    rgbd::CAutoResetEvent m_stopEvent;
    std::thread m_pacing;
    std::mutex m_reading;  // the recording's reads, from either thread
    // What the pacing thread reads of the parameters, kept by the changes.
    std::atomic<std::int32_t> m_interval{0};
    std::atomic<bool> m_repeating{true};
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_endReached{false};  // raised during the last read
    std::atomic<bool> m_rewound{false};     // the first frame waits to be handed over
};

}  // namespace Qev::openni
