// The processing operations of the GPU image: passes of the module's
// fragment programs into the back texture, and the reduction of the
// barycentre.
#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <utility>

#include "catalogs/gpgpu/gl/framebuffer_object.h"
#include "catalogs/gpgpu/gl/gl_headers.h"
#include "catalogs/gpgpu/gl/gl_support.h"
#include "catalogs/gpgpu/gpgpu_worker.h"
#include "catalogs/gpgpu/image/opengl_cg_image.h"

namespace Qev {

using namespace gpgpu;

namespace {

constexpr double kIntegerScale = 255.0;
constexpr const char* kInitInfoMismatch = "Datatype initinfo doesn't match";

float Scaled(std::int32_t value) { return static_cast<float>(value / kIntegerScale); }
// A threshold between the levels t and t + 1: a texel made from an 8-bit
// level l is l x (1/255) to within a unit in the last place either way (the
// driver's conversion), so comparing it with t / 255 itself is decided by
// rounding at l = t. Halfway, "l <= t" and "l > t" hold exactly as they do
// on the levels.
float ThresholdLevel(std::int32_t value) { return static_cast<float>((value + 0.5) / kIntegerScale); }
// A normalised threshold at the level the host's 8-bit image takes for it
// (the whole levels it holds, x 255 truncated), halfway to the next; not
// limited to 0..1, as the texels are not.
float ThresholdLevel(double value)
{
    const double level = std::floor(value * kIntegerScale);
    if (!(level == level) || level > 1.0e9 || level < -1.0e9)
        return static_cast<float>(value);
    return static_cast<float>((level + 0.5) / kIntegerScale);
}

}  // namespace

void opengl_cg_image::RunPass(eOPERATIONS operation, std::vector<Sampler> samplers, std::vector<Uniform> uniforms)
{
    OnWorker([&] {
        const std::int32_t width = m_initInfo->GetWidth();
        const std::int32_t height = m_initInfo->GetHeight();
        gl::FramebufferObject& framebuffer = m_worker.Framebuffer();
        framebuffer.bind();
        framebuffer.attach_texture(GL_TEXTURE_RECTANGLE, m_back, GL_COLOR_ATTACHMENT0);
        framebuffer.attach_render_buffer(m_depth ? m_depth->get_id() : 0, GL_DEPTH_ATTACHMENT);
        const GLuint program = m_worker.Program(operation);
        glUseProgram(program);
        for (std::size_t unit = 0; unit < samplers.size(); ++unit) {
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_RECTANGLE, samplers[unit].texture);
            glUniform1i(m_worker.Parameter(operation, samplers[unit].name), static_cast<GLint>(unit));
        }
        for (const Uniform& uniform : uniforms)
            glUniform1f(m_worker.Parameter(operation, uniform.name), uniform.value);
        gl::set_ortho_viewport(width, height);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        gl::draw_full_quad(width, height);
        glUseProgram(0);
        for (std::size_t unit = samplers.size(); unit-- > 0;) {
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        }
        std::swap(m_current, m_back);
    });
}

std::uint32_t opengl_cg_image::TextureOfEqual(IDatatype* other)
{
    auto* image = CheckCastResult(dynamic_cast<IOpenGLCGImage*>(other));
    if (!m_initInfo->IsEqual(image->GetInitInfo()))
        throw CLogicExceptionImpl(std::string(kInitInfoMismatch));
    return CheckCastResult(dynamic_cast<IOpenGLInterface*>(other))->GetTexture();
}

void opengl_cg_image::BinaryPass(eOPERATIONS operation, IDatatype* other)
{
    const std::uint32_t texture = TextureOfEqual(other);
    RunPass(operation, {{"input1", m_current}, {"input2", texture}}, {});
}

void opengl_cg_image::Add(IDatatype* other) { BinaryPass(OP_ADD, other); }
void opengl_cg_image::Subtract(IDatatype* other) { BinaryPass(OP_SUB, other); }
void opengl_cg_image::SubtractAbsolute(IDatatype* other) { BinaryPass(OP_ABS_SUB, other); }
void opengl_cg_image::Multiply(IDatatype* other) { BinaryPass(OP_MUL, other); }
void opengl_cg_image::Divide(IDatatype* other) { BinaryPass(OP_DIV, other); }

bool opengl_cg_image::Max(IDatatype* other)
{
    BinaryPass(OP_MAX, other);
    return true;
}

bool opengl_cg_image::Min(IDatatype* other)
{
    BinaryPass(OP_MIN, other);
    return true;
}

void opengl_cg_image::ThresholdAboveDouble(double threshold, double value)
{
    RunPass(OP_GT_THRESHOLD, {{"input1", m_current}},
            {{"threshold", ThresholdLevel(threshold)}, {"value", static_cast<float>(value)}});
}

void opengl_cg_image::ThresholdBelowDouble(double threshold, double value)
{
    RunPass(OP_LT_THRESHOLD, {{"input1", m_current}},
            {{"threshold", ThresholdLevel(threshold)}, {"value", static_cast<float>(value)}});
}

