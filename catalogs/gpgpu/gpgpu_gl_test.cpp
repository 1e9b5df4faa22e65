// The OpenGL layer of the GPGPU module and its worker, on Mesa: the frame
// buffer object's attachments, the pixel buffer transfers (their sizes, the
// state they leave, a round trip), the worker's set-up and teardown counted
// by images, and each of the thirteen fragment programs run on a 4 x 4 float
// texture against its formula. The program runs on an EGL context of the
// surfaceless platform; with DISPLAY set (the run under Xvfb) on a GLX
// context of a hidden window.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "catalogs/gpgpu/gl/framebuffer_object.h"
#include "catalogs/gpgpu/gl/gl_headers.h"
#include "catalogs/gpgpu/gl/gl_support.h"
#include "catalogs/gpgpu/gpgpu_programs.h"
#include "catalogs/gpgpu/gpgpu_worker.h"

namespace gpgpu_gl_test {

using namespace Qev;
using namespace Qev::gpgpu;

gl::ContextPath PathOfThisRun()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display ? gl::ContextPath::Glx : gl::ContextPath::Egl;
}

CGpgpuWorker::ContextMaker ContextOfThisRun()
{
    return [] { return gl::MakeWorkerContext(PathOfThisRun()); };
}

// A worker with one image, so that it runs for the test.
class GpgpuGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_worker.AddImage();
        EXPECT_STREQ(m_worker.ContextPath(), PathOfThisRun() == gl::ContextPath::Glx ? "GLX" : "EGL");
    }
    void TearDown() override { m_worker.RemoveImage(); }
    void OnWorker(const std::function<void()>& call) { m_worker.Execute(call); }

    CGpgpuWorker m_worker{ContextOfThisRun()};
};

GLint Integer(GLenum name)
{
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

GLint AttachedName(GLenum attachment)
{
    GLint name = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    return name;
}

TEST_F(GpgpuGl, TexturesWithoutAttachmentsGoToColourAttachmentsZeroAndOne)
{
    OnWorker([this] {
        gl::FramebufferObject& framebuffer = m_worker.Framebuffer();
        std::uint32_t textures[2] = {};
        gl::create_textures(textures, 2, GL_TEXTURE_RECTANGLE, GL_RGBA32F, GL_RGBA, 4, 4, true, GL_FLOAT);
        const std::uint32_t targets[2] = {GL_TEXTURE_RECTANGLE, GL_TEXTURE_RECTANGLE};
        const GLint before = Integer(GL_FRAMEBUFFER_BINDING);
        framebuffer.attach_textures(2, targets, textures);
        // Guarded: the binding found is the binding left.
        EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING), before);
        EXPECT_EQ(framebuffer.get_attached_type(GL_COLOR_ATTACHMENT0), GL_TEXTURE);
        EXPECT_EQ(framebuffer.get_attached_type(GL_COLOR_ATTACHMENT1), GL_TEXTURE);
        EXPECT_EQ(framebuffer.get_attached_type(GL_COLOR_ATTACHMENT2), GL_NONE);
        framebuffer.bind();
        EXPECT_EQ(AttachedName(GL_COLOR_ATTACHMENT0), GLint(textures[0]));
        EXPECT_EQ(AttachedName(GL_COLOR_ATTACHMENT1), GLint(textures[1]));
        framebuffer.unbind_attachment(GL_COLOR_ATTACHMENT0);
        framebuffer.unbind_attachment(GL_COLOR_ATTACHMENT1);
        gl::FramebufferObject::disable();
        EXPECT_EQ(framebuffer.get_attached_type(GL_COLOR_ATTACHMENT0), GL_NONE);
        glDeleteTextures(2, textures);
    });
}

