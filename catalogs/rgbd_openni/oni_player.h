#pragma once
// OniPlayer (COniPlayer): replays a recording file of OpenNI 1 (.oni) as a
// live sensor, paced by a thread of its own. This block opens the recording
// through the OpenNI 1 run time's player; reading its streams is not built
// yet, so Init reports that after the file opened.
//
// Parameters: NominalFrequency (>= 1, frames/s), File_Path (.oni, design time),
//             Playback_Speed (>= 0), Repeat, StartPlaying, StopPlaying,
//             ReturnToFirstFrame (triggers, run time only), Number_Of_Users
//             (1 to 10), Skeleton_Type, Output_Blob (enabled while
//             Skeleton_Type is not 0), Coordinate_Type, Confidence_Threshold,
//             SkeletonSmmothing (the id stored patches use), FilterUsers,
//             MaxDistance, MinArea
// Outputs:    Userslist (labelled set of users), WebcamImage (colour or
//             infrared image), DepthMap (depth image)
#include <memory>
#include <string>

#include "catalogs/rgbd_openni/openni_context.h"
#include "sdk/catalog_block.h"

namespace Qev::openni {

inline constexpr const char* kPlayerClassID = "OniPlayer";

class COniPlayer final : public CCatalogBlock {
public:
    explicit COniPlayer(const OBJECT_CREATIONCTX* context);
    ~COniPlayer() override;

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    void OnDone() override;

private:
    IInt* m_nominalFrequency = nullptr;
    IString* m_filePath = nullptr;
    IDouble* m_playbackSpeed = nullptr;
    IBool* m_repeat = nullptr;
    IDatatype* m_startPlaying = nullptr;
    IDatatype* m_stopPlaying = nullptr;
    IDatatype* m_returnToFirstFrame = nullptr;
    IInt* m_numberOfUsers = nullptr;
    IInt* m_skeletonType = nullptr;
    IBool* m_outputBlob = nullptr;
    IInt* m_coordinateType = nullptr;
    IDouble* m_confidence = nullptr;
    IDouble* m_smoothing = nullptr;
    IInt* m_filterUsers = nullptr;
    IInt* m_maxDistance = nullptr;
    IInt* m_minArea = nullptr;

    std::unique_ptr<IRecording> m_recording;
    bool m_playing = false;
};

}  // namespace Qev::openni
