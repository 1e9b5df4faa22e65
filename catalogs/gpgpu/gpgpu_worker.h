#pragma once
// The GPGPU worker: one thread, "GPGPU worker thread", on which every OpenGL
// call of the module's images runs. It owns the module's one OpenGL context
// (current on it from the set-up to the teardown), the one frame buffer
// object and the thirteen compiled fragment programs.
//
// The first image added sets it up (a new thread, the context, the check of
// the context's version and extensions, the frame buffer, the programs in
// table order); the last image removed tears it down (calls still queued are
// aborted, the GL objects and the context go with the thread). A set-up that
// fails throws to the image that asked, leaves no thread behind and counts no
// image, so the next image tries again: "Error initializing glew\n" when the
// context lacks what the programs need, the entry name of the first program
// that does not compile. One lock guards the count with the set-up and the
// teardown.
//
// Execute runs a call on the worker and waits for it; an error it throws
// reaches the caller as it was thrown. Calls from every thread run one at a time, in the order
// they reach the worker.
//
// The worker also keeps the blocks whose display windows the images draw
// into, one registration per block, shared by every image; they outlive a
// teardown and the next set-up.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "catalogs/gpgpu/gl/worker_context.h"
#include "catalogs/gpgpu/gpgpu_programs.h"

namespace tqc {
class worker_thread;
}

namespace Qev::gl {
class FramebufferObject;
}

namespace Qev::gpgpu {

// Runs the call on the thread and waits for it; what the call throws reaches
// the caller as it was thrown (the thread itself passes on only the text of
// standard exceptions).
void RunOnThread(tqc::worker_thread& thread, const std::function<void()>& call);

class CGpgpuWorker {
public:
    using ContextMaker = std::function<std::unique_ptr<gl::IWorkerContext>()>;

    // The module's worker: its context made by gl::MakeWorkerContext, the
    // programs of ProgramTable.
    static CGpgpuWorker& Module();

    explicit CGpgpuWorker(ContextMaker makeContext,
                          const std::array<ProgramText, kProgramCount>& programs = ProgramTable());
    // Tears down what images left set up.
    ~CGpgpuWorker();
    CGpgpuWorker(const CGpgpuWorker&) = delete;
    CGpgpuWorker& operator=(const CGpgpuWorker&) = delete;

    void AddImage();
    void RemoveImage();
    std::int32_t Images() const;
    // The set-ups that succeeded so far.
    std::int32_t SetUps() const;
    bool Running() const;

    void Execute(const std::function<void()>& call);

    // On the worker, while it runs.
    gl::FramebufferObject& Framebuffer() { return *m_framebuffer; }
    std::uint32_t Program(eOPERATIONS operation) const { return m_programs[operation]; }
    // The uniform of the program (-1 when it has none of that name).
    std::int32_t Parameter(eOPERATIONS operation, const char* name) const;
    const char* ContextPath() const;

    // The display registrations, on the worker alone: a block registered
    // twice stays registered once.
    void RegisterWindow(const void* block) { m_windows.insert(block); }
    void UnregisterWindow(const void* block) { m_windows.erase(block); }
    bool IsWindowRegistered(const void* block) const { return m_windows.count(block) != 0; }
    std::size_t WindowRegistrations() const { return m_windows.size(); }

private:
    void SetUp();
    void SetUpOnWorker();
    void TearDown();
    void ReleaseOnWorker();

    ContextMaker m_makeContext;
    const std::array<ProgramText, kProgramCount>& m_texts;
    mutable std::mutex m_lock;
    std::int32_t m_images = 0;
    std::int32_t m_setUps = 0;
    std::unique_ptr<tqc::worker_thread> m_thread;
    // Made, used and destroyed on the worker.
    std::unique_ptr<gl::IWorkerContext> m_context;
    std::unique_ptr<gl::FramebufferObject> m_framebuffer;
    std::array<std::uint32_t, kProgramCount> m_programs{};
    std::set<const void*> m_windows;
};

}  // namespace Qev::gpgpu
