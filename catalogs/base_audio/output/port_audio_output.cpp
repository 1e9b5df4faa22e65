#include "catalogs/base_audio/output/port_audio_output.h"

#include <portaudio.h>

#include <algorithm>
#include <exception>

#include "common/media/sound_libraries.h"
#include "qev/IAudioBuffer.h"
#include "qev/IPCMAudioBuffer.h"
#include "qev/ITimeSeries.h"

namespace Qev {

namespace {

constexpr const char* kInputType = "input_type";
constexpr const char* kInput = "input_audio";

int StreamCallback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                   PaStreamCallbackFlags, void* block)
{
    static_cast<CPortAudioOutput*>(block)->Play(static_cast<float*>(output), frames);
    return paContinue;
}

void StreamFinished(void*) {}

}  // namespace

CPortAudioOutput::CPortAudioOutput(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

CPortAudioOutput::~CPortAudioOutput()
{
    CloseStream();
    if (m_initialized)
        media::StopPortAudio();
}

void CPortAudioOutput::InitSignature()
{
    pin_info type(kInputType);
    type.name("Audio buffer type")
        .description("Specifies whether to use PCM or native audio buffers as input.")
        .design_time(true)
        .run_time(false);
    type.combo({"Native", "PCM"}, true, true);
    m_inputType = RegisterIntParameter(type, kDefaultInputType);
    DeclareInput();
}

void CPortAudioOutput::CheckSignature()
{
    m_inputType = GetParameterDatatype<IInt>(kInputType);
    GetInputSignature(kInput);
}

void CPortAudioOutput::DeclareInput()
{
    pin_info input(kInput);
    input.name(kInput).description("Audio input");
    if (m_inputType->GetValue() == kNative)
        input.audio_buffer_type();
    else
        input.pcm_audio_buffer_type();
    RemoveInput(kInput);
    RegisterInput(input);
    SetActivatingInput(kInput, true);
}

void CPortAudioOutput::OnChangedParameter(const std::string& id)
{
    if (GetSchedulingInfo()->GetRunState() != 0 || id != kInputType)
        return;
    DeclareInput();
    FireSignatureChanged();
}

bool CPortAudioOutput::OnInit()
{
    // What an Init before left without its Done.
    OnDone();
    IDatatype* input = GetInputDatatype<IDatatype>(kInput);
    if (m_inputType->GetValue() == kNative) {
        const auto& series = *interface_cast<ITimeSeries>(GetInputDatatype<IAudioBuffer>(kInput));
        m_rate = series.GetSamplingRate();
        m_channels = series.GetNumChannels();
        m_frames = series.GetNumSamples();
    } else {
        const auto& info =
            *interface_cast<IPCMAudioBufferInitInfo>(GetInputDatatype<IPCMAudioBuffer>(kInput)->GetInitInfo());
        m_rate = static_cast<double>(info.GetSampleRate());
        m_channels = info.GetChannels();
        m_frames = info.GetNumberOfSamples();
    }
    m_input = input;

    if (const PaError error = media::StartPortAudio(); error != paNoError) {
        NotifyError("Error initializing PortAudio:\n\tError number: %d\n\tError message: %s\n", error, Pa_GetErrorText(error));
        return false;
    }
    m_initialized = true;
    const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    if (device == paNoDevice) {
        NotifyError("Error initializing PortAudio: no device available\n");
        return false;
    }
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    if (const PaHostApiInfo* host = info ? Pa_GetHostApiInfo(info->hostApi) : nullptr; host && host->type == paJACK) {
        // PortAudio is done with once the device is known: its own JACK
        // client would wait on a server that went away as it ends.
        m_jackDevice = info->name ? info->name : "";
        m_initialized = false;
        media::StopPortAudio();
        return OpenJackStream("Error opening PortAudio stream");
    }
    PaStreamParameters output{};
    output.device = device;
    output.channelCount = m_channels;
    output.sampleFormat = paFloat32;
    output.suggestedLatency = Pa_GetDeviceInfo(device)->defaultLowOutputLatency;
    output.hostApiSpecificStreamInfo = nullptr;
    PaStream* stream = nullptr;
    if (const PaError error = Pa_OpenStream(&stream, nullptr, &output, m_rate, static_cast<unsigned long>(m_frames),
                                            paClipOff, &StreamCallback, this);
        error != paNoError) {
        NotifyError("Error opening PortAudio stream:\n\tError number: %d\n\tError message: %s\n", error, Pa_GetErrorText(error));
        return false;
    }
    m_stream = stream;
    if (const PaError error = Pa_SetStreamFinishedCallback(stream, &StreamFinished); error != paNoError) {
        CloseStream();
        NotifyError("Error setting callback on PortAudio stream:\n\tError number: %d\n\tError message: %s\n", error, Pa_GetErrorText(error));
        return false;
    }
    return true;
}

bool CPortAudioOutput::OpenJackStream(const char* failing)
{
    try {
        m_jack = std::make_unique<media::JackDeviceStream>(false, m_jackDevice, m_channels,
                                                           static_cast<std::int32_t>(m_rate), *this);
    } catch (const media::JackStreamRefused& refused) {
        NotifyError("%s:\n\tError number: %d\n\tError message: %s\n", failing, refused.Code(),
                    Pa_GetErrorText(refused.Code()));
        return false;
    }
    return true;
}

void CPortAudioOutput::Cycle(float* const* channels, std::size_t count, std::uint32_t frames, std::optional<double>)
{
    const std::size_t samples = static_cast<std::size_t>(frames) * count;
    if (m_interleaved.size() < samples)
        m_interleaved.resize(samples);
    if (m_playing.load(std::memory_order_acquire))
        Play(m_interleaved.data(), frames);
    else
        std::fill_n(m_interleaved.begin(), samples, 0.0f);
    for (std::uint32_t f = 0; f < frames; ++f)
        for (std::size_t c = 0; c < count; ++c)
            channels[c][f] = m_interleaved[f * count + c];
}

void CPortAudioOutput::TellServerGone()
{
    if (m_toldGone || !m_jack || !m_jack->Gone())
        return;
    m_toldGone = true;
    NotifyError("Stopped playing on \"%s\": %s\n", m_jackDevice.c_str(), media::kJackServerGone);
}

bool CPortAudioOutput::OnStart()
{
    // The buffers exist before the stream runs: the callback never meets them
    // half made.
    m_buffers.Allocate(m_frames, m_channels);
    if (!m_jackDevice.empty()) {
        if (!m_jack && !OpenJackStream("Error starting PortAudio stream")) {
            m_buffers.Release();
            return false;
        }
        m_toldGone = false;
        m_playing.store(true, std::memory_order_release);
        return true;
    }
    if (const PaError error = Pa_StartStream(m_stream); error != paNoError) {
        m_buffers.Release();
        NotifyError("Error starting PortAudio stream:\n\tError number: %d\n\tError message: %s\n", error, Pa_GetErrorText(error));
        return false;
    }
    return true;
}

bool CPortAudioOutput::OnExecute()
{
    try {
        std::int32_t channels = 0;
        std::int32_t frames = 0;
        auto* native = m_inputType->GetValue() == kNative ? dynamic_cast<IAudioBuffer*>(m_input) : nullptr;
        auto* pcm = native ? nullptr : dynamic_cast<IPCMAudioBuffer*>(m_input);
        if (native) {
            const auto& series = *interface_cast<ITimeSeries>(native);
            channels = series.GetNumChannels();
            frames = series.GetNumSamples();
        } else if (pcm) {
            const auto& info = *interface_cast<IPCMAudioBufferInitInfo>(pcm->GetInitInfo());
            channels = info.GetChannels();
            frames = info.GetNumberOfSamples();
        } else {
            return true;
        }
        TellServerGone();
        if (channels != m_channels || frames != m_frames) {
            NotifyWarning("Input buffer skipped: %d channels of %d samples, the stream plays %d channels of %d "
                          "samples\n",
                          channels, frames, m_channels, m_frames);
            return true;
        }
        base_audio::PlaybackBuffers::Buffer* buffer = m_buffers.TakeFree();
        if (!buffer) {
            NotifyWarning("Lost buffer\n");
            return true;
        }
        if (native)
            native->GetInterleavedFloat(buffer->samples);
        else
            pcm->ConvertTo32f(buffer->samples, m_channels);
        m_buffers.PushReady(buffer);
    } catch (const IException&) {
    } catch (const std::exception&) {
    }
    return true;
}

void CPortAudioOutput::OnStop()
{
    if (m_jack) {
        TellServerGone();
        // Off the process thread before the buffers go; a server that went
        // away is asked nothing.
        m_playing.store(false, std::memory_order_release);
        m_jack.reset();
    }
    if (m_stream) {
        if (const PaError error = Pa_StopStream(m_stream); error != paNoError)
            NotifyError("Error stopping PortAudio stream:\n\tError number: %d\n\tError message: %s\n", error, Pa_GetErrorText(error));
    }
    m_buffers.Release();
}

void CPortAudioOutput::OnDone()
{
    m_input = nullptr;
    m_jackDevice.clear();
    m_toldGone = false;
    m_buffers.Release();
    CloseStream();
    if (m_initialized) {
        m_initialized = false;
        media::StopPortAudio();
    }
}

void CPortAudioOutput::CloseStream()
{
    m_playing.store(false, std::memory_order_release);
    m_jack.reset();
    if (m_stream)
        Pa_CloseStream(m_stream);
    m_stream = nullptr;
}

}  // namespace Qev