TEST_F(GpgpuGl, UnbindingDetachesTexturesAndRenderBuffersAndAnEmptyAttachmentWritesNothing)
{
    OnWorker([this] {
        gl::FramebufferObject& framebuffer = m_worker.Framebuffer();
        const gl::RenderBufferObject depth(GL_DEPTH_COMPONENT24, 8, 8);
        const GLint renderBefore = Integer(GL_RENDERBUFFER_BINDING);
        gl::RenderBufferObject colour;
        colour.set_storage(GL_RGBA8, 8, 8);
        EXPECT_EQ(Integer(GL_RENDERBUFFER_BINDING), renderBefore);
        const std::uint32_t buffers[2] = {colour.get_id(), depth.get_id()};
        const std::uint32_t attachments[2] = {GL_COLOR_ATTACHMENT3, GL_DEPTH_ATTACHMENT};
        framebuffer.attach_render_buffers(2, buffers, attachments);
        EXPECT_EQ(framebuffer.get_attached_type(GL_COLOR_ATTACHMENT3), GL_RENDERBUFFER);
        EXPECT_EQ(framebuffer.get_attached_type(GL_DEPTH_ATTACHMENT), GL_RENDERBUFFER);

        ::testing::internal::CaptureStderr();
        framebuffer.unbind_attachment(GL_COLOR_ATTACHMENT2);
        framebuffer.unbind_attachment(GL_COLOR_ATTACHMENT3);
        framebuffer.unbind_attachment(GL_DEPTH_ATTACHMENT);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(framebuffer.get_attached_type(GL_COLOR_ATTACHMENT3), GL_NONE);
        EXPECT_EQ(framebuffer.get_attached_type(GL_DEPTH_ATTACHMENT), GL_NONE);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    });
}

struct Transfer {
    GLenum format;
    GLenum type;
    GLint bytes;
};

TEST_F(GpgpuGl, UploadsAllocateOneFrameByTheFormatAndLeaveTheTextureBoundAndNoUnpackBuffer)
{
    constexpr std::int32_t kWidth = 640;
    constexpr std::int32_t kHeight = 480;
    const Transfer transfers[] = {{GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 1228800}, {GL_BGR, GL_UNSIGNED_BYTE, 921600}};
    for (const Transfer& transfer : transfers) {
        SCOPED_TRACE(transfer.bytes);
        OnWorker([&] {
            const std::int32_t pixelBytes = gl::BytesPerPixel(transfer.format);
            // Rows with padding after them, which the copy must skip.
            const std::int32_t step = kWidth * pixelBytes + 16;
            std::vector<std::uint8_t> source(std::size_t(step) * kHeight);
            for (std::size_t i = 0; i < source.size(); ++i)
                source[i] = static_cast<std::uint8_t>(i * 7 + i / 4099);
            GLuint texture = 0;
            glGenTextures(1, &texture);
            ASSERT_TRUE(gl::create_texture(texture, GL_TEXTURE_RECTANGLE, GL_RGBA8, transfer.format, kWidth, kHeight,
                                           transfer.type));
            GLuint buffers[2] = {};
            glGenBuffers(2, buffers);
            gl::upload_pixels_8u(source.data(), texture, GL_TEXTURE_RECTANGLE, kWidth, kHeight, step,
                                 transfer.format, buffers[0], transfer.type);
            EXPECT_EQ(Integer(GL_PIXEL_UNPACK_BUFFER_BINDING), 0);
            EXPECT_EQ(Integer(GL_TEXTURE_BINDING_RECTANGLE), GLint(texture));
            GLint size = 0;
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffers[0]);
            glGetBufferParameteriv(GL_PIXEL_UNPACK_BUFFER, GL_BUFFER_SIZE, &size);
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
            EXPECT_EQ(size, transfer.bytes);

            // Back through the frame buffer into rows of another step.
            gl::FramebufferObject& framebuffer = m_worker.Framebuffer();
            framebuffer.bind();
            framebuffer.attach_texture(GL_TEXTURE_RECTANGLE, texture, GL_COLOR_ATTACHMENT0);
            const std::int32_t backStep = kWidth * pixelBytes + 4;
            std::vector<std::uint8_t> back(std::size_t(backStep) * kHeight, 0xEE);
            gl::download_pixels_8u(back.data(), GL_COLOR_ATTACHMENT0, kWidth, kHeight, backStep, transfer.format,
                                   buffers[1], transfer.type);
            EXPECT_EQ(Integer(GL_PIXEL_PACK_BUFFER_BINDING), 0);
            std::int32_t wrongRows = 0;
            for (std::int32_t y = 0; y < kHeight; ++y) {
                const std::uint8_t* row = back.data() + std::ptrdiff_t(y) * backStep;
                if (!std::equal(row, row + kWidth * pixelBytes, source.data() + std::ptrdiff_t(y) * step) ||
                    row[kWidth * pixelBytes] != 0xEE)
                    ++wrongRows;
            }
            EXPECT_EQ(wrongRows, 0);
            framebuffer.unbind_attachment(GL_COLOR_ATTACHMENT0);
            gl::FramebufferObject::disable();
            glDeleteBuffers(2, buffers);
            glDeleteTextures(1, &texture);
        });
    }
}

