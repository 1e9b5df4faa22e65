#include "catalogs/system/devices/pcm_capture.h"

#include <mutex>

#include "catalogs/system/devices/pcm_playback.h"

namespace Qev::system {

namespace {

// An installed layer: PortAudio's, made when first asked for, unless another
// was set.
template <class Backend, std::shared_ptr<Backend> (*MakePortAudio)()>
class Layer {
public:
    static std::shared_ptr<Backend> Get()
    {
        Layer& layer = The();
        std::lock_guard guard(layer.m_lock);
        if (!layer.m_backend)
            layer.m_backend = MakePortAudio();
        return layer.m_backend;
    }
    static void Set(std::shared_ptr<Backend> backend)
    {
        Layer& layer = The();
        std::lock_guard guard(layer.m_lock);
        layer.m_backend = std::move(backend);
    }

private:
    static Layer& The()
    {
        static Layer layer;
        return layer;
    }

    std::mutex m_lock;
    std::shared_ptr<Backend> m_backend;
};

using CaptureLayer = Layer<ICaptureBackend, &MakePortAudioCapture>;
using PlaybackLayer = Layer<IPlaybackBackend, &MakePortAudioPlayback>;

}  // namespace

std::shared_ptr<ICaptureBackend> CaptureBackend() { return CaptureLayer::Get(); }
void SetCaptureBackend(std::shared_ptr<ICaptureBackend> backend) { CaptureLayer::Set(std::move(backend)); }
std::shared_ptr<IPlaybackBackend> PlaybackBackend() { return PlaybackLayer::Get(); }
void SetPlaybackBackend(std::shared_ptr<IPlaybackBackend> backend) { PlaybackLayer::Set(std::move(backend)); }

std::shared_ptr<IIndexedDeviceBackend> WaveInputList()
{
    if (std::shared_ptr<IIndexedDeviceBackend> scripted = IndexedBackend(device_classes::kWaveInput))
        return scripted;
    return MakePortAudioInputList();
}

std::shared_ptr<IIndexedDeviceBackend> WaveOutputList()
{
    if (std::shared_ptr<IIndexedDeviceBackend> scripted = IndexedBackend(device_classes::kWaveOutput))
        return scripted;
    return MakePortAudioOutputList();
}

}  // namespace Qev::system
