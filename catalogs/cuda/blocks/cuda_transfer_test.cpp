// The two transfer blocks between host images and CUDA images, made by the
// kernel from the modules on the simulated device (one processor) and driven
// through their hooks: the pipeline's cases across modes and lengths, with
// the length and the mode changed while the upload runs; the output's format
// and time; a failing copy reported by the execution that waits for it; Done
// with jobs queued; the pools over Done and Init; the device index the
// device has no processor for; the download of a region alone; a saved
// patch loaded again.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/cuda/cuda_image_interfaces.h"
#include "common/files/test_folder.h"
#include "libs/cuda_runtime/cuda_runtime.h"
#include "libs/cuda_runtime/testing/forwarding_backend.h"
#include "qev/IImage.h"
#include "qev/IMemoryBuffer.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/image_info.h"
#include "sdk/testing/kernel_log.h"
#include "sdk/testing/numbered_frames.h"
#include "sdk/testing/pipeline_limit.h"

namespace cuda_transfer_test {

using namespace Qev;
using namespace Qev::testing;
namespace cr = Qev::cuda_runtime;

// Before the runtime layer chooses its backend, at its first call.
const bool kSimulated = ::setenv("QEV_CUDA_SIMULATED", "1", 1) == 0;

constexpr std::int32_t kWidth = 16, kHeight = 6;
constexpr std::size_t kRowBytes = kWidth * 3;

// Frame k of 8-bit BGR, and which frame pixels are (-1: none of them).
std::vector<std::uint8_t> Frame(int k) { return NumberedFrame(k, kRowBytes * kHeight, 3); }
int FrameOf(const std::vector<std::uint8_t>& pixels) { return NumberOfFrame(pixels, 3); }

Held<IDatatypeInitInfo> CudaInfo(std::int32_t width, std::int32_t height, std::int32_t color = COLOR_MODEL_BGR,
                                 std::int32_t pixel = PIXEL_MODEL_8U)
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("gpgpu", "cuda_image"));
    auto& image = dynamic_cast<ICUDAImageInitInfo&>(*info.get());
    image.SetColorModel(color);
    image.SetPixelModel(pixel);
    image.SetWidth(width);
    image.SetHeight(height);
    return info;
}

// One of the two blocks, with the frames it is fed and what it gives.
struct Transfer {
    const char* classID;
    const char* input;
    const char* output;
    bool upload;

    IDatatype* Feed(DrivenBlock& block, std::int32_t width = kWidth, std::int32_t height = kHeight,
                    std::int32_t color = COLOR_MODEL_BGR, std::int32_t pixel = PIXEL_MODEL_8U) const
    {
        IDatatype* fed = upload ? block.Feed(input, "image", "base") : block.Feed(input, "cuda_image", "gpgpu");
        fed->Init((upload ? ImageInfo(color, pixel, width, height) : CudaInfo(width, height, color, pixel)).get());
        return fed;
    }
    IDatatype* Input(DrivenBlock& block) const
    {
        return Pins(block.Block()).GetInputs()->GetItem(input)->GetDatatype();
    }
};

const Transfer kUpload{"host_to_cuda_device", "image", "gpu_image", true};
const Transfer kDownload{"cuda_device_to_host", "gpu_image", "image", false};

void Write(IDatatype* value, const std::vector<std::uint8_t>& pixels)
{
    auto& memory = dynamic_cast<IMemoryBuffer&>(*value);
    if (auto* host = dynamic_cast<IImage*>(value)) {
        for (int y = 0; y < kHeight; ++y)
            std::copy_n(pixels.begin() + std::ptrdiff_t(y * kRowBytes), kRowBytes,
                        static_cast<std::uint8_t*>(memory.GetBuffer()) + std::ptrdiff_t(y) * host->GetStep());
    } else {
        memory.CopyFromBuffer(pixels.data(), kRowBytes);
    }
}

