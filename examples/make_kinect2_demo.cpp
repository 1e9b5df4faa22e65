// Builds the Kinect SDK 2 example patch through the kernel library and saves
// it in the XML patch format: the users a sensor tracks taken apart by the
// users data manager, the first one's 3D joints as text.
//
//   kinect (KinectExtractorSDKV2: depth, infrared and body index 512 x 424,
//          colour 1920 x 1080, whole body, tracked joints only)
//          .Output_users -> users (UsersDataManager: 2 outputs)
//   users.User3DCoordinates_1 -> joints (FormatGenericAsString)
//
// Run with QEV_RGBD_SIMULATED=1, the simulated sensor's person is the only
// user: users.User_Label_1 is "User_1", users.User_Label_2 "No Data", and the
// joints' text holds its 21 tracked joints (the finger tips and thumbs are
// inferred), the head at (0, 650, 2500) mm. Without a sensor the extractor
// does not initialise ("Error initializing Kinect"). The users and the joints are read through the remote test
// client. The beam audio (OptiBeam, 640 samples a buffer) goes into
// "kinect2_demo.wav" beside the patch:
//
//   kinect.Output_audio -> recorder (WaveFileWriter: "kinect2_demo.wav", PCM16)
//
// under the switch the simulated sensor's 440 Hz tone of amplitude 0.5.
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseStrings,
// QevRGB-D_Common and QevRGB-D_KinectSdkV2 registered.
// Usage: qev_make_kinect2_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kUserOutputs = 2;
constexpr std::int32_t kOptiBeam = 1;
constexpr std::int32_t kWave16 = 1;

counted_ref<IPatch> BuildKinect2Demo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* kinect = b.Add(p, "RGB-D_KinectSdkV2", "KinectExtractorSDKV2", "kinect");
    IBlock* users = b.Add(p, "RGB-D_Common", "UsersDataManager", "users");
    b.SetInt(p, users, "Number_Of_Outputs", kUserOutputs);
    IBlock* joints = b.Add(p, "base", "format_generic_as_string", "joints");
    b.Link(p, kinect, "Output_users", users, "InputData");
    b.Link(p, users, "User3DCoordinates_1", joints, "input");

    b.SetInt(p, kinect, "Audio_Format", kOptiBeam);
    IBlock* recorder = b.Add(p, "base", "audiosave", "recorder");
    b.SetString(p, recorder, "file", "kinect2_demo.wav");
    b.SetInt(p, recorder, "format", kWave16);
    b.Link(p, kinect, "Output_audio", recorder, "input_audio_stream");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildKinect2Demo); }