TEST_F(GpgpuGl, ATransferWhosePixelBufferCannotBeMappedThrowsNamingTheCall)
{
    OnWorker([] {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        ASSERT_TRUE(gl::create_texture(texture, GL_TEXTURE_RECTANGLE, GL_RGBA8, GL_BGRA, 4, 4, GL_UNSIGNED_BYTE));
        const std::vector<std::uint8_t> source(64);
        // Buffer 0 is no buffer: nothing to allocate or map.
        try {
            gl::upload_pixels_8u(source.data(), texture, GL_TEXTURE_RECTANGLE, 4, 4, 16, GL_BGRA, 0, GL_UNSIGNED_BYTE);
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "upload_pixels_8u: the pixel buffer cannot be mapped");
        }
        EXPECT_EQ(Integer(GL_PIXEL_UNPACK_BUFFER_BINDING), 0);
        while (glGetError() != GL_NO_ERROR) {
        }
        glDeleteTextures(1, &texture);
    });
}

// The worker's life, counted by images.
TEST(GpgpuWorker, SetsUpForTheFirstImageAndTearsDownAfterTheLast)
{
    CGpgpuWorker worker(ContextOfThisRun());
    EXPECT_FALSE(worker.Running());
    worker.AddImage();
    std::thread::id first;
    worker.Execute([&] { first = std::this_thread::get_id(); });
    worker.AddImage();
    EXPECT_EQ(worker.SetUps(), 1);
    std::thread::id second;
    worker.Execute([&] { second = std::this_thread::get_id(); });
    EXPECT_EQ(first, second);
    EXPECT_NE(first, std::this_thread::get_id());
    worker.RemoveImage();
    EXPECT_TRUE(worker.Running());
    worker.RemoveImage();
    EXPECT_FALSE(worker.Running());
    EXPECT_THROW(worker.Execute([] {}), std::logic_error);
    // A new image, a new worker with its programs compiled anew.
    worker.AddImage();
    EXPECT_EQ(worker.SetUps(), 2);
    std::uint32_t copy = 0;
    worker.Execute([&] { copy = worker.Program(OP_COPY); });
    EXPECT_NE(copy, 0u);
    worker.RemoveImage();
    EXPECT_EQ(worker.Images(), 0);
}

TEST(GpgpuWorker, RunsTheCallsOfEveryThreadOneAtATimeOnItsThreadAndGivesTheirErrorsBack)
{
    CGpgpuWorker worker(ContextOfThisRun());
    worker.AddImage();
    std::thread::id workerThread;
    worker.Execute([&] { workerThread = std::this_thread::get_id(); });
    constexpr int kThreads = 4;
    constexpr int kCalls = 50;
    int inside = 0;  // touched on the worker alone
    int overlaps = 0;
    int elsewhere = 0;
    int done = 0;
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t)
        callers.emplace_back([&] {
            for (int i = 0; i < kCalls; ++i)
                worker.Execute([&] {
                    if (++inside != 1)
                        ++overlaps;
                    if (std::this_thread::get_id() != workerThread)
                        ++elsewhere;
                    ++done;
                    --inside;
                });
        });
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(done, kThreads * kCalls);
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(elsewhere, 0);
    try {
        worker.Execute([] { throw std::runtime_error("no texture"); });
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "no texture");
    }
    worker.RemoveImage();
}

