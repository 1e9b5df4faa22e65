#pragma once
// What the two image displays share beside the texture: the check of the
// context the window made (with its warnings), the refused colour spaces,
// the profiler counter of the drawing and the module's texts.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "catalogs/system_directx/display/gl_image_quad.h"

#include "qev/IProfiler.h"
#include "sdk/catalog_block.h"

namespace Qev::directx {

// Whether the context current on this thread can draw; when `report`, a
// context that cannot, or one that draws in software, is warned of.
bool ContextCanDraw(CCatalogBlock& block, bool report);

// I420, YV12 and HSV (and HSVA with `refuseHsva`) are posted as not
// supported; true for them.
bool RefuseColourSpace(CCatalogBlock& block, std::int32_t model, bool refuseHsva);

// The block's counter "Rendering" of the kernel's profiler, none without one.
counted<IProfilingInfo> RenderingCounter(CCatalogBlock& block);

// The warning for an image larger than the largest texture, scaled down to
// be shown (when the texture is so).
void WarnOfScaledTexture(CCatalogBlock& block, const CGlImageQuad& texture, std::int32_t width, std::int32_t height);

// The drawing state of a display's window: the texture made for the
// window's context, built when the window sets its drawing up, again after
// an Init (a new image) or a lost context, dropped when the window goes. The
// window's thread builds, draws and drops it; an engine thread may look at
// it under the lock.
class CDisplayDrawing {
public:
    // The window sets its drawing up: the build that follows reports the
    // context (ContextCanDraw), once.
    void WindowSetUp()
    {
        m_reportPending = true;
        m_rebuild = false;
    }
    // Init took a new image: the next draw builds again, and warns of a
    // texture scaled down once more.
    void ImageChanged()
    {
        m_rebuild = true;
        m_scaleWarned = false;
    }
    // At a draw: a texture its context took along, or an image changed,
    // calls for a build (which the caller makes); true then.
    bool NeedsBuild();
    // Builds the texture for the image (none for a format of null) in place
    // of the old one; false when there is none afterwards.
    bool Build(CCatalogBlock& block, const TextureFormat* format, std::int32_t width, std::int32_t height,
               CGlImageQuad::Fill fill);
    void Release();
    // The texture, null without; the window's thread uses it without the lock.
    CGlImageQuad* Texture() const { return m_texture.get(); }
    std::mutex& Lock() { return m_lock; }

private:
    std::mutex m_lock;
    std::unique_ptr<CGlImageQuad> m_texture;
    std::atomic<bool> m_reportPending{false};
    std::atomic<bool> m_rebuild{false};
    std::atomic<bool> m_scaleWarned{false};
};

// A text of the module's string table, in English.
std::string DisplayText(unsigned id);

}  // namespace Qev::directx
