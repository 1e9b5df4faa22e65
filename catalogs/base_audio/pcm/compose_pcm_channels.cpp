#include "catalogs/base_audio/pcm/compose_pcm_channels.h"

#include <cstdio>
#include <cstring>

#include "catalogs/base_audio/processing/audio_block.h"
#include "common/primitives/copy.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {
constexpr const char* kOutput = "output";
constexpr const char* kCount = "num_inputs";

// Output sample (f, i) = input i's sample f, for n mono inputs of `Sample`
// words.
template <class Sample>
void InterleaveWords(const std::vector<const void*>& sources, std::int32_t frames, void* output)
{
    prim::interleave(reinterpret_cast<const Sample* const*>(sources.data()), static_cast<int>(sources.size()),
                     frames, static_cast<Sample*>(output));
}

// The same for samples of `bytes` bytes that no word type holds.
void InterleaveBytes(const std::vector<const void*>& sources, std::int32_t frames, std::int32_t bytes, void* output)
{
    const std::size_t n = sources.size();
    auto* to = static_cast<std::uint8_t*>(output);
    const std::size_t width = static_cast<std::size_t>(bytes);
    for (std::size_t f = 0; f < static_cast<std::size_t>(frames); ++f)
        for (std::size_t i = 0; i < n; ++i, to += width)
            std::memcpy(to, static_cast<const std::uint8_t*>(sources[i]) + f * width, width);
}
}  // namespace

std::string CComposePCMChannels::InputID(std::int32_t index)
{
    return "input_" + std::to_string(index);
}

CComposePCMChannels::CComposePCMChannels(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({});
}

void CComposePCMChannels::DeclareInput(std::int32_t index)
{
    const std::string id = InputID(index);
    if (Signature().GetInputs()->Contains(id.c_str()))
        return;
    const std::string name = "Input " + std::to_string(index);
    RegisterInput(pin_info(id).name(name).description(name).required(true).read_write(true).pcm_audio_buffer_type());
    SetActivatingInput(id.c_str(), true);
}

void CComposePCMChannels::InitSignature()
{
    m_inputs = kDefaultInputs;
    for (std::int32_t i = 0; i < m_inputs; ++i)
        DeclareInput(i);
    RegisterOutput(pin_info(kOutput)
                       .name("Output")
                       .description("Output stream composed by all incoming input pcm buffers")
                       .pcm_audio_buffer_type());
    pin_info count(kCount);
    count.name("Number of inputs")
        .description("Number of input audio streams. Each stream may be composed of many channels")
        .run_time(false);
    count.int_domain(true).lower_bound(2, true).upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    m_count = RegisterIntParameter(count, m_inputs);
}

void CComposePCMChannels::CheckSignature()
{
    m_count = GetParameterDatatype<IInt>(kCount);
    m_inputs = m_count->GetValue();
    for (std::int32_t i = 0; i < m_inputs; ++i) {
        GetInputSignature(InputID(i).c_str());
        SetActivatingInput(InputID(i).c_str(), true);
    }
    GetOutputSignature(kOutput);
}

void CComposePCMChannels::OnChangedParameter(const std::string& id)
{
    if (id != kCount || IsRunning())
        return;
    const std::int32_t count = m_count->GetValue();
    if (count == m_inputs)
        return;
    for (std::int32_t i = m_inputs; i < count; ++i)
        DeclareInput(i);
    for (std::int32_t i = count; i < m_inputs; ++i) {
        const std::string removed = InputID(i);
        SetActivatingInput(removed.c_str(), false);
        RemoveInput(removed.c_str());
    }
    FireSignatureChanged();
    m_inputs = count;
}

