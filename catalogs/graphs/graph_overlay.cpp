#include "catalogs/graphs/graph_overlay.h"

#include "sdk/typed_access.h"

namespace Qev {

namespace {

bool IsBgra8(const IImage& image)
{
    return image.GetPixelModel() == PIXEL_MODEL_8U && image.GetColorModel() == COLOR_MODEL_BGRA;
}

// The conversion the overlay makes both ways: same size, linear, automatic.
void ConvertInto(IImage& target, IImage& source)
{
    target.Convert(&source, INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 1);
}

}  // namespace

void CGraphOverlaySurface::Prepare(IImage& image)
{
    m_convert = !IsBgra8(image);
    if (!m_convert) {
        m_work.reset();
        return;
    }
    if (m_work && m_work->GetWidth() == image.GetWidth() && m_work->GetHeight() == image.GetHeight())
        return;
    m_work.reset();
    counted<IImageInitInfo> info = CreateDatatypeInitInfoAs<IImageInitInfo>(m_services, "base", "image");
    counted<IImage> work = CreateDatatypeAs<IImage>(m_services, "base", "image");
    if (!info || !work)
        throw CLogicExceptionImpl("Catalog error: failed to instantiate datatype.\n");
    info->SetColorModel(COLOR_MODEL_BGRA);
    info->SetPixelModel(PIXEL_MODEL_8U);
    info->SetWidth(image.GetWidth());
    info->SetHeight(image.GetHeight());
    work->Init(info.get());
    m_work = work;
}

tqc::draw::CTQCanvas* CGraphOverlaySurface::Begin(IImage& image)
{
    IImage& surface = m_convert ? *m_work : image;
    if (m_convert)
        ConvertInto(surface, image);
    // Rows as the image lays them out (its step), four bytes a pixel; the
    // fourth byte is not looked at.
    const tqc::draw::ImageView view{static_cast<std::uint8_t*>(surface.GetBuffer()), surface.GetWidth(),
                                    surface.GetHeight(), surface.GetStep(), tqc::draw::PixelFormat::Bgrx32};
    if (!view.valid() || !m_canvas.attach(view))
        return nullptr;
    return &m_canvas;
}

void CGraphOverlaySurface::End(IImage& image)
{
    m_canvas.detach();
    if (m_convert)
        ConvertInto(image, *m_work);
}

void CGraphOverlaySurface::Release()
{
    m_canvas.detach();
    m_work.reset();
    m_convert = false;
}

}  // namespace Qev