std::vector<std::uint8_t> Read(IDatatype* value)
{
    std::vector<std::uint8_t> pixels(kRowBytes * kHeight);
    auto& memory = dynamic_cast<IMemoryBuffer&>(*value);
    if (auto* host = dynamic_cast<IImage*>(value)) {
        const auto* data = static_cast<const std::uint8_t*>(memory.GetBuffer());
        for (int y = 0; y < kHeight; ++y)
            std::copy_n(data + std::ptrdiff_t(y) * host->GetStep(), kRowBytes,
                        pixels.begin() + std::ptrdiff_t(y * kRowBytes));
    } else {
        memory.CopyToBuffer(pixels.data(), kRowBytes);
    }
    return pixels;
}

// The simulated device, counting its live allocations and its copies of one
// kind (the block's transfers: host to device for the upload, device to host
// for the download); such a copy can be held until released, or made to fail.
class CountingDevice final : public cr::testing::CForwardingBackend {
public:
    explicit CountingDevice(cr::cudaMemcpyKind kind) : m_kind(kind) {}

    cr::cudaError_t MallocPitch(void** pointer, std::size_t* pitch, std::size_t rowBytes, std::size_t rows) override
    {
        const cr::cudaError_t result = CForwardingBackend::MallocPitch(pointer, pitch, rowBytes, rows);
        if (result == 0)
            ++live;
        return result;
    }
    cr::cudaError_t Free(void* pointer) override
    {
        --live;
        return CForwardingBackend::Free(pointer);
    }
    cr::cudaError_t Memcpy2D(void* destination, std::size_t destinationPitch, const void* source,
                             std::size_t sourcePitch, std::size_t rowBytes, std::size_t rows,
                             cr::cudaMemcpyKind kind) override
    {
        if (kind == m_kind) {
            std::unique_lock<std::mutex> lock(m_lock);
            ++copies;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return !m_held; });
            if (failing > 0) {
                --failing;
                return cr::cudaErrorInvalidValue;
            }
        }
        return CForwardingBackend::Memcpy2D(destination, destinationPitch, source, sourcePitch, rowBytes, rows,
                                            kind);
    }

    void Hold()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_held = true;
    }
    void Release()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_held = false;
        m_changed.notify_all();
    }
    // Waits up to 20 s for the device to hold that many allocations (an image
    // may post its allocation and release); the count then.
    int Settled(int count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (live != count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return live;
    }
    // At most that many; the count then.
    int SettledAtMost(int count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (live > count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return live;
    }
    // Waits up to 20 s for that many copies to have begun.
    bool WaitForCopies(int count)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return copies >= count; });
    }

    std::atomic<int> live{0};
    int copies = 0;  // under the lock
    std::atomic<int> failing{0};

private:
    const cr::cudaMemcpyKind m_kind;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_held = false;
};

// The device memory of the test's images and of the block's pools is made
// while the counting device is in place.
struct Counted {
    explicit Counted(const Transfer& transfer)
        : device(transfer.upload ? cr::cudaMemcpyHostToDevice : cr::cudaMemcpyDeviceToHost), scoped(device)
    {
    }
    CountingDevice device;
    cr::ScopedBackend scoped;
};

int CopiesSoFar(CountingDevice& device)
{
    device.WaitForCopies(0);
    return device.copies;
}

// ---- The pipeline's cases ----------------------------------------------------------

// The parameters changed before an execution (1-based) while the patch runs.
struct Change {
    int before;
    std::optional<bool> pipelined;
    std::optional<std::int32_t> length;
};

struct PipelineCase {
    const char* name;
    const Transfer* transfer;
    std::optional<bool> pipelined;
    std::optional<std::int32_t> length;
    // The frame the output shows after each execution (0: as it was, with
    // its time).
    std::vector<int> shown;
    std::vector<Change> changes = {};
    // Upload: the jobs pending at the end, and the CUDA images left in the
    // pool once every job has copied, at most. (The download keeps every
    // image given back to it.)
    int pendingAtEnd = 0;
    std::optional<int> cudaPoolAtMost = std::nullopt;
};

