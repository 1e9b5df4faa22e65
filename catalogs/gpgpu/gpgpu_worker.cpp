#include "catalogs/gpgpu/gpgpu_worker.h"

#include <exception>
#include <stdexcept>

#include <boost/function.hpp>

#include "catalogs/gpgpu/gl/framebuffer_object.h"
#include "catalogs/gpgpu/gl/gl_headers.h"
#include "catalogs/gpgpu/gl/gl_support.h"
#include "common/threads/worker_thread.h"

namespace Qev::gpgpu {

namespace {

constexpr const char* kThreadName = "GPGPU worker thread";
constexpr const char* kGlewFailure = "Error initializing glew\n";

}  // namespace

void RunOnThread(tqc::worker_thread& thread, const std::function<void()>& call)
{
    std::exception_ptr error;
    thread.execute(boost::function<void()>([&] {
        try {
            call();
        } catch (...) {
            error = std::current_exception();
        }
    }));
    if (error)
        std::rethrow_exception(error);
}

CGpgpuWorker& CGpgpuWorker::Module()
{
    static CGpgpuWorker worker([] { return gl::MakeWorkerContext(); });
    return worker;
}

CGpgpuWorker::CGpgpuWorker(ContextMaker makeContext, const std::array<ProgramText, kProgramCount>& programs)
    : m_makeContext(std::move(makeContext)), m_texts(programs)
{
}

CGpgpuWorker::~CGpgpuWorker()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_thread)
        TearDown();
}

void CGpgpuWorker::AddImage()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_images == 0) {
        SetUp();
        ++m_setUps;
    }
    ++m_images;
}

void CGpgpuWorker::RemoveImage()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_images <= 0)
        return;
    if (--m_images == 0)
        TearDown();
}

std::int32_t CGpgpuWorker::Images() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_images;
}

std::int32_t CGpgpuWorker::SetUps() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_setUps;
}

bool CGpgpuWorker::Running() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_thread != nullptr;
}

void CGpgpuWorker::Execute(const std::function<void()>& call)
{
    tqc::worker_thread* thread = nullptr;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        thread = m_thread.get();
    }
    if (!thread)
        throw std::logic_error("the GPGPU worker runs only while an image exists");
    RunOnThread(*thread, call);
}

std::int32_t CGpgpuWorker::Parameter(eOPERATIONS operation, const char* name) const
{
    return gl::get_program_parameter(m_programs[operation], name);
}

const char* CGpgpuWorker::ContextPath() const { return m_context ? m_context->Path() : ""; }

void CGpgpuWorker::SetUp()
{
    m_thread = std::make_unique<tqc::worker_thread>(kThreadName);
    try {
        m_thread->execute(boost::function<void()>([this] { SetUpOnWorker(); }));
    } catch (...) {
        // What the set-up made goes with its thread.
        try {
            m_thread->execute(boost::function<void()>([this] { ReleaseOnWorker(); }));
        } catch (const std::exception&) {
        }
        m_thread->abort_and_wait();
        m_thread.reset();
        throw;
    }
}

void CGpgpuWorker::SetUpOnWorker()
{
    m_context = m_makeContext();
    if (!gl::init_glew())
        throw std::runtime_error(kGlewFailure);
    m_framebuffer = std::make_unique<gl::FramebufferObject>();
    for (std::size_t i = 0; i < kProgramCount; ++i) {
        m_programs[i] = gl::compile_fragment_program(m_texts[i].source, m_texts[i].entry);
        if (m_programs[i] == 0)
            throw std::runtime_error(m_texts[i].entry);
    }
}

void CGpgpuWorker::ReleaseOnWorker()
{
    if (m_context) {
        for (std::uint32_t& program : m_programs) {
            if (program)
                glDeleteProgram(program);
            program = 0;
        }
        m_framebuffer.reset();
    }
    m_context.reset();
}

void CGpgpuWorker::TearDown()
{
    m_thread->abort_pending();
    try {
        m_thread->execute(boost::function<void()>([this] { ReleaseOnWorker(); }));
    } catch (const std::exception&) {
    }
    m_thread->abort_and_wait();
    m_thread.reset();
}

}  // namespace Qev::gpgpu
