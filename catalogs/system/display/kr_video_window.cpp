#include "catalogs/system/display/kr_video_window.h"

namespace KRLibs {

KRVideoWindow::KRVideoWindow() { m_fixedBufferSize = true; }

KRVideoWindow::~KRVideoWindow() { Close(); }

int KRVideoWindow::SetFrame(std::uint8_t* pixels)
{
    const int index = 1 - m_front;
    m_frames[index] = pixels;
    m_frameHandedOver = true;
    SetDirty();
    return index;
}

void KRVideoWindow::OnClose() { Show(kHide); }

void KRVideoWindow::OnRButtonUp(int, int, bool, bool, bool, bool, bool) { Resize(m_viewportWidth, m_viewportHeight); }

}  // namespace KRLibs
