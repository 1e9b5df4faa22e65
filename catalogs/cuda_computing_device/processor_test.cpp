#include "catalogs/cuda_computing_device/processor.h"

#include <gtest/gtest.h>

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/cuda_runtime/cuda_runtime.h"
#include "libs/cuda_runtime/testing/scripted_backend.h"

namespace Qev {
namespace {

namespace rt = cuda_runtime;
using namespace std::chrono_literals;

// Generous: the machine may be loaded.
constexpr auto kBound = 60s;

class Gate {
public:
    void Open()
    {
        const std::lock_guard lock(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    bool Wait()
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, kBound, [this] { return m_open; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Waits until the condition holds, for at most kBound.
bool Eventually(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + kBound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A job that counts its calls, remembers what it was given and runs a body.
class CJob final : public IJob {
public:
    void Execute(std::int32_t* settings, std::int32_t jobNumber) override
    {
        receivedSettings = settings;
        receivedNumber = jobNumber;
        thread = std::this_thread::get_id();
        executed.fetch_add(1);
        if (body)
            body();
    }
    void Release(std::int32_t jobNumber) override
    {
        releasedNumber = jobNumber;
        releasedAfterExecute = executed.load() > 0;
        released.fetch_add(1);
    }

    std::function<void()> body;
    std::atomic<int> executed{0};
    std::atomic<int> released{0};
    std::int32_t* receivedSettings = nullptr;
    std::int32_t receivedNumber = -1;
    std::int32_t releasedNumber = -1;
    bool releasedAfterExecute = false;
    std::thread::id thread;
};

struct Releaser {
    void operator()(tqc::I_ReferenceCountedClass* object) const { object->Release(); }
};
using Processor = std::unique_ptr<CProcessorImpl, Releaser>;
using Progress = std::unique_ptr<IJobProgress, Releaser>;

Processor Make(std::int32_t ordinal, std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t gl)
{
    auto* processor = new CProcessorImpl(ordinal, x, y, z, gl);
    processor->AddRef();
    return Processor(processor);
}

class CudaProcessorTest : public ::testing::Test {
protected:
    rt::testing::CScriptedBackend m_device;
    rt::ScopedBackend m_scoped{m_device};
};

TEST_F(CudaProcessorTest, ClampsTheBlockSizeToTheDevice)
{
    const struct {
        std::int32_t maxX, perBlock;
        std::int32_t x, y, z;
        std::int32_t clampedX, clampedY, clampedZ;
    } cases[] = {
        {1024, 1024, 0, 0, 0, 1024, 1, 1},  {1024, 1024, 16, 16, 0, 16, 16, 4},
        {1024, 1024, 32, 64, 1, 32, 32, 1}, {1024, 1024, -5, 2000, 7, 1024, 1, 1},
        {1024, 1024, 8, 8, 100, 8, 8, 16},  {512, 1024, 0, 0, 0, 512, 2, 1},
        {512, 1024, 600, 1, 1, 512, 1, 1},  {1024, 1024, 1, 1, 1, 1, 1, 1},
        // Properties that could not be read (all 0): one thread, no division by 0.
        {0, 0, 0, 0, 0, 1, 1, 1},           {0, 0, 16, 16, 4, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ", " << c.z << ") on " << c.maxX << "/"
                                        << c.perBlock);
        m_device.SetLimits(c.maxX, c.perBlock);
        const Processor processor = Make(0, c.x, c.y, c.z, 0);
        const std::int32_t* settings = processor->GetLaunchSettings();
        EXPECT_EQ(settings[0], c.clampedX);
        EXPECT_EQ(settings[1], c.clampedY);
        EXPECT_EQ(settings[2], c.clampedZ);
        EXPECT_EQ(settings[3], 0);
        EXPECT_LE(settings[0] * settings[1] * settings[2], std::max(c.perBlock, 1));
    }
}

TEST_F(CudaProcessorTest, BindsTheOpenGLDeviceThenSelectsItsOwn)
{
    const struct {
        const char* name;
        std::int32_t glDevice;
        std::vector<std::pair<int, rt::cudaError_t>> glAnswers;
        rt::cudaError_t selectAnswer;
        std::vector<std::string> calls;
        const char* error;
    } cases[] = {
        {"no binding", -1, {}, 0, {"SetDevice(0)", "GetDeviceProperties(0)"}, nullptr},
        {"device 0", 0, {}, 0, {"GLSetGLDevice(0)", "SetDevice(0)", "GetDeviceProperties(0)"}, nullptr},
        {"device 2 invalid falls back to 0",
         2,
         {{2, 10}},
         0,
         {"GLSetGLDevice(2)", "GLSetGLDevice(0)", "SetDevice(0)", "GetDeviceProperties(0)"},
         nullptr},
        {"device 2 and 0 invalid", 2, {{2, 10}, {0, 10}}, 0, {"GLSetGLDevice(2)", "GLSetGLDevice(0)"}, "CUDA ERROR 10"},
        {"device 0 invalid: no second try", 0, {{0, 10}}, 0, {"GLSetGLDevice(0)"}, "CUDA ERROR 10"},
        {"another error: no second try", 1, {{1, 2}}, 0, {"GLSetGLDevice(1)"}, "CUDA ERROR 2"},
        {"selection fails", -1, {}, 35, {"SetDevice(0)"}, "CUDA ERROR 35"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rt::testing::CScriptedBackend device;
        const rt::ScopedBackend scoped(device);
        for (const auto& [gl, answer] : c.glAnswers)
            device.ScriptGLSetGLDevice(gl, answer);
        device.ScriptSetDevice(0, c.selectAnswer);
        if (c.error) {
            try {
                Make(0, 0, 0, 0, c.glDevice);
                ADD_FAILURE() << "started";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), c.error);
            }
            EXPECT_EQ(device.Log(), c.calls);
            continue;
        }
        Processor processor = Make(0, 0, 0, 0, c.glDevice);
        EXPECT_EQ(device.Log(), c.calls);
        EXPECT_EQ(processor->GetLaunchSettings()[3], c.glDevice);
        // The context is made whatever the binding.
        EXPECT_NE(processor->GetGLContext(), nullptr);
        processor.reset();
        EXPECT_EQ(device.Log().back(), "ThreadExit()");
    }
}

TEST_F(CudaProcessorTest, EachDeviceHasItsThreadAndNamedContext)
{
    m_device.SetDeviceCount(2);
    const Processor first = Make(0, 0, 0, 0, -1);
    const Processor second = Make(1, 0, 0, 0, -1);
    EXPECT_EQ(first->ContextName(), "qev_cuda_display_wnd0");
    EXPECT_EQ(second->ContextName(), "qev_cuda_display_wnd1");
    ASSERT_NE(first->GetGLContext(), nullptr);
    EXPECT_NE(first->GetGLContext(), second->GetGLContext());
    CJob a;
    CJob b;
    first->Execute(&a, 1);
    second->Execute(&b, 1);
    EXPECT_NE(a.thread, b.thread);
    EXPECT_NE(a.thread, std::this_thread::get_id());
}

TEST_F(CudaProcessorTest, ExecuteRunsOnTheThreadAndWaits)
{
    const Processor processor = Make(0, 16, 16, 0, 0);
    CJob job;
    bool contextCurrent = false;
    job.body = [&] { contextCurrent = glGetString(GL_VERSION) != nullptr; };
    processor->Execute(&job, 42);
    EXPECT_EQ(job.executed, 1);
    EXPECT_EQ(job.released, 0);  // Execute never releases
    EXPECT_EQ(job.receivedNumber, 42);
    EXPECT_EQ(job.receivedSettings, processor->GetLaunchSettings());
    EXPECT_TRUE(contextCurrent);
}

TEST_F(CudaProcessorTest, ExecuteAfterExecuteAsyncWaitsForThePostedJob)
{
    const Processor processor = Make(0, 0, 0, 0, 0);
    Gate gate;
    CJob posted;
    posted.body = [&] { EXPECT_TRUE(gate.Wait()); };
    processor->ExecuteAsync(&posted, 7);
    std::thread opener([&] {
        std::this_thread::sleep_for(50ms);  // the waiting Execute below is queued by then, or soon after
        gate.Open();
    });
    CJob after;
    processor->Execute(&after, 8);
    EXPECT_EQ(posted.executed, 1);
    EXPECT_EQ(posted.released, 1);
    EXPECT_EQ(posted.releasedNumber, 7);
    EXPECT_TRUE(posted.releasedAfterExecute);
    EXPECT_EQ(after.executed, 1);
    opener.join();
}

TEST_F(CudaProcessorTest, AThrowingJobReachesTheWaitingCallerWithItsText)
{
    const Processor processor = Make(0, 0, 0, 0, 0);
    CJob failing;
    failing.body = [] { throw std::runtime_error("CUDA ERROR 2"); };
    try {
        processor->Execute(&failing, 1);
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "CUDA ERROR 2");
    }
    // Posted, its Release still runs; the processor goes on.
    processor->ExecuteAsync(&failing, 2);
    CJob next;
    processor->Execute(&next, 3);
    EXPECT_EQ(failing.executed, 2);
    EXPECT_EQ(failing.released, 1);
    EXPECT_EQ(failing.releasedNumber, 2);
    EXPECT_EQ(next.executed, 1);
}

class CudaJobProgressTest : public CudaProcessorTest {
protected:
    // Holds the processor's thread in a job until Release().
    void Block()
    {
        m_blocker.body = [this] { EXPECT_TRUE(m_gate.Wait()); };
        m_processor->ExecuteAsync(&m_blocker, 0);
        ASSERT_TRUE(Eventually([this] { return m_blocker.executed.load() == 1; }));
    }
    void Unblock() { m_gate.Open(); }
    void Drain()
    {
        CJob drain;
        m_processor->Execute(&drain, -1);
    }

    Processor m_processor = Make(0, 0, 0, 0, 0);
    Gate m_gate;
    CJob m_blocker;
};

TEST_F(CudaJobProgressTest, RunsAPostedJobThroughItsStates)
{
    Block();  // the job waits behind the blocker until its body is set
    CJob job;
    std::atomic<int> stateInside{-1};
    Progress progress(m_processor->ExecuteAsyncWithProgress(&job, 5));
    job.body = [&] { stateInside = progress->GetState(); };
    EXPECT_EQ(progress->GetState(), JOB_PENDING);
    Unblock();
    Drain();
    EXPECT_EQ(stateInside, JOB_RUNNING);
    EXPECT_EQ(progress->GetState(), JOB_COMPLETED);
    EXPECT_EQ(static_cast<const IJobProgress&>(*progress).GetState(), JOB_COMPLETED);
    EXPECT_EQ(job.executed, 1);
    EXPECT_EQ(job.released, 1);
    EXPECT_EQ(job.receivedNumber, 5);
    EXPECT_EQ(job.releasedNumber, 5);
    progress->Abort();  // finished: nothing changes
    EXPECT_EQ(progress->GetState(), JOB_COMPLETED);
    EXPECT_EQ(job.released, 1);
}

TEST_F(CudaJobProgressTest, AbortOfAPendingJobReleasesItOnce)
{
    Block();
    CJob job;
    Progress progress(m_processor->ExecuteAsyncWithProgress(&job, 9));
    EXPECT_EQ(progress->GetState(), JOB_PENDING);
    progress->Abort();
    EXPECT_EQ(progress->GetState(), JOB_ABORTED);
    EXPECT_EQ(job.released, 1);
    EXPECT_EQ(job.releasedNumber, 9);
    progress->Abort();
    Unblock();
    Drain();
    // The queued calls found it aborted.
    EXPECT_EQ(progress->GetState(), JOB_ABORTED);
    EXPECT_EQ(job.executed, 0);
    EXPECT_EQ(job.released, 1);
}

TEST_F(CudaJobProgressTest, AbortOfARunningJobChangesNothing)
{
    CJob job;
    Gate inside;
    job.body = [&] { EXPECT_TRUE(inside.Wait()); };
    Progress progress(m_processor->ExecuteAsyncWithProgress(&job, 3));
    ASSERT_TRUE(Eventually([&] { return progress->GetState() == JOB_RUNNING; }));
    progress->Abort();
    EXPECT_EQ(progress->GetState(), JOB_RUNNING);
    EXPECT_EQ(job.released, 0);
    inside.Open();
    Drain();
    EXPECT_EQ(progress->GetState(), JOB_COMPLETED);
    EXPECT_EQ(job.executed, 1);
    EXPECT_EQ(job.released, 1);
}

TEST_F(CudaJobProgressTest, AThrowingJobStaysRunningAndUnreleased)
{
    CJob job;
    job.body = [] { throw std::runtime_error("CUDA ERROR 4"); };
    Progress progress(m_processor->ExecuteAsyncWithProgress(&job, 3));
    Drain();
    EXPECT_EQ(progress->GetState(), JOB_RUNNING);
    EXPECT_EQ(job.executed, 1);
    EXPECT_EQ(job.released, 0);
}

// Abort on the caller's thread against the queued calls on the processor's:
// exactly one side acts, whichever wins. Each round posts to an idle
// processor and aborts after a delay that grows with the round, so that the
// abort comes before, while and after the processor takes the job.
TEST_F(CudaJobProgressTest, AbortRacedAgainstTheQueueActsOnce)
{
    constexpr int kRounds = 2000;
    std::vector<std::unique_ptr<CJob>> jobs;
    std::vector<Progress> progresses;
    int aborted = 0;
    for (int i = 0; i < kRounds; ++i) {
        SCOPED_TRACE(i);
        jobs.push_back(std::make_unique<CJob>());
        CJob& job = *jobs.back();
        progresses.emplace_back(m_processor->ExecuteAsyncWithProgress(&job, i));
        IJobProgress& progress = *progresses.back();
        for (std::atomic<int> spin{0}; spin.fetch_add(1, std::memory_order_relaxed) < (i % 100) * 40;) {
        }
        progress.Abort();
        ASSERT_TRUE(Eventually([&] { return job.released.load() == 1 && progress.GetState() != JOB_RUNNING; }));
        const EJobState state = progress.GetState();
        EXPECT_EQ(job.releasedNumber, i);
        if (state == JOB_ABORTED) {
            EXPECT_EQ(job.executed, 0);
            ++aborted;
        } else {
            EXPECT_EQ(state, JOB_COMPLETED);
            EXPECT_EQ(job.executed, 1);
        }
    }
    Drain();
    for (int i = 0; i < kRounds; ++i) {
        EXPECT_EQ(jobs[i]->released, 1) << i;
        EXPECT_LE(jobs[i]->executed, 1) << i;
    }
    RecordProperty("aborted", aborted);
    RecordProperty("ran", kRounds - aborted);
}

TEST_F(CudaProcessorTest, AStoppingProcessorRefusesPosts)
{
    Processor processor = Make(0, 0, 0, 0, 0);
    Gate gate;
    CJob blocker;
    blocker.body = [&] { EXPECT_TRUE(gate.Wait()); };
    processor->ExecuteAsync(&blocker, 0);
    ASSERT_TRUE(Eventually([&] { return blocker.executed.load() == 1; }));
    CProcessorImpl* raw = processor.get();
    std::thread releaser([&] { processor.reset(); });
    // Posts are taken until the shut-down is queued, then refused.
    std::vector<std::unique_ptr<CJob>> accepted;
    std::string refusal;
    ASSERT_TRUE(Eventually([&] {
        auto job = std::make_unique<CJob>();
        try {
            raw->ExecuteAsync(job.get(), 1);
            accepted.push_back(std::move(job));
            return false;
        } catch (const std::runtime_error& e) {
            refusal = e.what();
            return true;
        }
    }));
    EXPECT_EQ(refusal, "Cannot add new functions to be executed to an already stopping worker_thread");
    CJob refused;
    EXPECT_THROW(raw->ExecuteAsyncWithProgress(&refused, 2), std::runtime_error);
    gate.Open();
    releaser.join();
    // What was taken before ran and was released; the refused job never was.
    for (const auto& job : accepted) {
        EXPECT_EQ(job->executed, 1);
        EXPECT_EQ(job->released, 1);
    }
    EXPECT_EQ(refused.executed + refused.released, 0);
    EXPECT_EQ(m_device.Log().back(), "ThreadExit()");
}

// A buffer object of the processor's context, mapped on the CPU reference
// device, carries what a job wrote through the mapping back to OpenGL.
TEST(CudaProcessorOnTheCpuReferenceDevice, MapsBufferObjectsOfItsContext)
{
    const auto backend = rt::MakeCpuReferenceBackend();
    const rt::ScopedBackend scoped(*backend);
    const Processor processor = Make(0, 0, 0, 0, 0);
    ASSERT_NE(processor->GetGLContext(), nullptr);
    CJob job;
    std::vector<unsigned char> readBack(64);
    std::vector<rt::cudaError_t> statuses;
    job.body = [&] {
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
        glBufferData(GL_PIXEL_UNPACK_BUFFER, 64, nullptr, GL_STREAM_DRAW);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        statuses.push_back(rt::cudaGLRegisterBufferObject(buffer));
        void* mapped = nullptr;
        statuses.push_back(rt::cudaGLMapBufferObject(&mapped, buffer));
        void* again = nullptr;
        statuses.push_back(rt::cudaGLMapBufferObject(&again, buffer) == rt::cudaErrorMapBufferObjectFailed ? 0 : -1);
        if (mapped)
            for (int i = 0; i < 64; ++i)
                static_cast<unsigned char*>(mapped)[i] = static_cast<unsigned char>(i * 3);
        statuses.push_back(rt::cudaGLUnmapBufferObject(buffer));
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
        glGetBufferSubData(GL_PIXEL_UNPACK_BUFFER, 0, 64, readBack.data());
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        statuses.push_back(rt::cudaGLUnregisterBufferObject(buffer));
        statuses.push_back(rt::cudaGLMapBufferObject(&again, buffer) == rt::cudaErrorInvalidResourceHandle ? 0 : -1);
        glDeleteBuffers(1, &buffer);
    };
    processor->Execute(&job, 1);
    EXPECT_EQ(statuses, std::vector<rt::cudaError_t>(6, 0));
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(readBack[i], static_cast<unsigned char>(i * 3)) << i;
}

TEST(CudaProcessorOnTheCpuReferenceDevice, StartsWithTheDevicesLimits)
{
    const auto backend = rt::MakeCpuReferenceBackend();
    const rt::ScopedBackend scoped(*backend);
    const Processor processor = Make(0, 0, 0, 0, 0);
    EXPECT_EQ(processor->GetLaunchSettings()[0], 1024);
    EXPECT_EQ(processor->GetLaunchSettings()[1], 1);
    EXPECT_EQ(processor->GetLaunchSettings()[2], 1);
    try {
        Make(1, 0, 0, 0, -1);
        ADD_FAILURE() << "a second device started";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CUDA ERROR 10");
    }
}

}  // namespace
}  // namespace Qev
