#include "catalogs/system/devices/pcm_capture.h"

#include <mutex>

namespace Qev::system {

namespace {

struct CaptureLayer {
    std::mutex lock;
    std::shared_ptr<ICaptureBackend> backend;
};

CaptureLayer& TheLayer()
{
    static CaptureLayer layer;
    return layer;
}

}  // namespace

std::shared_ptr<ICaptureBackend> CaptureBackend()
{
    CaptureLayer& layer = TheLayer();
    std::lock_guard guard(layer.lock);
    if (!layer.backend)
        layer.backend = MakePortAudioCapture();
    return layer.backend;
}

void SetCaptureBackend(std::shared_ptr<ICaptureBackend> backend)
{
    CaptureLayer& layer = TheLayer();
    std::lock_guard guard(layer.lock);
    layer.backend = std::move(backend);
}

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