const PipelineCase kPipelineCases[] = {
    {"upload, defaults", &kUpload, std::nullopt, std::nullopt, {1, 2, 3, 4, 5}, {}, 0, 1},
    {"upload, direct with length 3", &kUpload, false, 3, {1, 2, 3, 4, 5}, {}, 0, 1},
    {"upload, pipelined length 0", &kUpload, true, 0, {1, 2, 3, 4, 5}, {}, 0, 1},
    {"upload, pipelined length 1", &kUpload, true, 1, {0, 1, 2, 3, 4}, {}, 1, 1},
    {"upload, pipelined length 3", &kUpload, true, 3, {0, 0, 0, 1, 2, 3}, {}, 3, 3},
    // Four pending: the two oldest are dropped, the third delivered, and two
    // are pending afterwards (frames 4 and 5 come two executions late).
    {"upload, length lowered 4 -> 2", &kUpload, true, 4, {0, 0, 0, 0, 3, 4, 5}, {{5, std::nullopt, 2}}, 2, 2},
    // Switched off: its own frame, the pending ones dropped (switched on
    // again, none of frames 1-3 comes back).
    {"upload, mode switched off and on", &kUpload, true, 3, {0, 0, 0, 4, 5, 0, 0, 0, 6},
     {{4, false, std::nullopt}, {6, true, std::nullopt}}, 3, 3},
    {"upload, length raised 1 -> 3", &kUpload, true, 1, {0, 1, 0, 0, 2, 3}, {{3, std::nullopt, 3}}, 3, 3},
    {"download, defaults", &kDownload, std::nullopt, std::nullopt, {1, 2, 3, 4, 5}},
    {"download, pipelined length 1", &kDownload, true, 1, {0, 1, 2, 3, 4}},
    {"download, pipelined length 2", &kDownload, true, 2, {0, 0, 1, 2, 3}},
    {"download, pipelined length 3", &kDownload, true, 3, {0, 0, 0, 1, 2, 3}},
    {"download, pipelined length 0", &kDownload, true, 0, {1, 2, 3, 4, 5}},
    {"download, pipelined length -2", &kDownload, true, -2, {1, 2, 3, 4, 5}},
};

