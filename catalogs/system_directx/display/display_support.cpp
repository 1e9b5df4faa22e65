#include "catalogs/system_directx/display/display_support.h"

#include "catalogs/system_directx/directx_messages.h"
#include "kernel/patch/patch_model_support.h"
#include "sdk/shared_parameters.h"

namespace Qev::directx {

std::string DisplayText(unsigned id)
{
    const char* text = LookUpDirectXMessage(id, 1033);
    return text ? text : "";
}

bool ContextCanDraw(CCatalogBlock& block, bool report)
{
    const RendererKind renderer = CurrentRenderer();
    if (renderer == RendererKind::None) {
        if (report)
            block.NotifyWarning("%s", DisplayText(IDS_DIRECTX_LIBRARIES_NOT_INITIALIZED).c_str());
        return false;
    }
    if (renderer == RendererKind::Software && report)
        block.NotifyWarning("%s", DisplayText(IDS_DIRECTX_EMULATION_MODE).c_str());
    return true;
}

bool RefuseColourSpace(CCatalogBlock& block, std::int32_t model, bool refuseHsva)
{
    if (model != COLOR_MODEL_I420 && model != COLOR_MODEL_YV12 && model != COLOR_MODEL_HSV &&
        !(refuseHsva && model == COLOR_MODEL_HSVA))
        return false;
    block.NotifyError("The %s color space is not supported. Add one image converter block before this block to "
                      "convert the image into one of the following color spaces:\r\nBW, RGB, BGR, YUV, YUYV, "
                      "UYVY.\r\n",
                      ColorModelName(model).c_str());
    return true;
}

void WarnOfScaledTexture(CCatalogBlock& block, const CGlImageQuad& texture, std::int32_t width, std::int32_t height)
{
    if (texture.Scaled())
        block.NotifyWarning("The image of %d x %d pixels is larger than the largest texture: it is shown scaled down "
                            "to %d x %d.\n",
                            width, height, texture.TextureWidth(), texture.TextureHeight());
}

bool CDisplayDrawing::NeedsBuild()
{
    if (m_texture && !m_texture->Alive()) {
        m_texture->Forget();
        m_rebuild = true;
    }
    return m_rebuild.exchange(false);
}

bool CDisplayDrawing::Build(CCatalogBlock& block, const TextureFormat* format, std::int32_t width,
                            std::int32_t height, CGlImageQuad::Fill fill)
{
    if (!ContextCanDraw(block, m_reportPending.exchange(false)))
        return false;
    auto texture = std::make_unique<CGlImageQuad>();
    const std::lock_guard lock(m_lock);
    if (m_texture)
        m_texture->Release();
    m_texture.reset();
    if (!format || !texture->Build(*format, width, height, fill))
        return false;
    if (!m_scaleWarned.exchange(true))
        WarnOfScaledTexture(block, *texture, width, height);
    m_texture = std::move(texture);
    return true;
}

void CDisplayDrawing::Release()
{
    const std::lock_guard lock(m_lock);
    if (m_texture)
        m_texture->Release();
    m_texture.reset();
}

counted<IProfilingInfo> RenderingCounter(CCatalogBlock& block)
{
    counted<IProfilingInfo> counter;
    if (IPatchModelProfiler* profiler = PatchModelServices(block.GetKernelServices()).GetProfiler())
        counter.reset(profiler->CreateProfilingInfo(&block, "profiler::user", "Rendering"));
    return counter;
}

}  // namespace Qev::directx