void opengl_cg_image::ThresholdOutsideDouble(double low, double lowValue, double high, double highValue)
{
    RunPass(OP_LTGT_THRESHOLD, {{"input1", m_current}},
            {{"min_t", ThresholdLevel(low)},
             {"min_val", static_cast<float>(lowValue)},
             {"max_t", ThresholdLevel(high)},
             {"max_val", static_cast<float>(highValue)}});
}

void opengl_cg_image::ThresholdAboveInt(std::int32_t threshold, std::int32_t value)
{
    RunPass(OP_GT_THRESHOLD, {{"input1", m_current}},
            {{"threshold", ThresholdLevel(threshold)}, {"value", Scaled(value)}});
}

void opengl_cg_image::ThresholdBelowInt(std::int32_t threshold, std::int32_t value)
{
    RunPass(OP_LT_THRESHOLD, {{"input1", m_current}},
            {{"threshold", ThresholdLevel(threshold)}, {"value", Scaled(value)}});
}

void opengl_cg_image::ThresholdOutsideInt(std::int32_t low, std::int32_t lowValue, std::int32_t high,
                                          std::int32_t highValue)
{
    RunPass(OP_LTGT_THRESHOLD, {{"input1", m_current}},
            {{"min_t", ThresholdLevel(low)},
             {"min_val", Scaled(lowValue)},
             {"max_t", ThresholdLevel(high)},
             {"max_val", Scaled(highValue)}});
}

void opengl_cg_image::ConvertToGray(IOpenGLCGImage* source)
{
    const std::uint32_t texture = CheckCastResult(dynamic_cast<IOpenGLInterface*>(source))->GetTexture();
    RunPass(OP_BGR_GRAY, {{"src", texture}}, {});
}

void opengl_cg_image::GetBarycenterAndArea(POINT_2D_DOUBLE* centre, double* area)
{
    RequireTextures("GetBarycenterAndArea");
    float sums[4] = {0, 0, 0, 0};
    OnWorker([&] {
        const auto width = static_cast<std::uint32_t>(m_initInfo->GetWidth());
        const auto height = static_cast<std::uint32_t>(m_initInfo->GetHeight());
        // The square the reduction halves down to one pixel; what lies
        // beyond the image reads as the zero border.
        const std::uint32_t side = std::max<std::uint32_t>(2, std::bit_ceil(std::max(width, height)));
        auto d = static_cast<std::int32_t>(side / 2);
        GLuint scratch[2] = {0, 0};
        gl::create_textures(scratch, 2, GL_TEXTURE_RECTANGLE, GL_RGBA32F, GL_RGBA, d, d, true, GL_FLOAT);
        glBindTexture(GL_TEXTURE_RECTANGLE, m_current);
        const GLfloat border[4] = {0, 0, 0, 0};
        glTexParameterfv(GL_TEXTURE_RECTANGLE, GL_TEXTURE_BORDER_COLOR, border);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);

        gl::FramebufferObject& framebuffer = m_worker.Framebuffer();
        framebuffer.bind();
        // The scratch textures alone bound the drawing.
        framebuffer.unbind_attachment(GL_DEPTH_ATTACHMENT);
        framebuffer.unbind_attachment(GL_COLOR_ATTACHMENT1);
        const GLuint program = m_worker.Program(OP_BARICENTER_AREA);
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glUniform1i(m_worker.Parameter(OP_BARICENTER_AREA, "texture"), 0);
        const GLint weight = m_worker.Parameter(OP_BARICENTER_AREA, "weight");
        GLuint from = m_current;
        std::size_t into = 0;
        const auto pass = [&](bool weighted) {
            framebuffer.attach_texture(GL_TEXTURE_RECTANGLE, scratch[into], GL_COLOR_ATTACHMENT0);
            glBindTexture(GL_TEXTURE_RECTANGLE, from);
            glUniform1i(weight, weighted ? 1 : 0);
            gl::set_ortho_viewport(d, d);
            glDrawBuffer(GL_COLOR_ATTACHMENT0);
            gl::draw_full_quad(d, d);
            // The partial sums are complete before the next pass samples
            // them (with the program left bound between passes, Mesa's
            // software rasteriser otherwise sampled an older content).
            glFlush();
            from = scratch[into];
            into = 1 - into;
        };
        pass(true);
        // d is a power of two: log2 d halvings more.
        const auto passes = static_cast<std::int32_t>(std::bit_width(static_cast<std::uint32_t>(d)) - 1);
        for (std::int32_t i = 0; i < passes; ++i) {
            d /= 2;
            pass(false);
        }
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, sums);
        glUseProgram(0);
        glBindTexture(GL_TEXTURE_RECTANGLE, m_current);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        framebuffer.unbind_attachment(GL_COLOR_ATTACHMENT0);
        glDeleteTextures(2, scratch);
    });
    const double weightSum = sums[2];
    if (centre)
        *centre = POINT_2D_DOUBLE{sums[0] / weightSum, sums[1] / weightSum};
    if (area)
        *area = weightSum;
}

}  // namespace Qev
