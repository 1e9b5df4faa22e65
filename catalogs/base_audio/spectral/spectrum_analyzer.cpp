#include "catalogs/base_audio/spectral/spectrum_analyzer.h"

#include <cmath>

#include "kernel/objects/pin_info.h"
#include "qev/IInitInfos.h"

using namespace Qev;

namespace {
constexpr const char* kEdges = "matrix_param";
constexpr const char* kInput = "Fft";
constexpr const char* kOutput = "Spectrum";

IMatrix<double>& Cells(IDatatype* matrix)
{
    return *interface_cast<IMatrix<double>>(matrix);
}

// A frequency as a bin index: truncated, within 0 .. h (values from d = h + 1
// on lowered to h).
std::int32_t BinOf(double frequency, double width, std::int32_t half)
{
    const double bin = std::trunc(frequency / width);
    if (!(bin > 0.0))
        return 0;
    return bin >= half + 1 ? half : static_cast<std::int32_t>(bin);
}
}  // namespace

CSpectrumAnalyzer::CSpectrumAnalyzer(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

void CSpectrumAnalyzer::InitSignature()
{
    counted<IMatrixInitInfo> shape = NewInitInfo<IMatrixInitInfo>("kernel", "double-matrix");
    shape->rows = 1;
    shape->columns = static_cast<std::int32_t>(std::size(kDefaultEdges));
    RegisterParameter(pin_info(kEdges)
                          .name("Frequencies")
                          .description("Vector of Frequencies")
                          .double_matrix_type()
                          .init_info(shape.get())
                          .run_time_init_info(true));
    m_edges = GetParameterDatatype<IDoubleMatrix>(kEdges);
    m_edges->Init(shape.get());
    Cells(m_edges).SetData(kDefaultEdges);
    RegisterInput(pin_info(kInput).name("Fft").description("Fft signal").audio_fftbuffer_type());
    RegisterKernelOutput(pin_info(kOutput).name("Spectrum").description("Spectrum"), "double-matrix");
}

void CSpectrumAnalyzer::CheckSignature()
{
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
    m_edges = GetParameterDatatype<IDoubleMatrix>(kEdges);
}

void CSpectrumAnalyzer::DoneSignature()
{
    m_edges = nullptr;
}

bool CSpectrumAnalyzer::OnChangingParameter(const std::string& id, IDatatype* value)
{
    if (id != kEdges)
        return true;
    if (Cells(value).GetRows() != 1) {
        NotifyInfo("You can't change the number of rows of the parameter\n");
        return false;
    }
    return true;
}

bool CSpectrumAnalyzer::OnInit()
{
    OnDone();
    return base_audio::PostingErrors(
        *this,
        [&] {
            m_input = GetInputDatatype<IFftBuffer>(kInput);
            m_channels = m_input->GetNumChannels();
            m_bands = Cells(m_edges).GetCols() + 1;
            counted<IMatrixInitInfo> shape = NewInitInfo<IMatrixInitInfo>("kernel", "double-matrix");
            shape->rows = m_channels;
            shape->columns = m_bands;
            m_output = GetOutputDatatype<IDatatype>(kOutput);
            m_output->Done();
            m_output->Init(shape.get());
            return true;
        },
        false);
}

bool CSpectrumAnalyzer::OnExecute()
{
    const std::int32_t n = m_input->GetFftSize();
    const double rate = m_input->GetSamplingRate();
    const std::int32_t half = n / 2;
    const double width = (rate / 2.0) / (half + 1);
    m_power.assign(static_cast<std::size_t>(half + 1), 0.0);
    // The edges as they are now; bands past a shortened list are empty.
    const IMatrix<double>& edges = Cells(m_edges);
    const std::int32_t count = edges.GetCols();
    const auto edge = [&](std::int32_t m) { return m < count ? edges.GetData()[m] : rate / 2.0; };
    IMatrix<double>& out = Cells(m_output);
    for (std::int32_t c = 0; c < m_channels; ++c) {
        const double* pack = m_input->GetChannelData(c);
        m_power[0] = pack[0] * pack[0];
        for (std::int32_t k = 1; k < half; ++k)
            m_power[static_cast<std::size_t>(k)] = pack[2 * k - 1] * pack[2 * k - 1] + pack[2 * k] * pack[2 * k];
        for (std::int32_t m = 0; m < m_bands; ++m) {
            const double lower = m == 0 ? 0.0 : edge(m - 1);
            const double upper = m == m_bands - 1 ? rate / 2.0 : edge(m);
            const std::int32_t l = BinOf(lower, width, half);
            const std::int32_t o = BinOf(upper, width, half);
            double sum = 0.0;
            for (std::int32_t k = l; k < o; ++k)
                sum += m_power[static_cast<std::size_t>(k)];
            out.SetValue(c, m, l < o && sum > 0.0 ? 10.0 * std::log10(sum) : 0.0);
        }
    }
    m_output->SetCreationTime(Now());
    return true;
}

void CSpectrumAnalyzer::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}