TEST(GpgpuWorker, AProgramThatDoesNotCompileFailsTheSetUpWithItsEntryNameAndLeavesNoWorker)
{
    std::array<ProgramText, kProgramCount> programs = ProgramTable();
    programs[OP_DIV].source = "vec4 div()\n{\n    return a / ;\n}\n";
    CGpgpuWorker worker(ContextOfThisRun(), programs);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            ::testing::internal::CaptureStderr();
            worker.AddImage();
            ::testing::internal::GetCapturedStderr();
            ADD_FAILURE() << "the set-up succeeded";
        } catch (const std::exception& e) {
            const std::string listing = ::testing::internal::GetCapturedStderr();
            EXPECT_STREQ(e.what(), "div");
            // The compiler's listing, under the entry name.
            EXPECT_EQ(listing.rfind("div: ", 0), 0u) << listing;
        }
        EXPECT_FALSE(worker.Running());
        EXPECT_EQ(worker.Images(), 0);
        EXPECT_EQ(worker.SetUps(), 0);
    }
    programs[OP_DIV] = ProgramTable()[OP_DIV];
    worker.AddImage();
    EXPECT_EQ(worker.SetUps(), 1);
    worker.RemoveImage();
}

// A context without what the programs need: the set-up fails with the
// start-up's text and leaves no worker, and so does the next image's. Run in
// a child of this program, whose Mesa hides rectangle textures (Mesa reads
// its settings once a process).
constexpr const char* kChildVariable = "QEV_GPGPU_GL_TEST_CHILD";

TEST(GpgpuWorkerChild, AContextWithoutRectangleTexturesFailsEachSetUpWithTheStartUpText)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "run by the case below, in a process of its own";
    CGpgpuWorker worker(ContextOfThisRun());
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            worker.AddImage();
            ADD_FAILURE() << "the set-up succeeded";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Error initializing glew\n");
        }
        EXPECT_FALSE(worker.Running());
        EXPECT_EQ(worker.Images(), 0);
    }
}

TEST(GpgpuWorker, AContextWithoutRectangleTexturesFailsTheSetUp)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv(kChildVariable, "1", 1);
        setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_texture_rectangle", 1);
        execl("/proc/self/exe", "qev_gpgpu_gl_test",
              "--gtest_filter=GpgpuWorkerChild.AContextWithoutRectangleTexturesFailsEachSetUpWithTheStartUpText",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The programs on 4 x 4 float textures.
constexpr std::int32_t kSide = 4;
using Pixel = std::array<float, 4>;
using Image = std::vector<Pixel>;

Image Input(float base, float slope)
{
    Image image(kSide * kSide);
    for (std::int32_t i = 0; i < kSide * kSide; ++i)
        for (std::int32_t c = 0; c < 4; ++c)
            image[std::size_t(i)][std::size_t(c)] = base + slope * float(i) + 0.03f * float(c);
    return image;
}

GLuint FloatTexture(const Image* pixels, std::int32_t width, std::int32_t height)
{
    GLuint texture = 0;
    gl::create_textures(&texture, 1, GL_TEXTURE_RECTANGLE, GL_RGBA32F, GL_RGBA, width, height, true, GL_FLOAT);
    if (pixels)
        glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, width, height, GL_RGBA, GL_FLOAT, pixels->data());
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    return texture;
}

struct Uniform {
    const char* name;
    float value;
};

struct ProgramCase {
    eOPERATIONS operation;
    std::vector<Uniform> floats;
    std::int32_t weight;  // "weight" of "baricenter_area", else -1
    // The expected pixel at (x, y) of the output from the inputs a and b.
    std::function<Pixel(const Image& a, const Image& b, std::int32_t x, std::int32_t y)> expected;
};

Pixel PerComponent(const Image& a, const Image& b, std::int32_t x, std::int32_t y,
                   const std::function<float(float, float)>& f)
{
    const Pixel& p = a[std::size_t(y * kSide + x)];
    const Pixel& q = b[std::size_t(y * kSide + x)];
    return {f(p[0], q[0]), f(p[1], q[1]), f(p[2], q[2]), f(p[3], q[3])};
}

