#include "catalogs/audio_analysis/fft_display.h"

#include <algorithm>

#include "common/primitives/arith.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/pin_info.h"
#include "sdk/ipp_exception.h"

namespace Qev {

namespace {
constexpr const char* kInput = "fft_data";

using namespace audio_analysis;
}  // namespace

CFFTDisplay::CFFTDisplay(const OBJECT_CREATIONCTX* context) : CBaseWindow(context)
{
    ActivateOn({kInput});
}

void CFFTDisplay::InitSignature()
{
    pin_info input(kInput);
    input.name("fft_data").description("The FFT buffer to display").audio_fftbuffer_type();
    input.required(true).read_write(true);
    input.required_interfaces(false).add("kernel", "static_time_series");
    RegisterInput(input);
    CBaseWindow::InitSignature();
}

void CFFTDisplay::CheckSignature()
{
    IInputPinSignature* input = GetInputSignature(kInput);
    if (!input->GetRequiredInterfaces() || input->GetRequiredInterfaces()->GetCount() < 1)
        throw CLogicExceptionImpl();
    CBaseWindow::CheckSignature();
}

bool CFFTDisplay::InvalidateDrawingResources(std::int32_t window)
{
    if (!CBaseWindow::InvalidateDrawingResources(window))
        return false;
    CreateBuffer(ClientWidth(), ClientHeight(), 0);
    return true;
}

void CFFTDisplay::OnSize(int width, int height)
{
    SetClientSize(width, height);
    CreateBuffer(width, height, 0);
    KRAudioWindow::OnSize(width, height);
    SetDocumentSize(width, height);
    FireDocumentSizeChanged();
}

bool CFFTDisplay::OnInit()
{
    OnDone();
    m_input = GetInputDatatype<IFftBuffer>(kInput);
    CreateBuffer(ClientWidth(), ClientHeight(), 0);
    const std::int32_t n = m_input->GetFftSize();
    m_shape = {m_input->GetNumChannels(), n};
    m_spectrum.assign(static_cast<std::size_t>(n), prim::c64{});
    m_magnitudes.assign(static_cast<std::size_t>(n / 2), 0.0);
    const std::int32_t width = std::min(n, kMaximumWidth);
    const std::int32_t height = 3 * width / 4;
    SetClientSize(width, height);
    CreateBuffer(width, height, 0);
    SetDocumentSize(width, height);
    Configure(n / 2, 0, m_shape.channels, false);
    SetRange(kLowest, kHighest);
    SetShowLabels(false);
    return CBaseWindow::OnInit();
}

bool CFFTDisplay::OnExecute()
{
    return PostingAsDebug(
        *this,
        [this] {
            if (!KeepsShape(*this, {m_input->GetNumChannels(), m_input->GetFftSize()}, m_shape))
                return true;
            Show();
            FireOwnerDrawnAreaChanged();
            return true;
        },
        true);
}

void CFFTDisplay::Show()
{
    SetTimeLabel(static_cast<double>(m_input->GetPresentationTime()) / 10000.0);
    const std::int32_t n = m_shape.values;
    const std::int32_t bins = n / 2;
    if (bins < 1)
        return;
    for (std::int32_t c = 0; c < m_shape.channels; ++c) {
        CheckIppStatus(prim::conj_pack(m_input->GetChannelData(c), m_spectrum.data(), n));
        CheckIppStatus(prim::magnitude(m_spectrum.data(), m_magnitudes.data(), bins));
        CheckIppStatus(prim::vsub_c(m_magnitudes.data(), 1.0, m_magnitudes.data(), bins));
        SetChannelData(m_magnitudes.data(), c);
    }
}

void CFFTDisplay::OnDone()
{
    CBaseWindow::OnDone();
    m_input = nullptr;
    m_spectrum = {};
    m_magnitudes = {};
}

}  // namespace Qev
