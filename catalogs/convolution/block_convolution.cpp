#include "catalogs/convolution/block_convolution.h"

#include <algorithm>
#include <cstring>

#include "catalogs/convolution/convolution_messages.h"
#include "catalogs/convolution/wave_ir_reader.h"
#include "common/files/files.h"
#include "kernel/objects/pin_info.h"
#include "qev/IAudioBufferInitInfo.h"
#include "qev/IStringDatatypes.h"
#include "sdk/ipp_exception.h"
#include "sdk/block_files.h"

namespace Qev {

namespace {
constexpr const char* kFileName = "IR_filename";
constexpr const char* kInput = "input_buffer";
constexpr const char* kOutput = "output_buffer";
constexpr const char* kOpeningError = "IR file opning error.\n";

using namespace convolution;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
}  // namespace

CBlockConv::CBlockConv(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

void CBlockConv::InitSignature()
{
    pin_info file(kFileName);
    file.name(IDS_FILENAME).description(IDS_FILENAME_DESCRIPTION).design_time(true).run_time(false);
    file.filename(true).filter(IDS_IR_FILTER).save_mode(false);
    m_fileName = RegisterStringParameter(file, "");
    RegisterInput(kInput, IDS_INPUT_BUFFER, IDS_INPUT_BUFFER_DESCRIPTION, "base", "audio_buffer", true, false, 0);
    RegisterOutput(kOutput, IDS_OUTPUT_BUFFER, IDS_OUTPUT_BUFFER_DESCRIPTION, "base", "audio_buffer");
}

void CBlockConv::CheckSignature()
{
    m_fileName = GetParameterDatatype<IString>(kFileName);
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
}

bool CBlockConv::OnInit()
{
    OnDone();
    return PostingAsDebug(*this, [this] { return Prepare(); }, false);
}

bool CBlockConv::Prepare()
{
    GetInputDatatype<IAudioBuffer>(kInput);
    m_input = GetInputDatatype<IStaticTimeSeries>(kInput);
    GetOutputDatatype<IAudioBuffer>(kOutput);
    m_output = GetOutputSignature(kOutput)->GetDatatype();
    m_outputSamples = GetOutputDatatype<IStaticTimeSeries>(kOutput);
    counted<IAudioBufferInitInfo> info = NewInitInfo<IAudioBufferInitInfo>("base", "audio_buffer");
    const std::int32_t rate = TruncatedRate(m_input->GetSamplingRate());
    m_n = m_input->GetNumSamples();
    if (m_input->GetNumChannels() > 1)
        NotifyWarning("Mono audio input required. Channel 0 will be used.\n");

    // A regular file only: a FIFO or a device would hold the engine.
    const std::unique_ptr<std::FILE, FileCloser> file(tqc::OpenRegularFileStream(m_fileName->GetValue()));
    if (!file) {
        NotifyFileFailure(*this, kOpeningError, m_fileName->GetValue(), FileUse::Read, MESSAGE_LEVEL_ERROR,
                          tqc::RegularFileFailureText(m_fileName->GetValue()));
        return false;
    }
    char preamble[12];
    int fileRate = 0, bits = 0;
    std::uint32_t dataSize = 0;
    // A file of no RIFF preamble tells neither its channels nor its samples.
    if (std::fread(preamble, 1, sizeof preamble, file.get()) != sizeof preamble ||
        std::memcmp(preamble, "RIFF", 4) != 0 ||
        ReadWaveHeader(file.get(), &fileRate, &m_channels, &bits, &dataSize) != 1) {
        NotifyFileFailure(*this, kOpeningError, m_fileName->GetValue(), FileUse::Read, MESSAGE_LEVEL_ERROR,
                          "it is no RIFF wave file of a header the block reads");
        return false;
    }
    const std::optional<std::int32_t> order = FftOrderOf(*this, m_n);
    if (!order)
        return false;
    m_m = 2 * m_n;
    CheckIppStatus(prim::RealFft::create(*order, prim::FftNorm::DivInvByN, prim::Hint::None, &m_fft));
    LoadResponse(file.get(), bits, dataSize);
    if (m_partitions == 0)
        ReportReplacedValue(kFileName, block_detail::QuotedValue(m_fileName->GetValue()),
                            "the impulse response file holds no sample",
                            "a response of no sample, which gives silence");
    if (fileRate != rate)
        NotifyWarning("Warning: Audio input and IR sampling frequency don't match.\n");

    const std::size_t m = static_cast<std::size_t>(m_m);
    m_inputs.assign(static_cast<std::size_t>(std::max(m_partitions, 1)) * m, 0.0);
    m_newest = 0;
    m_tails.assign(static_cast<std::size_t>(m_channels) * static_cast<std::size_t>(m_n), 0.0);
    m_block.assign(m, 0.0);
    m_sum.assign(m, 0.0);
    info->SetSamplingRate(rate);
    info->SetSamplesPerChannel(m_n);
    info->SetChannels(m_channels);
    m_output->Done();
    m_output->Init(info.get());
    return true;
}

void CBlockConv::LoadResponse(std::FILE* file, int bits, std::uint32_t dataSize)
{
    const std::size_t n = static_cast<std::size_t>(m_n), m = static_cast<std::size_t>(m_m);
    const std::size_t channels = static_cast<std::size_t>(m_channels);
    std::vector<std::int16_t> samples(n * channels);
    std::vector<double> time(m, 0.0);
    // Each channel's partitions in file order, the channels after one another.
    std::vector<std::vector<double>> partitions(channels);
    std::int64_t remaining = dataSize;
    m_partitions = 0;
    while (ReadSampleBlock(file, m_n, bits, m_channels, true, samples.data(), nullptr, &remaining) > 0) {
        if (m_partitions == kMaxPartitions) {
            NotifyWarning("The impulse response is longer than %d buffers: its first %d buffers (%lld samples) are "
                          "used.\n",
                          kMaxPartitions, kMaxPartitions, static_cast<long long>(kMaxPartitions) * m_n);
            break;
        }
        for (std::size_t c = 0; c < channels; ++c) {
            for (std::size_t k = 0; k < n; ++k)
                time[k] = samples[k * channels + c] / kResponseScale;
            std::vector<double>& spectra = partitions[c];
            spectra.resize(spectra.size() + m, 0.0);
            CheckIppStatus(m_fft->forward(time.data(), spectra.data() + spectra.size() - m));
        }
        ++m_partitions;
    }
    m_responses.clear();
    for (const std::vector<double>& spectra : partitions)
        m_responses.insert(m_responses.end(), spectra.begin(), spectra.end());
}

bool CBlockConv::OnExecute()
{
    return PostingAsDebug(
        *this,
        [this] {
            if (m_input->GetNumSamples() != m_n) {
                NotifyWarning("Input skipped: %d samples, the block was initialized for %d.\n", m_input->GetNumSamples(),
                              m_n);
                return true;
            }
            Convolve();
            Stamp(m_output);
            return true;
        },
        true);
}

void CBlockConv::Convolve()
{
    const std::size_t n = static_cast<std::size_t>(m_n), m = static_cast<std::size_t>(m_m);
    const std::int32_t p = m_partitions;
    if (p > 0) {
        // The newest buffer's spectrum in the ring's next slot.
        m_newest = (m_newest + 1) % p;
        std::copy_n(m_input->GetChannelData(0), n, m_block.data());
        std::fill(m_block.begin() + static_cast<std::ptrdiff_t>(n), m_block.end(), 0.0);
        CheckIppStatus(m_fft->forward(m_block.data(), m_inputs.data() + static_cast<std::size_t>(m_newest) * m));
    }
    for (std::int32_t c = 0; c < m_channels; ++c) {
        std::fill(m_sum.begin(), m_sum.end(), 0.0);
        const double* response = m_responses.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(p) * m;
        for (std::int32_t j = 0; j < p; ++j) {
            const std::int32_t slot = (m_newest - j + p) % p;
            CheckIppStatus(prim::add_mul_pack(m_inputs.data() + static_cast<std::size_t>(slot) * m,
                                              response + static_cast<std::size_t>(j) * m, m_sum.data(), m_m));
        }
        // The newest products' first half completes this buffer with the
        // tail of the ones before; their second half is the next tail.
        CheckIppStatus(m_fft->inverse(m_sum.data(), m_block.data()));
        double* tail = m_tails.data() + static_cast<std::size_t>(c) * n;
        double* out = m_outputSamples->GetChannelData(c);
        for (std::size_t k = 0; k < n; ++k) {
            out[k] = kOutputScale * (m_block[k] + tail[k]);
            tail[k] = m_block[n + k];
        }
    }
}

void CBlockConv::OnDone()
{
    m_fft.reset();
    m_responses = {};
    m_inputs = {};
    m_tails = {};
    m_block = {};
    m_sum = {};
    m_partitions = 0;
    m_channels = 0;
    m_input = nullptr;
    if (m_output)
        m_output->Done();
    m_output = nullptr;
    m_outputSamples = nullptr;
}

}  // namespace Qev