std::function<Pixel(const Image&, const Image&, std::int32_t, std::int32_t)> Binary(std::function<float(float, float)> f)
{
    return [f](const Image& a, const Image& b, std::int32_t x, std::int32_t y) { return PerComponent(a, b, x, y, f); };
}

// The first three components by f, the fourth kept.
std::function<Pixel(const Image&, const Image&, std::int32_t, std::int32_t)> OnColour(std::function<float(float)> f)
{
    return [f](const Image& a, const Image&, std::int32_t x, std::int32_t y) {
        Pixel p = a[std::size_t(y * kSide + x)];
        for (std::size_t c = 0; c < 3; ++c)
            p[c] = f(p[c]);
        return p;
    };
}

Pixel Baricenter(const Image& a, std::int32_t x, std::int32_t y, bool weight)
{
    Pixel sum{};
    const std::int32_t offsets[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& offset : offsets) {
        const std::int32_t qx = 2 * x + offset[0];
        const std::int32_t qy = 2 * y + offset[1];
        const Pixel& v = a[std::size_t(qy * kSide + qx)];
        if (weight) {
            sum[0] += v[0] * (float(qx) + 0.5f);
            sum[1] += v[0] * (float(qy) + 0.5f);
            sum[2] += v[0];
        } else {
            for (std::size_t c = 0; c < 4; ++c)
                sum[c] += v[c];
        }
    }
    return sum;
}

