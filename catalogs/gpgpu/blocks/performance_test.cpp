#include "catalogs/gpgpu/blocks/performance_test.h"

#include <exception>
#include <stdexcept>
#include <string>

#include <boost/function.hpp>

#include "catalogs/gpgpu/gl/framebuffer_object.h"
#include "catalogs/gpgpu/gl/gl_headers.h"
#include "catalogs/gpgpu/gl/gl_support.h"
#include "catalogs/gpgpu/gl/worker_context.h"
#include "catalogs/gpgpu/gpgpu_worker.h"
#include "common/threads/worker_thread.h"
#include "kernel/datatypes/datatype_impl.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/init_info_impl.h"
#include "kernel/objects/profiling.h"
#include "kernel/patch/patch_model_support.h"
#include "qev/IImage.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "image";
constexpr const char* kOutputID = "mask";
constexpr const char* kProgramID = "program";
constexpr const char* kTransferToID = "enable_transfer_to";
constexpr const char* kTransferFromID = "enable_transfer_from";
constexpr const char* kComputationID = "enable_computation";
constexpr const char* kPipelinedModeID = "pipelined_mode";
constexpr const char* kExecutionsID = "num_executions ";
constexpr const char* kEntry = "performance_test";
constexpr const char* kSampler = "texturex";
constexpr const char* kThreadName = "gpu_pipeline";
constexpr const char* kGlewFailure = "Error initializing glew\n";
constexpr const char* kProgramFailure = "Error in performance_test program\n";
constexpr const char* kProfilingClass = "profiler::user";
// Measurements left by an exception are dropped.
constexpr std::int32_t kSkipOnException = 1;

IImage& ImageOf(const counted<IDatatype>& datatype) { return *CheckCastResult(dynamic_cast<IImage*>(datatype.get())); }

}  // namespace

const char* const CPerformanceTest::kDefaultProgram =
    "#version 120\n"
    "#extension GL_ARB_texture_rectangle : require\n"
    "uniform sampler2DRect texturex;\n"
    "vec4 performance_test()\n"
    "{\n"
    "    vec4 x = texture2DRect(texturex, gl_TexCoord[0].st);\n"
    "    return vec4(x[2], x[1], x[0], x[3]);\n"
    "}\n";

// The block's OpenGL objects, made, used and freed on its thread.
struct CPerformanceTest::Gpu {
    std::unique_ptr<gl::IWorkerContext> context;
    std::unique_ptr<gl::FramebufferObject> framebuffer;
    std::unique_ptr<gl::RenderBufferObject> depth;
    std::uint32_t program = 0;
    std::int32_t sampler = -1;
    std::uint32_t textures[2] = {0, 0};  // result, input
    std::uint32_t pixelBuffer = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool floatingPoint = false;
    std::uint32_t format = GL_RGB;
    std::uint32_t type = GL_UNSIGNED_BYTE;

    ~Gpu()
    {
        if (!context)
            return;
        if (pixelBuffer)
            glDeleteBuffers(1, &pixelBuffer);
        if (textures[0])
            glDeleteTextures(2, textures);
        if (program)
            glDeleteProgram(program);
        depth.reset();
        framebuffer.reset();
    }
};

CPerformanceTest::CPerformanceTest(const OBJECT_CREATIONCTX* context) : CGPGPUBlockImpl(context)
{
    GetSchedulingInfo()->SetEventBasedActivation(true);
    GetSchedulingInfo()->GetEventBasedActivationInfo()->SetInputActivation(kInputID, true);
}

CPerformanceTest::~CPerformanceTest()
{
    try {
        OnDone();
    } catch (...) {
    }
}

void CPerformanceTest::InitSignature()
{
    RegisterInput(pin_info(kInputID)
                      .name("Image")
                      .description("Input image from which to compute the chroma key mask")
                      .image_type()
                      .read_write(true));
    RegisterOutput(pin_info(kOutputID).name("Mask").description("Computed chroma key mask").image_type());
    RegisterParameter(pin_info(kProgramID).name("Program").string_type().run_time(false));
    GetParameterDatatype<IString>(kProgramID)->SetValue(kDefaultProgram);
    RegisterBoolParameter(pin_info(kTransferToID).name("EnableTransferTo"), true);
    RegisterBoolParameter(pin_info(kTransferFromID).name("EnableTransferFrom"), true);
    RegisterBoolParameter(pin_info(kComputationID).name("EnableComputation"), true);
    RegisterBoolParameter(pin_info(kPipelinedModeID).name("PipelinedMode").run_time(false), false);
    pin_info executions(kExecutionsID);
    executions.name("Num executions");
    // Bounded: every execution is a pass over the whole image.
    executions.int_domain(true).lower_bound(1, true).upper_bound(limits::kMaxRepetitions, true);
    executions.bounds(BOUNDED_REPETITION, limits::kMaxRepetitions);
    RegisterIntParameter(executions, kDefaultExecutions);
    BindParameters();
    SetUpProfiling();
}

