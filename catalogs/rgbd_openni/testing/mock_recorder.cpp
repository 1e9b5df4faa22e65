// The recordings of the extractor's tests, made through the OpenNI 1 run
// time's own recorder from two mock generators, depth and image at
// 640 x 480 @ 30:
//   qev_openni1_mock_recorder <template.oni> <file.oni> <frames>
// The mock generators take the properties of the generators of a template
// recording (one of the tests' recorder program, with colour), since the run
// time's recorder takes only generators that carry them; their mode is then
// set to 640 x 480 @ 30, the only one they offer. The depth takes the run
// time's own codec (lossless), the image none. Frame n (from 0), frame id
// n + 1 and timestamp n * 33333 us, holds the depth
// 500 + (7 x + 3 y + 11 n) mod 3000 and the image bytes (x + n, y, (x ^ y) + 5 n)
// (all mod 256), as RecordedDepth and RecordedImage in the tests compute
// them. Prints the frames written.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Status = std::uint32_t;
struct OutputMode {
    std::uint32_t xRes;
    std::uint32_t yRes;
    std::uint32_t fps;
};

constexpr std::int32_t kDepthType = 2;
constexpr std::int32_t kImageType = 3;
constexpr std::int32_t kFileMedium = 0;
constexpr std::int32_t kRgb24 = 1;
constexpr std::uint32_t kWidth = 640, kHeight = 480, kRate = 30;
constexpr std::uint64_t kPeriod = 33333;
constexpr std::uint32_t kDefaultCodec = 0;
constexpr std::uint32_t kUncompressed = 'N' | 'O' << 8 | 'N' << 16 | static_cast<std::uint32_t>('E') << 24;

void* g_library = nullptr;
const char* (*g_statusText)(Status) = nullptr;

template <class F>
void Bind(const char* name, F& function)
{
    function = reinterpret_cast<F>(::dlsym(g_library, name));
    if (!function) {
        std::fprintf(stderr, "the run time lacks %s\n", name);
        std::exit(1);
    }
}

