#include "catalogs/3d/render/gl_capabilities.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "catalogs/3d/render/color_swap.h"

namespace Qev::gl3d {

namespace {

std::mutex& RecordLock()
{
    static std::mutex lock;
    return lock;
}

GLCapabilities& Record()
{
    static GLCapabilities record;
    return record;
}

std::atomic<std::int64_t> g_scratchBytes{0};

bool Contains(const char* extensions, const char* name)
{
    if (!extensions)
        return false;
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + 1, name)) {
        const bool starts = at == extensions || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends)
            return true;
    }
    return false;
}

}  // namespace

const GLCapabilities& Capabilities()
{
    return Record();
}

void DetectGLCapabilities()
{
    bool selectSwap = false;
    {
        const std::lock_guard<std::mutex> guard(RecordLock());
        GLCapabilities& record = Record();
        if (!record.notDetected)
            return;
        // Without a current context the GL answers nothing.
        if (!glGetString(GL_VERSION))
            return;
        record.notDetected = false;
        record.rectangleLevel = 0;
        record.textureTarget = GL_TEXTURE_2D;
        const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        if (Contains(extensions, "GL_NV_texture_rectangle"))
            record.rectangleLevel = 3;
        else if (Contains(extensions, "GL_ARB_texture_rectangle"))
            record.rectangleLevel = 2;
        else if (Contains(extensions, "GL_EXT_texture_rectangle"))
            record.rectangleLevel = 1;
        if (record.rectangleLevel > 0)
            record.textureTarget = GL_TEXTURE_RECTANGLE;
        record.bgraSupported = Contains(extensions, "GL_EXT_bgra");
        selectSwap = !record.bgraSupported;
        GLint value = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
        record.maxTextureSize = value;
        value = 0;
        glGetIntegerv(GL_MAX_RECTANGLE_TEXTURE_SIZE, &value);
        record.maxRectangleTextureSize = value;
        value = 0;
        glGetIntegerv(GL_MAX_LIGHTS, &value);
        record.maxLights = value;
    }
    if (selectSwap)
        CColorSpaceConversion::Instance().Benchmark();
}

void RequestGLCapabilities()
{
    {
        const std::lock_guard<std::mutex> guard(RecordLock());
        Record().detectionRequested = true;
    }
    DetectGLCapabilities();
}

void InjectGLCapabilities(const GLCapabilities& record)
{
    const std::lock_guard<std::mutex> guard(RecordLock());
    Record() = record;
    Record().notDetected = false;
}

void ResetGLCapabilities()
{
    const std::lock_guard<std::mutex> guard(RecordLock());
    Record() = GLCapabilities{};
}

std::int64_t TextureScratchBytes()
{
    return g_scratchBytes.load();
}

void AddTextureScratchBytes(std::int64_t bytes)
{
    g_scratchBytes += bytes;
}

namespace {

std::int32_t FitSide(std::int32_t n, std::int32_t maximum)
{
    std::int64_t p = 1;
    if (n > 1) {
        p = std::int64_t(1) << (31 - __builtin_clz(static_cast<unsigned>(n)));
        if (2 * (std::int64_t(n) - p) > p)
            p *= 2;
    }
    if (maximum > 0 && p >= maximum)
        p = maximum;
    return static_cast<std::int32_t>(std::min<std::int64_t>(p, std::int64_t(1) << 30));
}

}  // namespace

void FitTextureSize(std::int32_t* width, std::int32_t* height)
{
    DetectGLCapabilities();
    const std::int32_t maximum = Capabilities().maxTextureSize;
    if (width)
        *width = FitSide(*width, maximum);
    if (height)
        *height = FitSide(*height, maximum);
}

}  // namespace Qev::gl3d