TEST_F(GpgpuGl, EachProgramComputesItsFormulaOnAFourByFourFloatTexture)
{
    const Image a = Input(0.1f, 0.05f);
    const Image b = Input(0.9f, -0.04f);
    const std::vector<ProgramCase> cases = {
        {OP_COPY, {}, -1, Binary([](float p, float) { return p; })},
        {OP_ADD, {}, -1, Binary([](float p, float q) { return p + q; })},
        // The difference keeps the first image's alpha, as the host's does.
        {OP_SUB, {}, -1,
         [](const Image& a, const Image& b, std::int32_t x, std::int32_t y) {
             Pixel p = PerComponent(a, b, x, y, [](float p, float q) { return p - q; });
             p[3] = a[std::size_t(y * kSide + x)][3];
             return p;
         }},
        {OP_ABS_SUB, {}, -1, Binary([](float p, float q) { return std::fabs(p - q); })},
        {OP_MUL, {}, -1, Binary([](float p, float q) { return std::sqrt(p * q); })},
        {OP_DIV, {}, -1, Binary([](float p, float q) { return p / q; })},
        {OP_MAX, {}, -1, Binary([](float p, float q) { return std::max(p, q); })},
        {OP_MIN, {}, -1, Binary([](float p, float q) { return std::min(p, q); })},
        {OP_BGR_GRAY, {}, -1,
         [](const Image& in, const Image&, std::int32_t x, std::int32_t y) {
             const Pixel& c = in[std::size_t(y * kSide + x)];
             const float g = 0.212671f * c[0] + 0.715160f * c[1] + 0.072169f * c[2];
             return Pixel{g, g, g, 1.0f};
         }},
        {OP_LTGT_THRESHOLD, {{"min_t", 0.3f}, {"max_t", 0.6f}, {"min_val", 0.0f}, {"max_val", 0.7f}}, -1,
         OnColour([](float c) { return c <= 0.3f ? 0.0f : (c > 0.6f ? 0.7f : c); })},
        // A replacement above max_t is replaced again.
        {OP_LTGT_THRESHOLD, {{"min_t", 0.3f}, {"max_t", 0.6f}, {"min_val", 2.0f}, {"max_val", 0.5f}}, -1,
         OnColour([](float c) { return c <= 0.3f || c > 0.6f ? 0.5f : c; })},
        {OP_LT_THRESHOLD, {{"threshold", 0.4f}, {"value", 0.25f}}, -1,
         OnColour([](float c) { return c <= 0.4f ? 0.25f : c; })},
        {OP_GT_THRESHOLD, {{"threshold", 0.4f}, {"value", 0.75f}}, -1,
         OnColour([](float c) { return c > 0.4f ? 0.75f : c; })},
        {OP_BARICENTER_AREA, {}, 1,
         [](const Image& in, const Image&, std::int32_t x, std::int32_t y) { return Baricenter(in, x, y, true); }},
        {OP_BARICENTER_AREA, {}, 0,
         [](const Image& in, const Image&, std::int32_t x, std::int32_t y) { return Baricenter(in, x, y, false); }},
    };
    for (const ProgramCase& test : cases) {
        const ProgramText& text = ProgramTable()[test.operation];
        SCOPED_TRACE(text.entry);
        const bool reduction = test.operation == OP_BARICENTER_AREA;
        const std::int32_t side = reduction ? kSide / 2 : kSide;
        Image out(std::size_t(side * side));
        OnWorker([&] {
            const GLuint program = m_worker.Program(test.operation);
            ASSERT_NE(program, 0u);
            for (const char* uniform : text.uniforms)
                EXPECT_GE(m_worker.Parameter(test.operation, uniform), 0) << uniform;
            const GLuint inputs[2] = {FloatTexture(&a, kSide, kSide), FloatTexture(&b, kSide, kSide)};
            const GLuint output = FloatTexture(nullptr, side, side);
            gl::FramebufferObject& framebuffer = m_worker.Framebuffer();
            framebuffer.bind();
            framebuffer.attach_texture(GL_TEXTURE_RECTANGLE, output, GL_COLOR_ATTACHMENT0);
            ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
            glDrawBuffer(GL_COLOR_ATTACHMENT0);
            gl::set_ortho_viewport(side, side);
            glUseProgram(program);
            // The samplers in the order of their uniforms, units 0 and 1.
            GLint unit = 0;
            for (const char* uniform : text.uniforms) {
                if (std::string(uniform) == "input1" || std::string(uniform) == "input2" ||
                    std::string(uniform) == "src" || std::string(uniform) == "texture") {
                    glActiveTexture(GL_TEXTURE0 + GLenum(unit));
                    glBindTexture(GL_TEXTURE_RECTANGLE, inputs[unit]);
                    glUniform1i(m_worker.Parameter(test.operation, uniform), unit);
                    ++unit;
                }
            }
            for (const Uniform& uniform : test.floats)
                glUniform1f(m_worker.Parameter(test.operation, uniform.name), uniform.value);
            if (test.weight >= 0)
                glUniform1i(m_worker.Parameter(test.operation, "weight"), test.weight);
            glBegin(GL_QUADS);
            glTexCoord2f(0.0f, 0.0f);
            glVertex2f(0.0f, 0.0f);
            glTexCoord2f(float(kSide), 0.0f);
            glVertex2f(float(side), 0.0f);
            glTexCoord2f(float(kSide), float(kSide));
            glVertex2f(float(side), float(side));
            glTexCoord2f(0.0f, float(kSide));
            glVertex2f(0.0f, float(side));
            glEnd();
            glReadBuffer(GL_COLOR_ATTACHMENT0);
            glReadPixels(0, 0, side, side, GL_RGBA, GL_FLOAT, out.data());
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
            glUseProgram(0);
            glActiveTexture(GL_TEXTURE0);
            framebuffer.unbind_attachment(GL_COLOR_ATTACHMENT0);
            gl::FramebufferObject::disable();
            glDeleteTextures(2, inputs);
            glDeleteTextures(1, &output);
        });
        std::int32_t wrong = 0;
        for (std::int32_t y = 0; y < side; ++y)
            for (std::int32_t x = 0; x < side; ++x) {
                const Pixel expected = test.expected(a, b, x, y);
                const Pixel& got = out[std::size_t(y * side + x)];
                // The fourth component of the weighted reduction is not set.
                const std::size_t components = reduction && test.weight == 1 ? 3 : 4;
                for (std::size_t c = 0; c < components; ++c)
                    if (!(std::fabs(got[c] - expected[c]) <= 1e-5f * std::max(1.0f, std::fabs(expected[c])))) {
                        ++wrong;
                        ADD_FAILURE() << "(" << x << ", " << y << ")[" << c << "] " << got[c] << " expected "
                                      << expected[c];
                    }
            }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace gpgpu_gl_test
