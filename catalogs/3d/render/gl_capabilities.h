#pragma once
// What the OpenGL of this process offers the texture uploads: the texture
// target (rectangle textures when an extension offers them), whether pixels
// may arrive blue first, and the size limits. Read once from the first
// context current when a texture is made or a renderer's state is set, and
// never again; a test may put a record of its own in its place.
#include <cstdint>

#include "catalogs/3d/render/gl_api.h"

namespace Qev::gl3d {

struct GLCapabilities {
    bool notDetected = true;
    bool detectionRequested = false;
    GLenum textureTarget = GL_TEXTURE_2D;
    // 3 GL_NV_texture_rectangle, 2 GL_ARB_texture_rectangle,
    // 1 GL_EXT_texture_rectangle, 0 none.
    std::int32_t rectangleLevel = 0;
    bool bgraSupported = false;
    std::int32_t maxTextureSize = 0;
    std::int32_t maxRectangleTextureSize = 0;
    std::int32_t maxLights = 0;
};

// The record of the process (detected or injected).
const GLCapabilities& Capabilities();
// Fills the record from the context current on this thread, the first time
// it is called with a context current; nothing afterwards, or without a
// context. When the GL cannot take blue-first pixels, the red/blue swap
// selects its fastest implementation then.
void DetectGLCapabilities();
// The renderers' request: detection, noted as asked for.
void RequestGLCapabilities();
// Replaces the record (marked detected) for tests that stand for another GL;
// ResetGLCapabilities makes the next use detect again.
void InjectGLCapabilities(const GLCapabilities& record);
void ResetGLCapabilities();

// The bytes all texture uploaders hold now in their scratch buffers.
std::int64_t TextureScratchBytes();
void AddTextureScratchBytes(std::int64_t bytes);

// Each side replaced by the nearer power of two (the lower one on a tie; 0
// and 1 give 1), no greater than the record's maximum texture size.
void FitTextureSize(std::int32_t* width, std::int32_t* height);

}  // namespace Qev::gl3d
