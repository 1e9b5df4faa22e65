// Builds the Kinect SDK 1 example patch through the kernel library and saves
// it in the XML patch format: the users a sensor tracks taken apart by the
// users data manager, the first one's 3D joints as text.
//
//   kinect (KinectExtractorSDK: depth 320 x 240 with user blobs, colour
//          640 x 480, whole body) .Output_users -> users (UsersDataManager:
//          2 outputs)
//   users.User3DCoordinates_1 -> joints (FormatGenericAsString)
//
// Run with QEV_RGBD_SIMULATED=1, the simulated sensor's person is the only
// user: users.User_Label_1 is "User_1", users.User_Label_2 "No Data", and the
// joints' text holds its head at (0, 650, 2500) mm. Without a sensor the
// extractor does not initialise ("KinectExtractorSDK: No Kinect device
// detected!"). The users and the joints are read through the remote test
// client. The microphone array's processed audio (Single Channel AEC, 1024
// samples a block) goes into "kinect1_demo.wav" beside the patch:
//
//   kinect.Output_audio -> to_audio (ConvertPCMToAudio)
//     -> recorder (WaveFileWriter: "kinect1_demo.wav", PCM16)
//
// under the switch the simulated array's 440 Hz tone of amplitude 0.5.
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseStrings,
// QevPCMAudioBuffer, QevRGB-D_Common and QevRGB-D_KinectSdk registered.
// Usage: qev_make_kinect1_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kUserOutputs = 2;
constexpr std::int32_t kSingleChannelAEC = 1;
constexpr std::int32_t kWave16 = 1;

counted_ref<IPatch> BuildKinect1Demo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* kinect = b.Add(p, "RGB-D_KinectSdk", "KinectExtractorSDK", "kinect");
    IBlock* users = b.Add(p, "RGB-D_Common", "UsersDataManager", "users");
    b.SetInt(p, users, "Number_Of_Outputs", kUserOutputs);
    IBlock* joints = b.Add(p, "base", "format_generic_as_string", "joints");
    b.Link(p, kinect, "Output_users", users, "InputData");
    b.Link(p, users, "User3DCoordinates_1", joints, "input");

    b.SetInt(p, kinect, "Audio_Format", kSingleChannelAEC);
    IBlock* toAudio = b.Add(p, "base", "convert_from_pcm", "to_audio");
    b.Link(p, kinect, "Output_audio", toAudio, "input_sound_buffer");
    IBlock* recorder = b.Add(p, "base", "audiosave", "recorder");
    b.SetString(p, recorder, "file", "kinect1_demo.wav");
    b.SetInt(p, recorder, "format", kWave16);
    b.Link(p, toAudio, "output_pcm_buffer", recorder, "input_audio_stream");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildKinect1Demo); }
