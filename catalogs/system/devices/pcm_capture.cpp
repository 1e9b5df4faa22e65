#include "catalogs/system/devices/pcm_capture.h"

#include "catalogs/system/devices/installed_layer.h"
#include "catalogs/system/devices/pcm_playback.h"

namespace Qev::system {

namespace {

using CaptureLayer = CInstalledLayer<ICaptureBackend, &MakePortAudioCapture>;
using PlaybackLayer = CInstalledLayer<IPlaybackBackend, &MakePortAudioPlayback>;

}  // namespace

std::shared_ptr<ICaptureBackend> CaptureBackend() { return CaptureLayer::Get(); }
void SetCaptureBackend(std::shared_ptr<ICaptureBackend> backend) { CaptureLayer::Set(std::move(backend)); }
std::shared_ptr<IPlaybackBackend> PlaybackBackend() { return PlaybackLayer::Get(); }
void SetPlaybackBackend(std::shared_ptr<IPlaybackBackend> backend) { PlaybackLayer::Set(std::move(backend)); }

std::shared_ptr<IIndexedDeviceBackend> WaveInputList()
{
    return ScriptedOr(device_classes::kWaveInput, &MakePortAudioInputList);
}

std::shared_ptr<IIndexedDeviceBackend> WaveOutputList()
{
    return ScriptedOr(device_classes::kWaveOutput, &MakePortAudioOutputList);
}

}  // namespace Qev::system