void Check(Status status, const char* step)
{
    if (status == 0)
        return;
    std::fprintf(stderr, "%s: %s\n", step, g_statusText(status));
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || std::atoi(argv[3]) < 1) {
        std::fprintf(stderr, "usage: %s <template.oni> <file.oni> <frames>\n", argv[0]);
        return 2;
    }
    const int frames = std::atoi(argv[3]);
    g_library = ::dlopen("libOpenNI.so.0", RTLD_NOW);
    if (!g_library) {
        std::fprintf(stderr, "the OpenNI 1 run time is not installed\n");
        return 1;
    }
    Status (*init)(void**) = nullptr;
    Status (*openRecording)(void*, const char*, void**) = nullptr;
    Status (*findNode)(void*, std::int32_t, void**) = nullptr;
    Status (*mockBasedOn)(void*, void*, const char*, void**) = nullptr;
    Status (*setMode)(void*, const OutputMode*) = nullptr;
    Status (*setInt)(void*, const char*, std::uint64_t) = nullptr;
    Status (*setGeneral)(void*, const char*, std::uint32_t, const void*) = nullptr;
    Status (*setPixelFormat)(void*, std::int32_t) = nullptr;
    Status (*depthData)(void*, std::uint32_t, std::uint64_t, std::uint32_t, const void*) = nullptr;
    Status (*imageData)(void*, std::uint32_t, std::uint64_t, std::uint32_t, const void*) = nullptr;
    Status (*createRecorder)(void*, const char*, void**) = nullptr;
    Status (*setDestination)(void*, std::int32_t, const char*) = nullptr;
    Status (*addNode)(void*, void*, std::uint32_t) = nullptr;
    Status (*removeNode)(void*, void*) = nullptr;
    Status (*record)(void*) = nullptr;
    Status (*updateAll)(void*) = nullptr;
    void (*release)(void*) = nullptr;
    Bind("xnGetStatusString", g_statusText);
    Bind("xnInit", init);
    Bind("xnContextOpenFileRecordingEx", openRecording);
    Bind("xnFindExistingRefNodeByType", findNode);
    Bind("xnCreateMockNodeBasedOn", mockBasedOn);
    Bind("xnSetMapOutputMode", setMode);
    Bind("xnSetIntProperty", setInt);
    Bind("xnSetGeneralProperty", setGeneral);
    Bind("xnSetPixelFormat", setPixelFormat);
    Bind("xnMockDepthSetData", depthData);
    Bind("xnMockImageSetData", imageData);
    Bind("xnCreateRecorder", createRecorder);
    Bind("xnSetRecorderDestination", setDestination);
    Bind("xnAddNodeToRecording", addNode);
    Bind("xnRemoveNodeFromRecording", removeNode);
    Bind("xnRecord", record);
    Bind("xnWaitNoneUpdateAll", updateAll);
    Bind("xnProductionNodeRelease", release);

    void* templateContext = nullptr;
    void* player = nullptr;
    Check(init(&templateContext), "initialising the template's context");
    Check(openRecording(templateContext, argv[1], &player), "opening the template");
    void* context = nullptr;
    Check(init(&context), "initialising the context");
    const OutputMode mode{kWidth, kHeight, kRate};
    void* nodes[2] = {nullptr, nullptr};
    const char* names[2] = {"Depth1", "Image1"};
    const std::int32_t types[2] = {kDepthType, kImageType};
    for (int i = 0; i < 2; ++i) {
        void* recorded = nullptr;
        Check(findNode(templateContext, types[i], &recorded), "finding the template's generator");
        Check(mockBasedOn(context, recorded, names[i], &nodes[i]), "creating a mock generator");
        Check(setInt(nodes[i], "xnSupportedMapOutputModesCount", 1), "setting the mode count");
        Check(setGeneral(nodes[i], "xnSupportedMapOutputModes", sizeof mode, &mode), "setting the modes");
        Check(setMode(nodes[i], &mode), "setting the mode");
    }
    Check(setPixelFormat(nodes[1], kRgb24), "setting the image's pixel format");
    void* recorder = nullptr;
    Check(createRecorder(context, nullptr, &recorder), "creating the recorder");
    Check(setDestination(recorder, kFileMedium, argv[2]), "setting the recorder's destination");
    Check(addNode(recorder, nodes[0], kDefaultCodec), "adding the depth to the recording");
    Check(addNode(recorder, nodes[1], kUncompressed), "adding the image to the recording");
    std::vector<std::uint16_t> depth(kWidth * kHeight);
    std::vector<std::uint8_t> image(kWidth * kHeight * 3);
    for (std::uint32_t n = 0; n < static_cast<std::uint32_t>(frames); ++n) {
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                depth[y * kWidth + x] = static_cast<std::uint16_t>(500 + (7 * x + 3 * y + 11 * n) % 3000);
                std::uint8_t* pixel = &image[(y * kWidth + x) * 3];
                pixel[0] = static_cast<std::uint8_t>(x + n);
                pixel[1] = static_cast<std::uint8_t>(y);
                pixel[2] = static_cast<std::uint8_t>((x ^ y) + 5 * n);
            }
        Check(depthData(nodes[0], n + 1, n * kPeriod, static_cast<std::uint32_t>(depth.size() * 2), depth.data()),
              "setting the depth");
        Check(imageData(nodes[1], n + 1, n * kPeriod, static_cast<std::uint32_t>(image.size()), image.data()),
              "setting the image");
        Check(updateAll(context), "updating the generators");
        Check(record(recorder), "recording a frame");
    }
    for (void* node : nodes)
        Check(removeNode(recorder, node), "taking a generator out of the recording");
    release(recorder);
    std::printf("%d\n", frames);
    std::fflush(stdout);
    // The run time's contexts are left to the end of the process.
    ::_exit(0);
}
