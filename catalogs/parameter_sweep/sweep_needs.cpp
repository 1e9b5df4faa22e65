#include "catalogs/parameter_sweep/sweep_needs.h"

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "catalogs/audio_torvic_tools/testing/san2_bytes.h"
#include "catalogs/convolution/testing/wave_bytes.h"
#include "catalogs/opencv/testing/square_cascade.h"
#include "common/files/programs.h"

namespace Qev::sweep {

namespace sweep_needs {

bool Write(const std::string& path, const std::string& bytes, std::string& why)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) {
        why = "cannot write " + path;
        return false;
    }
    return true;
}

// A LIBSVM model of two classes of four features (the format svm-train
// writes), which the predictor loads and applies to the sweep's 4 x 4 input.
bool SvmModel(const std::string& path, std::string& why)
{
    return Write(path,
                 "svm_type c_svc\nkernel_type linear\nnr_class 2\ntotal_sv 2\nrho 0\nlabel 1 -1\nnr_sv 1 1\nSV\n"
                 "1 1:1 2:0 3:0 4:0\n-1 1:-1 2:0 3:0 4:0\n",
                 why);
}

// The OpenCV catalog tests' cascade of one stump over a 24 x 24 window.
bool SquareCascade(const std::string& path, std::string& why)
{
    return Write(path, testing::SquareCascadeText(), why);
}

// An impulse response of one buffer's length, a decaying click, in a 16-bit
// mono WAVE file at the rate of the sweep's sound.
bool ImpulseResponse(const std::string& path, std::string& why)
{
    std::vector<std::int16_t> samples(512);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(16000 >> std::min<std::size_t>(i, 14));
    return Write(path, testing::WaveFile16(samples, 1, 44100), why);
}

// Five seconds of a 440 Hz tone at half scale, 16-bit mono at 44100 Hz: a
// sound that still plays when a case's peer goes away.
bool PlayedTone(const std::string& path, std::string& why)
{
    constexpr int kRate = 44100;
    std::vector<std::int16_t> samples(5 * kRate);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(
            std::lround(16384.0 * std::sin(2.0 * 3.14159265358979323846 * 440.0 * static_cast<double>(i) / kRate)));
    return Write(path, testing::WaveFile16(samples, 1, kRate), why);
}

// An analysis file of 60 frames of a 440 Hz partial and its octave, each of
// a hop of 512 samples at 44100 Hz, as the sinusoidal tools' tests write it.
bool AnalysisFile(const std::string& path, std::string& why)
{
    const std::vector<testing::San2Frame> frames(60, testing::San2Frame{{440.0f, 880.0f}, {3e6f, 1e6f}, {0.0f, 0.0f}});
    return Write(path, testing::San2File(frames, static_cast<float>(512 * 1000.0 / 44100.0)), why);
}

// A scripted mixer (device_backends.h): one line with a fader and a switch,
// and one source with a fader.
bool ScriptedMixer(const std::string& path, std::string& why)
{
    return Write(path, "mixer Sweep desk\nline Master|Main\nfader Volume\nswitch Mute\nsource Wave\nfader Volume\n", why);
}

// A depth recording of the OpenNI 2 Dummy device, made by the OpenNI 1
// catalog's test recorder (in a process of its own, as its tests make it):
// 30 frames, a second at the Dummy device's rate.
bool DummyRecording(const std::string& path, std::string& why)
{
#ifdef QEV_OPENNI1_TEST_RECORDER
    tqc::ProgramOptions quiet;
    quiet.out = quiet.err = tqc::ProgramStream::kDiscard;
    const int status = tqc::RunProgram({QEV_OPENNI1_TEST_RECORDER, path, "30"}, quiet);
    if (status == 0)
        return true;
    why = "the test recorder made no recording (status " + std::to_string(status) + ")";
#else
    (void)path;
    why = "this build has no test recorder of depth recordings";
#endif
    return false;
}

}  // namespace sweep_needs

using namespace sweep_needs;