// The case's frames through the block; twice, with Done and Init between the
// runs. After each run (Done) the pools are empty, and each Init leaves one
// new image in the CUDA pool.
void RunFrames(const PipelineCase& c)
{
    const Transfer& transfer = *c.transfer;
    Counted device(transfer);
    DrivenBlock block(transfer.classID, "gpgpu");
    transfer.Feed(block);
    // The fed input of the download; the upload's output gets its memory at
    // the first Init.
    EXPECT_EQ(device.device.Settled(transfer.upload ? 0 : 1), transfer.upload ? 0 : 1);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        ASSERT_TRUE(block.SetBool("pipelined_mode", c.pipelined.value_or(false)));
        ASSERT_TRUE(block.SetInt("pipeline_length", c.length.value_or(1)));
        ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
        // The upload's output or the download's input, and one new image in
        // the CUDA pool.
        EXPECT_EQ(device.device.Settled(2), 2);
        IDatatype* output = block.Output(transfer.output);
        int lastShown = 0;
        TIME lastTime = output->GetCreationTime();
        const int copiesBefore = CopiesSoFar(device.device);
        const bool direct = c.changes.empty() && (!c.pipelined.value_or(false) || c.length.value_or(1) < 1);
        for (int k = 1; k <= int(c.shown.size()); ++k) {
            SCOPED_TRACE("execution " + std::to_string(k));
            for (const Change& change : c.changes) {
                if (change.before != k)
                    continue;
                if (change.pipelined) {
                    ASSERT_TRUE(block.SetBool("pipelined_mode", *change.pipelined));
                }
                if (change.length) {
                    ASSERT_TRUE(block.SetInt("pipeline_length", *change.length));
                }
            }
            IDatatype* input = transfer.Input(block);
            Write(input, Frame(k));
            Renew(input);
            ASSERT_TRUE(block.Execute()) << ::testing::PrintToString(block.messages);
            const int shown = c.shown[std::size_t(k - 1)];
            if (shown == 0) {
                EXPECT_EQ(output->GetCreationTime(), lastTime);
                if (lastShown != 0) {
                    EXPECT_EQ(FrameOf(Read(output)), lastShown);
                }
                continue;
            }
            EXPECT_EQ(FrameOf(Read(output)), shown);
            // Stamped with the clock of the execution that delivered it.
            EXPECT_EQ(output->GetCreationTime(), block.Clock().now);
            lastShown = shown;
            lastTime = output->GetCreationTime();
            // Direct, the input gets the frame before back (the one spare
            // image of each pool and the pins' take turns).
            if (direct && k > 1) {
                EXPECT_EQ(FrameOf(Read(transfer.Input(block))), k - 1);
            }
        }
        if (c.cudaPoolAtMost) {
            // Every execution's job copies, dropped or not; then the device
            // holds the output, the pool and the results of the pending jobs
            // (a dropped job's result goes once the worker has let it go).
            EXPECT_TRUE(device.device.WaitForCopies(copiesBefore + int(c.shown.size())));
            const int most = 1 + *c.cudaPoolAtMost + c.pendingAtEnd;
            EXPECT_LE(device.device.SettledAtMost(most), most);
        }
        // Done with jobs still queued returns once the pipeline stopped, and
        // leaves the output alone.
        const TIME before = output->GetCreationTime();
        block.Finish();
        EXPECT_EQ(output->GetCreationTime(), before);
        EXPECT_EQ(device.device.Settled(1), 1);
    }
}

TEST(CudaTransfer, ThePipelineDeliversEachFramePipelineLengthExecutionsLater)
{
    ASSERT_TRUE(kSimulated);
    for (const PipelineCase& c : kPipelineCases) {
        SCOPED_TRACE(c.name);
        RunFrames(c);
    }
}

// A pipeline past the shared limit is refused, and fails Init at once.
TEST(CudaTransfer, APipelinePastTheSharedLimitIsRefusedAndFailsInitAtOnce)
{
    for (const Transfer* transfer : {&kUpload, &kDownload}) {
        SCOPED_TRACE(transfer->classID);
        Counted device(*transfer);
        DrivenBlock block(transfer->classID, "gpgpu");
        transfer->Feed(block);
        ExpectPipelinePastTheLimitRefused(block);
    }
}

// A frame past the shared limit of a buffer (20000 x 20000 BGR, 1.2 GB) is
// refused with its size at Init, in words, before the block makes any image
// of it.
TEST(CudaTransfer, AFramePastTheSharedLimitIsRefusedBeforeAnyImageIsMade)
{
    // Each row of a device image takes a pitch of 256 bytes: a column of 4.5
    // million pixels, 13.5 MB packed and in a host image within the limit,
    // takes 1.15 GB on the device; a 20000 x 20000 frame is past it either way.
    struct Size {
        const Transfer* transfer;
        std::int32_t width, height;
        const char* refusal;
    };
    for (const Size& size :
         {Size{&kUpload, 1, 4500000,
               "The image of 1 x 4500000 pixels takes 1152000000 bytes with its rows pitched to multiples of 256 "
               "bytes, past the limit of 1073741824 bytes."},
          Size{&kDownload, 20000, 20000,
               "The image of 20000 x 20000 pixels takes 1203200000 bytes with its rows pitched to multiples of 256 "
               "bytes, past the limit of 1073741824 bytes."}}) {
        const Transfer* transfer = size.transfer;
        SCOPED_TRACE(transfer->classID);
        Counted device(*transfer);
        DrivenBlock block(transfer->classID, "gpgpu");
        transfer->Feed(block, size.width, size.height);
        EXPECT_FALSE(block.Start());
        // Said as a refusal of the input's image, in words.
        int refusals = 0;
        for (const std::string& message : block.Messages())
            refusals += message.rfind("3: The image of the input ", 0) == 0 &&
                        message.find(" is refused: " + std::string(size.refusal)) != std::string::npos &&
                        message.find("unhandled exception") == std::string::npos;
        EXPECT_EQ(refusals, 1) << ::testing::PrintToString(block.Messages());
        for (const std::string& message : block.Messages())
            EXPECT_EQ(message.find("unhandled exception"), std::string::npos) << message;
        // On the device: the download's input alone.
        const int input = transfer->upload ? 0 : 1;
        EXPECT_EQ(device.device.Settled(input), input);
        block.Finish();
    }
}

