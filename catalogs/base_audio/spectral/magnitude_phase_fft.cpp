#include "catalogs/base_audio/spectral/magnitude_phase_fft.h"

#include "common/primitives/arith.h"
#include "kernel/objects/pin_info.h"
#include "qev/IInitInfos.h"
#include "sdk/ipp_exception.h"

using namespace Qev;

namespace {
constexpr const char* kInput = "input_fft";
constexpr const char* kModule = "output_module";
constexpr const char* kPhase = "output_phase";
constexpr const char* kOutputType = "output_type";
constexpr const char* kScale = "magnitude_scale";

IMatrix<double>& Cells(IDatatype* matrix)
{
    return *interface_cast<IMatrix<double>>(matrix);
}
}  // namespace

CModPhaseFft::CModPhaseFft(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

void CModPhaseFft::InitSignature()
{
    pin_info type(kOutputType);
    type.name("Output type").description("Specifies whether the output is Magnitude and Phase or Power Spectrum and "
                                         "Phase.");
    type.combo({"Magnitude - Phase", "Power Spectrum - Phase"}, true, true);
    m_outputType = RegisterIntParameter(type, kDefaultOutputType);
    pin_info scale(kScale);
    scale.name("Magnitude scale").description("Specifies the scale of the module, whether linear or logaritmic.");
    scale.combo({"Linear", "Logaritmic (Db)"}, true, true);
    m_scale = RegisterIntParameter(scale, kDefaultScale);
    RegisterInput(pin_info(kInput)
                      .name("Input Fft")
                      .description("Input FFT signal from which to extract magnitude (or power spectrum) and phase")
                      .audio_fftbuffer_type());
    RegisterKernelOutput(pin_info(kModule)
                             .name("Magnitude or Power Spectrum")
                             .description("Magnitude or Power Spectrum (depending on a user choice) of the FFT signal. "
                                          "This matrix has as many rows as the number of channels of the FFT. The "
                                          "number of columns is equal to half of the size of the FFT."),
                         "double-matrix");
    RegisterKernelOutput(pin_info(kPhase).name("Phase").description(
                             "Phase of the FFT signal. This matrix has as many rows as the number of channels of the "
                             "FFT. The number of columns is equal to the size of the FFT."),
                         "double-matrix");
    TakePins();
}

void CModPhaseFft::TakePins()
{
    m_modulePin = interface_cast<IOutputPin>(GetOutputSignature(kModule)->GetPin());
    m_phasePin = interface_cast<IOutputPin>(GetOutputSignature(kPhase)->GetPin());
}

void CModPhaseFft::CheckSignature()
{
    GetInputSignature(kInput);
    TakePins();
    m_outputType = GetParameterDatatype<IInt>(kOutputType);
    m_scale = GetParameterDatatype<IInt>(kScale);
}

void CModPhaseFft::DoneSignature()
{
    m_outputType = nullptr;
    m_scale = nullptr;
    m_modulePin = nullptr;
    m_phasePin = nullptr;
}

bool CModPhaseFft::OnInit()
{
    OnDone();
    return base_audio::PostingErrors(
        *this,
        [&] {
            m_input = GetInputDatatype<IFftBuffer>(kInput);
            m_channels = m_input->GetNumChannels();
            m_size = m_input->GetFftSize();
            if (m_size < 2) {
                NotifyError("FFT size is %d: too small!\n", m_size);
                return false;
            }
            counted<IMatrixInitInfo> shape = NewInitInfo<IMatrixInitInfo>("kernel", "double-matrix");
            shape->rows = m_channels;
            shape->columns = m_size / 2;
            m_module = GetOutputDatatype<IDatatype>(kModule);
            m_phase = GetOutputDatatype<IDatatype>(kPhase);
            for (IDatatype* output : {m_module, m_phase}) {
                output->Done();
                output->Init(shape.get());
            }
            m_spectrum.assign(static_cast<std::size_t>(m_size), prim::c64{});
            return true;
        },
        false);
}

bool CModPhaseFft::OnExecute()
{
    const bool module = m_modulePin && m_modulePin->IsLinked();
    const bool phase = m_phasePin && m_phasePin->IsLinked();
    if (!module && !phase)
        return true;
    const std::int32_t n = m_size;
    const std::int32_t half = n / 2;
    const bool decibel = m_scale->GetValue() == kDecibel;
    const bool power = m_outputType->GetValue() == kPower;
    // The columns are the bins below N/2: only those are computed, straight
    // into each row.
    for (std::int32_t c = 0; c < m_channels; ++c) {
        CheckIppStatus(prim::conj_pack(m_input->GetChannelData(c), m_spectrum.data(), n));
        const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(c) * half;
        if (module) {
            double* values = Cells(m_module).GetData() + row;
            CheckIppStatus(power ? prim::power_spectr(m_spectrum.data(), values, half)
                                 : prim::magnitude(m_spectrum.data(), values, half));
            if (decibel) {
                // log10 of 0 is minus infinity, the warning accepted.
                const prim::Status logged = prim::vlog10(values, values, half);
                if (logged != prim::Status::Singularity)
                    CheckIppStatus(logged);
                CheckIppStatus(prim::vmul_c(values, 10.0, values, half));
            }
        }
        if (phase)
            CheckIppStatus(prim::phase(m_spectrum.data(), Cells(m_phase).GetData() + row, half));
    }
    const TIME now = Now();
    if (module)
        m_module->SetCreationTime(now);
    if (phase)
        m_phase->SetCreationTime(now);
    return true;
}

void CModPhaseFft::OnDone()
{
    m_input = nullptr;
    m_module = nullptr;
    m_phase = nullptr;
    m_spectrum.clear();
}
