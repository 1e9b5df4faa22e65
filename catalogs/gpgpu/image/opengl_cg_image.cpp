#include "catalogs/gpgpu/image/opengl_cg_image.h"

#include <string>
#include <utility>

#include "catalogs/gpgpu/gl/framebuffer_object.h"
#include "catalogs/gpgpu/gl/gl_headers.h"
#include "catalogs/gpgpu/gl/gl_support.h"
#include "catalogs/gpgpu/gpgpu_worker.h"
#include "qev/ICatalog.h"
#include "qev/IObjectClass.h"
#include "sdk/color_models.h"
#include "sdk/gpgpu_catalog_records.h"

namespace Qev {

namespace {

constexpr const char* kClassID = "opengl_cg_image";
constexpr const char* kInitInfoMismatch = "Datatype initinfo doesn't match";
constexpr const char* kNotImplemented = "Not implemented yet";
constexpr const char* kUnserializeFailed = "Unserialize failed.\n";

[[noreturn]] void Refuse(const char* text) { throw CLogicExceptionImpl(std::string(text)); }

counted<opengl_cg_image_init_info> NewInitInfo(IKernelServices* services)
{
    IDatatypeInitInfo* created =
        detail::CheckServices(services)->CreateDatatypeInitInfo(gpgpu_catalog::kCatalogID, kClassID);
    return counted<opengl_cg_image_init_info>(
        CheckCastResult(detail::ViewCreated<opengl_cg_image_init_info>(created)));
}

bool IsSupportedColorFormat(std::int32_t format)
{
    return format == COLOR_MODEL_RGB || format == COLOR_MODEL_BGR || format == COLOR_MODEL_BGRA ||
           format == COLOR_MODEL_RGBA;
}

}  // namespace

opengl_cg_image::opengl_cg_image(const OBJECT_CREATIONCTX* context)
    : CDatatypeImpl(context), m_worker(gpgpu::CGpgpuWorker::Module()), m_initInfo(NewInitInfo(GetKernelServices()))
{
    if (IObjectClass* objectClass = GetClass()) {
        ICatalog* catalog = objectClass->GetCatalog();
        if (catalog && catalog->HasPropertySet(gpgpu_catalog::kPropertySet))
            ReadProperties(catalog);
    }
    m_worker.AddImage();
}

opengl_cg_image::~opengl_cg_image()
{
    try {
        Done();
    } catch (...) {
    }
    m_worker.RemoveImage();
}

void opengl_cg_image::OnWorker(const std::function<void()>& call) { m_worker.Execute(call); }

void opengl_cg_image::RequireTextures(const char* operation) const
{
    if (!HasTextures())
        throw CLogicExceptionImpl("%s: the OpenGL image is not initialised\n", operation);
}

void opengl_cg_image::Init(IDatatypeInitInfo* initInfo)
{
    auto* info = CheckCastResult(dynamic_cast<opengl_cg_image_init_info*>(initInfo));
    m_initInfo->CopyFrom(info);
    const std::int32_t width = m_initInfo->GetWidth();
    const std::int32_t height = m_initInfo->GetHeight();
    if (width < 0 || height < 0)
        Refuse(kUnserializeFailed);
    if (!IsSupportedColorFormat(m_initInfo->GetColorModel()))
        Refuse(kNotImplemented);
    OnWorker([&] {
        GLint largest = 0;
        glGetIntegerv(GL_MAX_RECTANGLE_TEXTURE_SIZE, &largest);
        if (width > largest || height > largest)
            throw CLogicExceptionImpl("The OpenGL image of %d x %d pixels is larger than the %d pixels a side the "
                                      "context holds\n",
                                      width, height, largest);
        ReleaseTextures();
        AllocateTextures();
    });
}

void opengl_cg_image::Done()
{
    if (HasTextures() || m_depth)
        OnWorker([this] { ReleaseTextures(); });
}

IDatatypeInitInfo* opengl_cg_image::GetInitInfo() { return m_initInfo.get(); }

std::uint32_t opengl_cg_image::TransferFormat() const
{
    return GlPixelFormatOf(m_initInfo->GetColorModel(), gl::BytesPerPixel(static_cast<std::uint32_t>(GetFormat())));
}

std::uint32_t opengl_cg_image::TransferType() const
{
    // A packed four-component type would leave a three-byte transfer (and a
    // texture made with it) without effect.
    const auto type = static_cast<std::uint32_t>(GetType());
    return gl::BytesPerPixel(TransferFormat()) == 3 && gl::IsPackedFourComponentType(type) ? GL_UNSIGNED_BYTE : type;
}

void opengl_cg_image::AllocateTextures()
{
    const std::int32_t width = m_initInfo->GetWidth();
    const std::int32_t height = m_initInfo->GetHeight();
    std::uint32_t names[2] = {0, 0};
    gl::create_textures(names, 2, GL_TEXTURE_RECTANGLE, GetInternalFormat(), TransferFormat(), width, height, false,
                        TransferType());
    m_current = names[0];
    m_back = names[1];
    glGenBuffers(2, m_pixelBuffers);
    m_depth = std::make_unique<gl::RenderBufferObject>(GL_DEPTH_COMPONENT24, width, height);
}

void opengl_cg_image::ReleaseTextures()
{
    if (HasTextures()) {
        glDeleteBuffers(2, m_pixelBuffers);
        const GLuint names[2] = {m_current, m_back};
        glDeleteTextures(2, names);
        m_current = m_back = 0;
        m_pixelBuffers[0] = m_pixelBuffers[1] = 0;
    }
    m_depth.reset();
}

void opengl_cg_image::Swap(IDatatype* other)
{
    auto& that = *CheckCastResult(dynamic_cast<opengl_cg_image*>(other));
    if (!m_initInfo->HasSameFormat(*that.m_initInfo))
        Refuse(kInitInfoMismatch);
    std::swap(m_current, that.m_current);
    std::swap(m_back, that.m_back);
    std::swap(m_pixelBuffers, that.m_pixelBuffers);
    std::swap(m_depth, that.m_depth);
}

void opengl_cg_image::CopyFrom(ISerialize* other)
{
    auto* image = CheckCastResult(dynamic_cast<IOpenGLCGImage*>(other));
    if (!m_initInfo->IsEqual(image->GetInitInfo()))
        Refuse(kInitInfoMismatch);
    const std::uint32_t source = CheckCastResult(dynamic_cast<IOpenGLInterface*>(other))->GetTexture();
    OnWorker([&] {
        gl::FramebufferObject& framebuffer = m_worker.Framebuffer();
        framebuffer.bind();
        framebuffer.attach_texture(GL_TEXTURE_RECTANGLE, m_current, GL_COLOR_ATTACHMENT0);
        framebuffer.attach_render_buffer(m_depth ? m_depth->get_id() : 0, GL_DEPTH_ATTACHMENT);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glEnable(GL_TEXTURE_RECTANGLE);
        glBindTexture(GL_TEXTURE_RECTANGLE, source);
        gl::set_ortho_viewport(m_initInfo->GetWidth(), m_initInfo->GetHeight());
        gl::draw_full_quad(m_initInfo->GetWidth(), m_initInfo->GetHeight());
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        glDisable(GL_TEXTURE_RECTANGLE);
    });
}

void opengl_cg_image::Convert(IDatatype* source, EInterpolation, EAlgorithm, ELetterboxMode) { CopyFrom(source); }

void opengl_cg_image::GetRoi(ROI_2D_INT* roi) const
{
    if (roi)
        *roi = ROI_2D_INT{};
}

void opengl_cg_image::GetRequestedRoi(ROI_2D_INT* roi) const { GetRoi(roi); }

void opengl_cg_image::CopyFromBuffer(const void* buffer, std::uint32_t step)
{
    RequireTextures("CopyFromBuffer");
    OnWorker([&] {
        gl::upload_pixels_8u(static_cast<const std::uint8_t*>(buffer), m_current, GL_TEXTURE_RECTANGLE,
                             m_initInfo->GetWidth(), m_initInfo->GetHeight(), static_cast<std::int32_t>(step),
                             TransferFormat(), m_pixelBuffers[0], TransferType());
    });
}

void opengl_cg_image::CopyToBuffer(void* buffer, std::uint32_t step)
{
    RequireTextures("CopyToBuffer");
    OnWorker([&] {
        gl::FramebufferObject& framebuffer = m_worker.Framebuffer();
        framebuffer.bind();
        framebuffer.attach_texture(GL_TEXTURE_RECTANGLE, m_current, GL_COLOR_ATTACHMENT0);
        gl::download_pixels_8u(static_cast<std::uint8_t*>(buffer), GL_COLOR_ATTACHMENT0, m_initInfo->GetWidth(),
                               m_initInfo->GetHeight(), static_cast<std::int32_t>(step), TransferFormat(),
                               m_pixelBuffers[0], TransferType());
        framebuffer.unbind_attachment(GL_COLOR_ATTACHMENT0);
    });
}

void opengl_cg_image::SetSize(std::uint32_t) { Refuse(kNotImplemented); }
void opengl_cg_image::Fill(std::uint8_t) { Refuse(kNotImplemented); }
std::uint32_t opengl_cg_image::GetSize() const { Refuse(kNotImplemented); }
void* opengl_cg_image::GetBuffer() { Refuse(kNotImplemented); }
const void* opengl_cg_image::GetBuffer() const { Refuse(kNotImplemented); }

std::uint32_t opengl_cg_image::GetFramebufferObject()
{
    std::uint32_t name = 0;
    OnWorker([&] { name = m_worker.Framebuffer().get_id(); });
    return name;
}

}  // namespace Qev