// Uploads held on the device while the patch makes frames: the host pool grows
// to one spare image a pending upload. Back in direct mode it keeps one: the
// input's buffer and the spare one then take turns, execution after
// execution (with the three kept, four buffers would go round).
TEST(CudaTransfer, AnUploadBackInDirectModeKeepsOneSpareHostImage)
{
    Counted device(kUpload);
    DrivenBlock block("host_to_cuda_device", "gpgpu");
    kUpload.Feed(block);
    ASSERT_TRUE(block.SetBool("pipelined_mode", true));
    ASSERT_TRUE(block.SetInt("pipeline_length", 3));
    ASSERT_TRUE(block.Start());
    device.device.Hold();
    for (int k = 1; k <= 3; ++k) {
        Write(kUpload.Input(block), Frame(k));
        ASSERT_TRUE(block.Execute());
    }
    ASSERT_TRUE(device.device.WaitForCopies(1));
    ASSERT_TRUE(block.SetBool("pipelined_mode", false));
    device.device.Release();
    std::deque<const void*> buffers;
    bool alternating = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!alternating && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(block.Execute());
        buffers.push_back(dynamic_cast<IMemoryBuffer&>(*kUpload.Input(block)).GetBuffer());
        if (buffers.size() > 6)
            buffers.pop_front();
        alternating = buffers.size() == 6 && std::set<const void*>(buffers.begin(), buffers.end()).size() == 2;
    }
    EXPECT_TRUE(alternating);
    block.Finish();
}

// ---- Formats, devices, the worker ------------------------------------------------

struct FormatCase {
    std::int32_t width, height, color, pixel;
};

TEST(CudaTransfer, TheOutputIsTheInputsFormatOnTheChosenDevice)
{
    const FormatCase cases[] = {
        {640, 480, COLOR_MODEL_BGR, PIXEL_MODEL_8U},
        {13, 7, COLOR_MODEL_BW, PIXEL_MODEL_32F},
        {9, 4, COLOR_MODEL_RGBA, PIXEL_MODEL_8U},
    };
    for (const Transfer* transfer : {&kUpload, &kDownload})
        for (const FormatCase& f : cases) {
            SCOPED_TRACE(std::string(transfer->classID) + " " + std::to_string(f.width) + "x" +
                         std::to_string(f.height) + " colour " + std::to_string(f.color));
            DrivenBlock block(transfer->classID, "gpgpu");
            transfer->Feed(block, f.width, f.height, f.color, f.pixel);
            ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
            IDatatype* output = block.Output(transfer->output);
            auto& info = dynamic_cast<IBaseImageInitInfo&>(*output->GetInitInfo());
            EXPECT_EQ(info.GetWidth(), f.width);
            EXPECT_EQ(info.GetHeight(), f.height);
            EXPECT_EQ(info.GetColorModel(), f.color);
            EXPECT_EQ(info.GetPixelModel(), f.pixel);
            if (transfer->upload) {
                EXPECT_EQ(dynamic_cast<ICUDAProperties&>(info).GetDeviceIndex(), 0);
            } else {
                EXPECT_NE(dynamic_cast<IImage*>(output), nullptr);
            }
            // The block's worker, by its name (cut to 15 bytes by the system).
            bool named = false;
            const std::string name = std::string(transfer->upload ? "cuda_pipeline" : "cuda_gpu_pipeline").substr(0, 15);
            for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
                std::ifstream comm(task.path() / "comm");
                std::string line;
                std::getline(comm, line);
                named = named || line == name;
            }
            EXPECT_TRUE(named) << name;
            ASSERT_TRUE(block.Execute());
            block.Finish();
        }
}