void CPerformanceTest::BindParameters()
{
    m_program = GetParameterDatatype<IString>(kProgramID);
    m_transferTo = GetParameterDatatype<IBool>(kTransferToID);
    m_transferFrom = GetParameterDatatype<IBool>(kTransferFromID);
    m_computation = GetParameterDatatype<IBool>(kComputationID);
    m_pipelinedMode = GetParameterDatatype<IBool>(kPipelinedModeID);
    m_executions = GetParameterDatatype<IInt>(kExecutionsID);
}

void CPerformanceTest::SetUpProfiling()
{
    IPatchModelProfiler* profiler = nullptr;
    try {
        profiler = PatchModelServices(GetKernelServices()).GetProfiler();
    } catch (const IException&) {
    }
    const auto info = [&](const char* name) {
        return counted<IProfilingInfo>(profiler ? profiler->CreateProfilingInfo(this, kProfilingClass, name) : nullptr);
    };
    m_transferToInfo = info("TransferTo");
    m_transferFromInfo = info("TransferFrom");
    m_computationInfo = info("GPUComputation");
}

void CPerformanceTest::CheckSignature()
{
    GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
    BindParameters();
    limits::CheckStoredCount("Num executions", m_executions->GetValue(), 1, limits::kMaxRepetitions);
    SetUpProfiling();
}

void CPerformanceTest::DoneSignature()
{
    m_transferToInfo.reset();
    m_transferFromInfo.reset();
    m_computationInfo.reset();
    m_program = nullptr;
    m_transferTo = m_transferFrom = m_computation = m_pipelinedMode = nullptr;
    m_executions = nullptr;
}

void CPerformanceTest::OnThread(const std::function<void()>& call) { gpgpu::RunOnThread(*m_thread, call); }

bool CPerformanceTest::OnInit()
{
    try {
        OnDone();
        m_thread = std::make_unique<tqc::worker_thread>(kThreadName);
        auto& input = *GetInputDatatype<IImage>(kInputID);
        IDatatype* output = GetOutputDatatype<IDatatype>(kOutputID);
        counted<IDatatypeInitInfo> layout(CloneInitInfo(GetKernelServices(), input.GetInitInfo()));
        output->Done();
        output->Init(layout.get());
        m_workingInput.reset(CloneDatatypeWithInitInfo(GetKernelServices(), &input));
        m_workingOutput.reset(CloneDatatypeWithInitInfo(GetKernelServices(), output));
        const IImage& image = ImageOf(m_workingOutput);
        const std::int32_t channels = image.GetChannelCount();
        const bool floatingPoint = image.GetPixelModel() == PIXEL_MODEL_32F;
        if (!(floatingPoint ? channels == 3 : image.GetPixelModel() == PIXEL_MODEL_8U && (channels == 3 || channels == 4))) {
            NotifyError("The performance test takes images of 8 bits with 3 or 4 channels or of floats with 3 "
                        "channels, not of %d channels of %d bits\n",
                        channels, image.GetBitsPerChannel());
            return false;
        }
        const std::string program = m_program->GetValue() ? m_program->GetValue() : "";
        const auto blockType = static_cast<std::uint32_t>(GetType());
        const std::int32_t width = image.GetWidth(), height = image.GetHeight();
        OnThread([&] {
            auto gpu = std::make_unique<Gpu>();
            gpu->context = gl::MakeWorkerContext();
            if (!gl::init_glew())
                throw std::runtime_error(kGlewFailure);
            gpu->framebuffer = std::make_unique<gl::FramebufferObject>();
            gpu->program = gl::compile_fragment_program(program, kEntry);
            if (gpu->program == 0)
                throw std::runtime_error(kProgramFailure);
            gpu->width = width;
            gpu->height = height;
            gpu->floatingPoint = floatingPoint;
            // Four channels travel as BGRA with the catalog's type; three as
            // RGB, whose type cannot be a packed one of four components.
            gpu->format = channels == 4 ? GL_BGRA : GL_RGB;
            gpu->type = channels == 3 && gl::IsPackedFourComponentType(blockType) ? GL_UNSIGNED_BYTE : blockType;
            gl::create_textures(gpu->textures, 2, GL_TEXTURE_RECTANGLE, GL_RGBA32F, gpu->format, width, height,
                                floatingPoint, gpu->type);
            glGenBuffers(1, &gpu->pixelBuffer);
            gpu->framebuffer->bind();
            gpu->framebuffer->attach_texture(GL_TEXTURE_RECTANGLE, gpu->textures[0], GL_COLOR_ATTACHMENT0);
            gpu->framebuffer->attach_texture(GL_TEXTURE_RECTANGLE, gpu->textures[1], GL_COLOR_ATTACHMENT1);
            gpu->depth = std::make_unique<gl::RenderBufferObject>(GL_DEPTH_COMPONENT24, width, height);
            gpu->framebuffer->attach_render_buffer(gpu->depth->get_id(), GL_DEPTH_ATTACHMENT);
            glUseProgram(gpu->program);
            gpu->sampler = gl::get_program_parameter(gpu->program, kSampler);
            m_gpu = std::move(gpu);
        });
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
        return false;
    }
    return true;
}