bool CComposePCMChannels::OnInit()
{
    return base_audio::PostingErrors(
        *this,
        [this] {
            OnDone();
            m_inputs = m_count->GetValue();
            m_output = GetOutputDatatype<IPCMAudioBuffer>(kOutput);
            base_audio::PCMShape first;
            m_channels = 0;
            m_mono = true;
            for (std::int32_t i = 0; i < m_inputs; ++i) {
                auto* buffer = GetInputDatatype<IPCMAudioBuffer>(InputID(i).c_str());
                const base_audio::PCMShape shape = base_audio::ShapeOf(*buffer);
                if (i == 0) {
                    first = shape;
                } else if (shape.rate != first.rate) {
                    NotifyError("Input channel %d has a wrong sampling rate. %u found, %u expected\n", i,
                                static_cast<unsigned>(shape.rate), static_cast<unsigned>(first.rate));
                    return false;
                } else if (shape.frames != first.frames) {
                    NotifyError("Input channel %d has a wrong number of samples. %u found, %u expected\n", i,
                                static_cast<unsigned>(shape.frames), static_cast<unsigned>(first.frames));
                    return false;
                } else if (shape.format != first.format) {
                    NotifyError("Input channel %d has a wrong format. %d found, %d expected\n", i, shape.format,
                                first.format);
                    return false;
                }
                m_views.push_back({buffer, shape, 0});
                m_channels += shape.channels;
                m_mono = m_mono && shape.channels == 1;
            }
            m_frames = first.frames;
            m_sampleBytes = base_audio::SampleBytes(first.format);
            counted<IPCMAudioBufferInitInfo> info = NewInitInfo<IPCMAudioBufferInitInfo>("base", "pcm_audio_buffer");
            info->SetSampleRate(first.rate);
            info->SetNumberOfSamples(first.frames);
            info->SetChannels(static_cast<std::uint16_t>(m_channels));
            info->SetSampleFormat(first.format);
            IDatatype* output = m_output;
            output->Done();
            output->Init(info.get());
            if (first.format < 0 || first.format > PCM_FORMAT_32F) {
                NotifyError("Unexpected sample format. Cannot handle this case\n");
                return false;
            }
            std::int32_t offset = 0;
            for (Input& input : m_views) {
                input.offset = offset;
                offset += input.shape.channels * m_sampleBytes;
            }
            return true;
        },
        false);
}

void CComposePCMChannels::Compose()
{
    bool whole = true;
    for (const Input& input : m_views)
        whole = base_audio::KeepsShape(*this, base_audio::ShapeOf(*input.buffer), input.shape) && whole;
    void* output = m_output->GetBuffer();
    if (m_mono && whole) {
        m_sources.clear();
        for (const Input& input : m_views)
            m_sources.push_back(input.buffer->GetBuffer());
        switch (m_sampleBytes) {
        case 1: InterleaveWords<std::uint8_t>(m_sources, m_frames, output); break;
        case 2: InterleaveWords<std::int16_t>(m_sources, m_frames, output); break;
        case 4: InterleaveWords<std::int32_t>(m_sources, m_frames, output); break;
        default: InterleaveBytes(m_sources, m_frames, m_sampleBytes, output); break;
        }
        return;
    }
    const std::size_t frameBytes = static_cast<std::size_t>(m_channels) * static_cast<std::size_t>(m_sampleBytes);
    for (const Input& input : m_views) {
        const std::size_t bytes = static_cast<std::size_t>(input.shape.channels) * static_cast<std::size_t>(m_sampleBytes);
        auto* to = static_cast<std::uint8_t*>(output) + input.offset;
        if (input.shape != base_audio::ShapeOf(*input.buffer)) {
            for (std::int32_t f = 0; f < m_frames; ++f, to += frameBytes)
                std::memset(to, 0, bytes);
            continue;
        }
        const auto* from = static_cast<const std::uint8_t*>(input.buffer->GetBuffer());
        for (std::int32_t f = 0; f < m_frames; ++f, to += frameBytes, from += bytes)
            std::memcpy(to, from, bytes);
    }
}

bool CComposePCMChannels::OnExecute()
{
    return base_audio::PostingErrors(
        *this,
        [this] {
            Compose();
            static_cast<IDatatype*>(m_output)->SetCreationTime(Now());
            return true;
        },
        false);
}

void CComposePCMChannels::OnDone()
{
    m_views.clear();
    m_output = nullptr;
    m_sources.clear();
    m_channels = 0;
}

}  // namespace Qev