TEST(CudaTransfer, ADeviceIndexTheDeviceHasNoProcessorForFailsInit)
{
    for (const std::int32_t index : {1, 3, 0x7FFFFFFF}) {
        SCOPED_TRACE(index);
        DrivenBlock block("host_to_cuda_device", "gpgpu");
        kUpload.Feed(block);
        ASSERT_TRUE(block.SetInt("device_index", index));
        EXPECT_FALSE(block.Start());
        bool told = false;
        for (const std::string& message : block.messages)
            told = told || message.find("device index out of range") != std::string::npos;
        EXPECT_TRUE(told) << ::testing::PrintToString(block.messages);
        block.Finish();
    }
    // Below 0 is outside the parameter's domain.
    DrivenBlock block("host_to_cuda_device", "gpgpu");
    EXPECT_FALSE(block.SetInt("device_index", -1));
    EXPECT_EQ(block.GetInt("device_index"), 0);
}

// An image the CUDA image cannot hold (YUV, 16 bits) is refused at Init in
// words that say so, with the image it is, not as an unhandled exception.
TEST(CudaTransfer, AnImageTheCudaImageCannotHoldIsRefusedInWords)
{
    for (const auto& [colour, pixel] : {std::pair{COLOR_MODEL_YUV, PIXEL_MODEL_8U}, std::pair{COLOR_MODEL_BGR, PIXEL_MODEL_16U}}) {
        SCOPED_TRACE(std::to_string(colour) + " " + std::to_string(pixel));
        DrivenBlock block("host_to_cuda_device", "gpgpu");
        kUpload.Feed(block, 16, 8, colour, pixel);
        EXPECT_FALSE(block.Start());
        const std::string all = ::testing::PrintToString(block.messages);
        EXPECT_NE(all.find("The image of the input"), std::string::npos) << all;
        EXPECT_NE(all.find("16 x 8"), std::string::npos) << all;
        EXPECT_NE(all.find("is refused: "), std::string::npos) << all;
        EXPECT_EQ(all.find("unhandled exception"), std::string::npos) << all;
        block.Finish();
    }
}

// ---- Failures and Done -------------------------------------------------------------

