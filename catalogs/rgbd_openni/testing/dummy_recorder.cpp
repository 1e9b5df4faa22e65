// The recordings the player's tests and the gallery replay, made here from
// the OpenNI 2 Dummy device (depth 320 x 240 @ 30, frame ids from 1) with the
// OpenNI 2 recorder:
//   qev_openni1_test_recorder <file.oni> <depth frames> [colour]
// The recorder takes the frames the device makes while it records, which
// need not be the frames read here (one may come before it starts or after
// it stops, more on a loaded machine): the file is opened again and the
// recording made anew until it holds at least the frames asked for; the
// depth frames it holds are printed. The Dummy device's driver crashes in
// its own threads when OpenNI 2 shuts down, so the program leaves without
// shutting it down; and OpenNI 2's recorder of two streams can deadlock on a
// loaded machine, so each recording runs in a child process that is given
// 30 s and made again when it does not end.
#include <openni2/OniCAPI.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kWaitMilliseconds = 5000;
constexpr int kAttempts = 10;
constexpr int kRuns = 3;
constexpr int kRunSeconds = 30;

[[noreturn]] void Fail(const char* step)
{
    std::fprintf(stderr, "%s: %s\n", step, oniGetExtendedError());
    std::fflush(stderr);
    ::_exit(1);
}

// One recording of the device's streams; the depth frames the file holds.
int Record(OniStreamHandle* streams, int count, const char* path, int frames)
{
    OniRecorderHandle recorder = nullptr;
    if (oniCreateRecorder(path, &recorder) != ONI_STATUS_OK)
        Fail("creating the recorder");
    for (int i = 0; i < count; ++i)
        if (oniRecorderAttachStream(recorder, streams[i], 0) != ONI_STATUS_OK)
            Fail("attaching a stream");
    if (oniRecorderStart(recorder) != ONI_STATUS_OK)
        Fail("starting the recorder");
    // One frame more than asked: the first may come before the recorder runs.
    const int wanted = frames + 1;
    int read[2] = {0, count > 1 ? 0 : wanted};
    while (read[0] < wanted || read[1] < wanted) {
        int ready = -1;
        if (oniWaitForAnyStream(streams, count, &ready, kWaitMilliseconds) != ONI_STATUS_OK)
            Fail("waiting for a frame");
        OniFrame* frame = nullptr;
        if (oniStreamReadFrame(streams[ready], &frame) != ONI_STATUS_OK)
            Fail("reading a frame");
        oniFrameRelease(frame);
        ++read[ready];
    }
    oniRecorderStop(recorder);
    if (oniRecorderDestroy(&recorder) != ONI_STATUS_OK)
        Fail("closing the recording");
    OniDeviceHandle file = nullptr;
    if (oniDeviceOpen(path, &file) != ONI_STATUS_OK)
        Fail("opening the recording");
    OniStreamHandle depth = nullptr;
    if (oniDeviceCreateStream(file, ONI_SENSOR_DEPTH, &depth) != ONI_STATUS_OK)
        Fail("reading the recorded depth");
    int recorded = 0;
    int size = sizeof recorded;
    if (oniStreamGetProperty(depth, ONI_STREAM_PROPERTY_NUMBER_OF_FRAMES, &recorded, &size) != ONI_STATUS_OK)
        Fail("counting the recorded frames");
    oniStreamDestroy(depth);
    oniDeviceClose(file);
    return recorded;
}

}  // namespace

// The recording of one child process: its exit status.
[[noreturn]] void RecordOnce(const char* path, int frames, bool colour);

// Whether the child ended within the time (its status then in `status`).
bool EndedInTime(pid_t child, int* status)
{
    for (int waited = 0; waited < kRunSeconds * 20; ++waited) {
        if (::waitpid(child, status, WNOHANG) == child)
            return true;
        ::usleep(50 * 1000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, status, 0);
    return false;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <file.oni> <depth frames> [colour]\n", argv[0]);
        return 2;
    }
    const int frames = std::atoi(argv[2]);
    const bool colour = argc > 3 && std::strcmp(argv[3], "colour") == 0;
    if (frames < 1)
        return 2;
    std::fflush(stdout);
    for (int run = 0; run < kRuns; ++run) {
        const pid_t child = ::fork();
        if (child < 0)
            return 1;
        if (child == 0)
            RecordOnce(argv[1], frames, colour);
        int status = 0;
        if (EndedInTime(child, &status))
            return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
        std::fprintf(stderr, "the recording did not end within %d s; made again\n", kRunSeconds);
    }
    return 1;
}

void RecordOnce(const char* path, int frames, bool colour)
{
    if (oniInitialize(ONI_API_VERSION) != ONI_STATUS_OK)
        Fail("initialising OpenNI 2");
    OniDeviceHandle device = nullptr;
    if (oniDeviceOpen("Dummy", &device) != ONI_STATUS_OK)
        Fail("opening the Dummy device");
    OniStreamHandle streams[2] = {nullptr, nullptr};
    const int count = colour ? 2 : 1;
    if (oniDeviceCreateStream(device, ONI_SENSOR_DEPTH, &streams[0]) != ONI_STATUS_OK)
        Fail("creating the depth stream");
    if (colour && oniDeviceCreateStream(device, ONI_SENSOR_COLOR, &streams[1]) != ONI_STATUS_OK)
        Fail("creating the colour stream");
    for (int i = 0; i < count; ++i)
        if (oniStreamStart(streams[i]) != ONI_STATUS_OK)
            Fail("starting a stream");
    int recorded = 0;
    for (int attempt = 0; attempt < kAttempts && recorded < frames; ++attempt)
        recorded = Record(streams, count, path, frames);
    std::printf("%d\n", recorded);
    std::fflush(stdout);
    ::_exit(recorded >= frames ? 0 : 1);
}