CPerformanceTest::Result CPerformanceTest::Stages(bool transferTo, bool computation, bool transferFrom,
                                                  std::int32_t executions)
{
    Gpu& gpu = *m_gpu;
    IImage& input = ImageOf(m_workingInput);
    IImage& output = ImageOf(m_workingOutput);
    if (transferTo) {
        glFinish();
        profiling_scope scope(m_transferToInfo.get(), kSkipOnException);
        const void* pixels = static_cast<IMemoryBuffer&>(input).GetBuffer();
        if (gpu.floatingPoint)
            gl::upload_pixels_float(static_cast<const float*>(pixels), gpu.textures[1], GL_TEXTURE_RECTANGLE,
                                    gpu.width, gpu.height, GL_RGB, gpu.pixelBuffer);
        else
            gl::upload_pixels_8u(static_cast<const std::uint8_t*>(pixels), gpu.textures[1], GL_TEXTURE_RECTANGLE,
                                 gpu.width, gpu.height, input.GetStep(), gpu.format, gpu.pixelBuffer, gpu.type);
        glFinish();
    }
    if (computation) {
        glFinish();
        profiling_scope scope(m_computationInfo.get(), kSkipOnException);
        glUseProgram(gpu.program);
        for (std::int32_t i = 0; i < executions; ++i) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_RECTANGLE, gpu.textures[1]);
            glUniform1i(gpu.sampler, 0);
            gpu.framebuffer->bind();
            gl::set_ortho_viewport(gpu.width, gpu.height);
            glDrawBuffer(GL_COLOR_ATTACHMENT0);
            gl::draw_full_quad(gpu.width, gpu.height);
        }
        glFinish();
    }
    if (transferFrom) {
        glFinish();
        profiling_scope scope(m_transferFromInfo.get(), kSkipOnException);
        void* pixels = static_cast<IMemoryBuffer&>(output).GetBuffer();
        const std::uint32_t source = computation ? GL_COLOR_ATTACHMENT0 : GL_COLOR_ATTACHMENT1;
        gpu.framebuffer->bind();
        if (gpu.floatingPoint)
            gl::download_pixels_float(static_cast<float*>(pixels), source, gpu.width, gpu.height, GL_RGB,
                                      gpu.pixelBuffer);
        else
            gl::download_pixels_8u(static_cast<std::uint8_t*>(pixels), source, gpu.width, gpu.height,
                                   output.GetStep(), gpu.format, gpu.pixelBuffer, gpu.type);
        glFinish();
    }
    return Result{transferFrom};
}

void CPerformanceTest::Deliver(const Result& result)
{
    if (!result.write)
        return;
    IDatatype* output = GetOutputDatatype<IDatatype>(kOutputID);
    SwapDatatype(m_workingOutput.get(), output);
    output->SetCreationTime(GetClock()->GetTime());
}

bool CPerformanceTest::OnExecute()
{
    const bool transferTo = m_transferTo->GetValue();
    const bool computation = m_computation->GetValue();
    const bool transferFrom = m_transferFrom->GetValue();
    const std::int32_t executions = m_executions->GetValue();
    IDatatype* input = GetInputDatatype<IDatatype>(kInputID);
    if (!m_pipelinedMode->GetValue()) {
        SwapDatatype(input, m_workingInput.get());
        Result result;
        OnThread([&] { result = Stages(transferTo, computation, transferFrom, executions); });
        Deliver(result);
        return true;
    }
    if (m_pending) {
        const std::function<Result()> pending = std::move(m_pending);
        m_pending = nullptr;
        Deliver(pending());
    }
    SwapDatatype(input, m_workingInput.get());
    auto outcome = std::make_shared<std::pair<Result, std::exception_ptr>>();
    const auto record = m_thread->async_execute(boost::function<void()>([this, outcome, transferTo, computation,
                                                                          transferFrom, executions] {
        try {
            outcome->first = Stages(transferTo, computation, transferFrom, executions);
        } catch (...) {
            outcome->second = std::current_exception();
        }
    }));
    m_pending = [record, outcome] {
        record->wait();
        if (outcome->second)
            std::rethrow_exception(outcome->second);
        return outcome->first;
    };
    return true;
}

void CPerformanceTest::OnDone()
{
    m_pending = nullptr;
    if (m_thread) {
        // Behind a running stage; the objects go with the context.
        try {
            OnThread([this] { m_gpu.reset(); });
        } catch (const std::exception&) {
        }
        m_thread->abort_and_wait();
        m_thread.reset();
    }
    m_gpu.reset();
    m_workingInput.reset();
    m_workingOutput.reset();
}

}  // namespace Qev