bool Mentions(const std::vector<std::string>& messages, const std::string& text)
{
    for (const std::string& message : messages)
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(CudaTransfer, AFailingCopyIsReportedByTheExecutionThatWaitsForIt)
{
    struct FailureCase {
        const Transfer* transfer;
        bool pipelined;
        std::int32_t length;
    };
    const FailureCase cases[] = {
        {&kUpload, false, 1}, {&kUpload, true, 1}, {&kUpload, true, 3},
        {&kDownload, false, 1}, {&kDownload, true, 2},
    };
    for (const FailureCase& f : cases) {
        SCOPED_TRACE(std::string(f.transfer->classID) + (f.pipelined ? " pipelined " : " direct ") +
                     std::to_string(f.length));
        Counted device(*f.transfer);
        DrivenBlock block(f.transfer->classID, "gpgpu");
        f.transfer->Feed(block);
        ASSERT_TRUE(block.SetBool("pipelined_mode", f.pipelined));
        ASSERT_TRUE(block.SetInt("pipeline_length", f.length));
        ASSERT_TRUE(block.Start());
        const int lag = f.pipelined ? f.length : 0;
        // The transfer of frame 2 fails.
        for (int k = 1; k <= 2 + lag + 1; ++k) {
            SCOPED_TRACE("execution " + std::to_string(k));
            Write(f.transfer->Input(block), Frame(k));
            // Once frame 1 has copied, the next transfer fails.
            if (k == 2) {
                ASSERT_TRUE(device.device.WaitForCopies(1));
                device.device.failing = 1;
            }
            const std::size_t before = block.messages.size();
            block.Execute();
            const std::vector<std::string> said(block.messages.begin() + std::ptrdiff_t(before), block.messages.end());
            EXPECT_EQ(Mentions(said, "CUDA ERROR"), k == 2 + lag) << ::testing::PrintToString(said);
            if (k == 1 + lag) {
                EXPECT_EQ(FrameOf(Read(block.Output(f.transfer->output))), 1);
            }
            // Direct, the next frame comes at once; pipelined, the execution
            // that reports has queued no job of its own.
            if (k == 3 + lag && !f.pipelined) {
                EXPECT_EQ(FrameOf(Read(block.Output(f.transfer->output))), 3);
            }
        }
        block.Finish();
    }
}

// The thread's run state ('S': asleep), as the system shows it.
char StateOf(pid_t thread)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t name = text.rfind(')');
    return name == std::string::npos || name + 2 >= text.size() ? '?' : text[name + 2];
}

TEST(CudaTransfer, DoneWithJobsQueuedRunsNoneThatHadNotStarted)
{
    for (const Transfer* transfer : {&kUpload, &kDownload}) {
        SCOPED_TRACE(transfer->classID);
        Counted device(*transfer);
        DrivenBlock block(transfer->classID, "gpgpu");
        transfer->Feed(block);
        ASSERT_TRUE(block.SetBool("pipelined_mode", true));
        ASSERT_TRUE(block.SetInt("pipeline_length", 3));
        ASSERT_TRUE(block.Start());
        IDatatype* output = block.Output(transfer->output);
        const TIME before = output->GetCreationTime();
        const int start = CopiesSoFar(device.device);
        // Frame 1 only: while the copy is held, the device's processor is
        // too, and a waited write of the test's would wait for it.
        Write(transfer->Input(block), Frame(1));
        device.device.Hold();
        for (int k = 1; k <= 3; ++k) {
            ASSERT_TRUE(block.Execute());
        }
        // The first job is copying, held; the two after it wait in the queue.
        ASSERT_TRUE(device.device.WaitForCopies(start + 1));
        std::atomic<pid_t> finishing{0};
        auto done = std::async(std::launch::async, [&] {
            finishing = static_cast<pid_t>(::syscall(SYS_gettid));
            block.Finish();
        });
        // Once Done waits for the running job (asleep twice in a row, 50 ms
        // apart), the job may end.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int asleep = 0;
        while (asleep < 2 && std::chrono::steady_clock::now() < deadline) {
            asleep = (finishing != 0 && StateOf(finishing) == 'S') ? asleep + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        device.device.Release();
        ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_EQ(CopiesSoFar(device.device), start + 1);
        EXPECT_EQ(output->GetCreationTime(), before);
        EXPECT_EQ(device.device.Settled(1), 1);
    }
}

// ---- The region of the download --------------------------------------------------------

TEST(CudaTransfer, TheDownloadWritesTheInputsRegionAloneIntoTheSameRegion)
{
    DrivenBlock block("cuda_device_to_host", "gpgpu");
    kDownload.Feed(block);
    ASSERT_TRUE(block.Start());
    // Two whole frames: the pooled host image then holds frame 1.
    for (int k = 1; k <= 2; ++k) {
        Write(kDownload.Input(block), Frame(k));
        ASSERT_TRUE(block.Execute());
    }
    IDatatype* input = kDownload.Input(block);
    Write(input, Frame(3));
    const ROI_2D_INT region{3, 1, 5, 2};
    dynamic_cast<IImageRoi&>(*input).SetRoi(region);
    ASSERT_TRUE(block.Execute());
    IImage& shown = Image(block.Output("image"));
    ROI_2D_INT roi{};
    shown.GetRoi(&roi);
    EXPECT_EQ(roi.x, region.x);
    EXPECT_EQ(roi.y, region.y);
    EXPECT_EQ(roi.width, region.width);
    EXPECT_EQ(roi.height, region.height);
    // The output is the pooled image that held frame 1, the input's pixels
    // inside the region.
    const std::vector<std::uint8_t> pixels = Read(&shown);
    const std::vector<std::uint8_t> inside = Frame(3), outside = Frame(1);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool in = x >= region.x && x < region.x + region.width && y >= region.y &&
                            y < region.y + region.height;
            for (int c = 0; c < 3; ++c) {
                const std::size_t i = std::size_t(y) * kRowBytes + std::size_t(x) * 3 + std::size_t(c);
                ASSERT_EQ(pixels[i], (in ? inside : outside)[i]) << x << "," << y;
            }
        }
    block.Finish();
}