const std::vector<ClassNeeds>& KnownNeeds()
{
    static const std::vector<ClassNeeds> needs = {
        {.catalog = "QevML", .classID = "VectorRescaler", .inputShapes = {"InputVector=1x4", "InputRanges=4x2"}},
        {.catalog = "base",
         .classID = "VectorDecomposer",
         .inputShapes = {"input_vector=1x4"},
         .presets = {"number_of_output_scalars=4"}},
        {.catalog = "base", .classID = "ImageAddAlpha", .inputShapes = {"InputAlphaChannel=BW"}},
        {.catalog = "base", .classID = "background_subtraction_korvale", .inputShapes = {"input_mask=BW"}},
        {.catalog = "QevML", .classID = "SVM", .files = {{"sweep.model", &SvmModel, "ModelFileName"}}},
        {.catalog = "RGB-D_OpenNI2.0", .classID = "OpenNI20Extractor", .presets = {"Depth_Format=0", "Image_Format=0"}},
        {.catalog = "system", .classID = "function_evaluator", .presets = {"expression=x1"}},
        {.catalog = "base", .classID = "MP3_FileReader", .files = {{"valid.mp3", nullptr, "FileName"}}},
        // Files of formats the sweep does not make.
        {.catalog = "base",
         .classID = "FaceDetection",
         .files = {{"square_cascade.xml", &SquareCascade, "HaarCascadeXMLFileName"}}},
        {.catalog = "base",
         .classID = "haarcascade",
         .files = {{"square_cascade.xml", &SquareCascade, "haarcascadeclassifierpath"}}},
        {.catalog = "base",
         .classID = "block_convolution",
         .inputShapes = {"input_buffer=1CH:512"},
         .files = {{"response.wav", &ImpulseResponse, "IR_filename"}}},
        {.catalog = "base", .classID = "torvic_rtsyn", .files = {{"partials.san2", &AnalysisFile, "san2_filename"}}},
        {.catalog = "base", .classID = "ola_convolution", .inputShapes = {"input1_buffer=1CH:512", "input2_buffer=1CH:512"}},
        // The recorder's profile 1 (a video and a sound stream) at 25 frames
        // a second, into a file of the work folder.
        {.catalog = "base",
         .classID = "WMVWriter",
         .presets = {"prof_mode=1", "video_input_fps=25", "filename={work}/sweep.wmv"}},
        // A recording of the Dummy device, read by each execution itself (a
        // frequency past the pacing thread's), so that none waits on a frame.
        {.catalog = "RGB-D_OpenNI",
         .classID = "OniPlayer",
         .presets = {"NominalFrequency=1000"},
         .files = {{"dummy.oni", &DummyRecording, "File_Path"}}},
        // Inputs of classes and shapes that the choice of one value at a time
        // does not make.
        {.catalog = "QevGP",
         .classID = "AddPoint",
         .inputClasses = {"InputTrajectory=QevGP::DoubleGeometricTrajectory2D", "InputPoint=base::point_2d_double"}},
        {.catalog = "QevGP",
         .classID = "HitCellDetector",
         .inputClasses = {"InputPositions=kernel::list"},
         .inputInits = {"InputPositions=base;point_2d_double;;"}},
        {.catalog = "QevGP", .classID = "HitRegionDetector", .inputShapes = {"InputImage=BW:40x40"}},
        {.catalog = "QevGP",
         .classID = "PositionDependingPotentials",
         .inputClasses = {"InputPositions=kernel::list"},
         .inputInits = {"InputPositions=kernel;int-matrix;1x2"},
         .inputTexts = {"InputPositions=0 1"}},
        {.catalog = "QevGP",
         .classID = "RegionDependingPotentials",
         .inputClasses = {"InputPositions=kernel::list"},
         .inputInits = {"InputPositions=kernel;int;;"},
         .inputTexts = {"InputPositions=1;2"}},
        {.catalog = "base",
         .classID = "RemoveShapeDouble",
         .inputClasses = {"input_shape_list=kernel::list"},
         .inputInits = {"input_shape_list=base;rectangle_2d_double;;"}},
        {.catalog = "base",
         .classID = "RemoveShapeInt",
         .inputClasses = {"input_shape_list=kernel::list"},
         .inputInits = {"input_shape_list=base;rectangle_2d_int;;"}},
        {.catalog = "base",
         .classID = "extract blob from list",
         .inputClasses = {"input_list=kernel::list"},
         .inputInits = {"input_list=base;blob2d;height=48\\;width=64"}},
        {.catalog = "base",
         .classID = "select_multiple_tracked_blobs",
         .inputClasses = {"input=kernel::labeled_set"},
         .inputInits = {"input=base;rectangle_2d_double;;"}},
        {.catalog = "base",
         .classID = "select_multiple_tracked_blobs_int",
         .inputClasses = {"input=kernel::labeled_set"},
         .inputInits = {"input=base;rectangle_2d_int;;"}},
        {.catalog = "base",
         .classID = "image_probability_distribution",
         .inputShapes = {"input_image=BW", "input_hist=1x4", "input_hist_levels=1x5"}},
        {.catalog = "base",
         .classID = "linear_kalman_filter",
         .inputShapes = {"input_measure_vector=2x1", "input_control_vector=1x1"}},
        // The images that draw text are the CUDA catalog's, on its simulated
        // device.
        {.catalog = "base",
         .classID = "draw_text",
         .inputClasses = {"input=gpgpu::cuda_image"},
         .environment = {"QEV_CUDA_SIMULATED=1"}},
        {.catalog = "leap_catalog",
         .classID = "ExtractorFromGestureLabelledSet",
         .inputClasses = {"gestureLS=kernel::labeled_set"},
         .inputInits = {"gestureLS=leap_catalog;Gesture;;"}},
        {.catalog = "leap_catalog",
         .classID = "ExtractorFromHandLabelledSet",
         .inputClasses = {"Input Hands=kernel::labeled_set"},
         .inputInits = {"Input Hands=leap_catalog;Hand;;"}},
        {.catalog = "leap_catalog",
         .classID = "ExtractorfromPointableLabelledSet",
         .inputClasses = {"pointablesLS=kernel::labeled_set"},
         .inputInits = {"pointablesLS=leap_catalog;Pointable;;"}},
        {.catalog = "leap_catalog",
         .classID = "HandsDataManager",
         .inputClasses = {"handLS=kernel::labeled_set"},
         .inputInits = {"handLS=leap_catalog;Hand;;"}},
        // Devices: the simulated ones a shard switches on, under names of the
        // device map; a scripted mixer.
        {.catalog = "IDS",
         .classID = "IDSGberrab",
         .presets = {"device_name=sweep camera"},
         .deviceNames = {{"IDS", "ids_grabber", "1", "sweep camera"}}},
        {.catalog = "epix",
         .classID = "framegrabber",
         .presets = {"deviceid=sweep board"},
         .deviceNames = {{"epix", "Epix_board_device", "0", "sweep board"}}},
        {.catalog = "system",
         .classID = "file_player",
         .presets = {"status=0"},
         .files = {{"played.wav", &PlayedTone, "filename"}}},
        {.catalog = "system",
         .classID = "mixer_output",
         .files = {{"mixers.txt", &ScriptedMixer}},
         .environment = {"QEV_SYSTEM_SCRIPTED_MIXERS={work}/mixers.txt"}},
        // Peers.
        {.catalog = "system",
         .classID = "net_receiver",
         .presets = {"Host=127.0.0.1", "TCP Port={sender_port}"},
         .peer = Peer::kNetSender},
        {.catalog = "system", .classID = "midi_input", .peer = Peer::kMidiPorts},
        {.catalog = "system", .classID = "midi_output", .peer = Peer::kMidiPorts},
        {.catalog = "system",
         .classID = "SemaineQevraCommunication",
         .presets = {"SemaineQevraCommunicationIP={broker_host}", "SemaineQevraCommunicationPort={broker_port}"},
         .peer = Peer::kBroker},
        // Peers of the walk of losses alone.
        {.catalog = "system",
         .classID = "get-from-video-server",
         .presets = {"ip-address={server_host}", "tcp-port={server_port}"},
         .walkPeer = Peer::kFrameServer},
        {.catalog = "system",
         .classID = "ActiveMQSender",
         .presets = {"ActiveMQSenderIP={broker_host}", "ActiveMQSenderPort={broker_port}",
                     "ActiveMQSenderTopic={broker_destination}"},
         .walkPeer = Peer::kBroker},
        {.catalog = "system",
         .classID = "ActiveMQReceiver",
         .presets = {"ActiveMQReceiverIP={broker_host}", "ActiveMQReceiverPort={broker_port}",
                     "ActiveMQReceiverTopic={broker_destination}"},
         .walkPeer = Peer::kBroker},
        {.catalog = "base",
         .classID = "streaming_receiver",
         .presets = {"streaming_url={stream_url}"},
         .walkPeer = Peer::kStreamSender},
        // The default port ("device" empty) is COM1.
        {.catalog = "system", .classID = "serial_input", .walkPeer = Peer::kSerialLine},
        {.catalog = "system", .classID = "serial_output", .walkPeer = Peer::kSerialLine},
    };
    return needs;
}

bool LostAsAServer(Peer peer)
{
    return peer == Peer::kBroker || peer == Peer::kFrameServer || peer == Peer::kStreamSender ||
           peer == Peer::kSerialLine;
}

const ClassNeeds* NeedsOf(const std::string& catalogID, const std::string& classID)
{
    for (const ClassNeeds& needs : KnownNeeds())
        if (catalogID == needs.catalog && classID == needs.classID)
            return &needs;
    return nullptr;
}

std::string Substituted(std::string text, const std::vector<std::pair<std::string, std::string>>& values)
{
    for (const auto& [key, value] : values) {
        const std::string marker = "{" + key + "}";
        for (std::size_t at = 0; (at = text.find(marker, at)) != std::string::npos; at += value.size())
            text.replace(at, marker.size(), value);
    }
    return text;
}

}  // namespace Qev::sweep