// ---- A saved patch -------------------------------------------------------------------

bool BoolOf(IBlock* block, const char* id)
{
    return dynamic_cast<IBool&>(*Pins(block).GetParameters()->GetItem(id)->GetDatatype()).GetValue();
}

TEST(CudaTransfer, ALoadedUploadReportsItsRefusedSignatureAndKeepsItsStoredValues)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* first = patch.Add("gpgpu", "host_to_cuda_device", "up1");
    IBlock* second = patch.Add("gpgpu", "host_to_cuda_device", "up2");
    IBlock* down = patch.Add("gpgpu", "cuda_device_to_host", "down");
    ASSERT_TRUE(SetInt(first, "device_index", 2));
    ASSERT_TRUE(SetBool(first, "pipelined_mode", true));
    ASSERT_TRUE(SetInt(first, "pipeline_length", 5));
    ASSERT_TRUE(SetBool(down, "pipelined_mode", true));
    ASSERT_TRUE(SetInt(down, "pipeline_length", 4));
    (void)second;
    constexpr const char* kRefused = "refused in method InitInstance, is declared afresh";
    const std::size_t refusedBefore = Occurrences(KernelLog(), kRefused);
    const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "transfer.qevx");
    // One report for each upload; the download takes its stored signature.
    EXPECT_EQ(Occurrences(KernelLog(), kRefused), refusedBefore + 2);
    IBlock* firstAgain = Labelled(*loaded.get(), "up1");
    IBlock* secondAgain = Labelled(*loaded.get(), "up2");
    IBlock* downAgain = Labelled(*loaded.get(), "down");
    ASSERT_TRUE(firstAgain && secondAgain && downAgain);
    EXPECT_EQ(ParameterInt(firstAgain, "device_index"), 2);
    EXPECT_TRUE(BoolOf(firstAgain, "pipelined_mode"));
    EXPECT_FALSE(BoolOf(secondAgain, "pipelined_mode"));
    EXPECT_TRUE(BoolOf(downAgain, "pipelined_mode"));
    EXPECT_EQ(ParameterInt(firstAgain, "pipeline_length"), 5);
    EXPECT_EQ(ParameterInt(secondAgain, "device_index"), 0);
    EXPECT_EQ(ParameterInt(secondAgain, "pipeline_length"), 1);
    EXPECT_EQ(ParameterInt(downAgain, "pipeline_length"), 4);
    EXPECT_EQ(InputIDs(firstAgain), (std::vector<std::string>{"image"}));
    EXPECT_EQ(OutputIDs(firstAgain), (std::vector<std::string>{"gpu_image"}));
}

}  // namespace cuda_transfer_test
