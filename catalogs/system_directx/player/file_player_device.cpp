#include "catalogs/system_directx/player/file_player_device.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "catalogs/system_directx/sound/render_volume.h"
#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

constexpr const char* kInitFailed = "Error initializing dshow player device";
constexpr const char* kInitTimeout = "Timeout initializing dshow player device";
constexpr const char* kDurationFailed = "Get duration failed\n";
constexpr const char* kPositionFailed = "Set position failed\n";
constexpr double kBalanceScale = 10000.0;

double Clamped(double value, double low, double high)
{
    if (std::isnan(value))
        return low < 0 ? 0.0 : low;
    return std::clamp(value, low, high);
}

}  // namespace

CDShowFilePlayerDeviceImpl::CDShowFilePlayerDeviceImpl(const OBJECT_CREATIONCTX* context)
    : CDShowFilePlayerDeviceImpl(context, directx::OpenEndpointOutputs())
{
}

CDShowFilePlayerDeviceImpl::CDShowFilePlayerDeviceImpl(const OBJECT_CREATIONCTX* context,
                                                       std::shared_ptr<directx::IPlayerOutputs> outputs)
    : CDeviceImpl(context), m_outputs(std::move(outputs))
{
}

CDShowFilePlayerDeviceImpl::~CDShowFilePlayerDeviceImpl() { Close(); }

std::pair<double, double> CDShowFilePlayerDeviceImpl::ChannelGains(double volume, double balance)
{
    const double gain = directx::AttenuationGain(directx::VolumeToAttenuation(Clamped(volume, 0.0, 1.0)));
    const double b = Clamped(balance, -1.0, 1.0);
    const auto attenuation = static_cast<std::int32_t>(std::trunc(std::fabs(b) * kBalanceScale));
    const double other = directx::AttenuationGain(-attenuation);
    return {b > 0 ? gain * other : gain, b < 0 ? gain * other : gain};
}

void CDShowFilePlayerDeviceImpl::ApplyGains()
{
    if (!m_player)
        return;
    const auto [left, right] = ChannelGains(m_volume, m_balance);
    m_player->SetGains(left, right);
}

void CDShowFilePlayerDeviceImpl::EndOfStream()
{
    std::lock_guard lock(m_sinkLock);
    if (m_sink)
        m_sink->OnEndOfStream(this);
}

const char* CDShowFilePlayerDeviceImpl::GetOutputStopped()
{
    std::lock_guard lock(m_playLock);
    m_stopped = m_player ? m_player->Stopped() : std::string();
    return m_stopped.c_str();
}

void CDShowFilePlayerDeviceImpl::CreatePlayer(const std::string& filename, std::int32_t state)
{
    if (filename.empty())
        return;
    auto player = std::make_unique<directx::CPlayerEngine>(m_outputs, GetDeviceID(), filename,
                                                           [this] { EndOfStream(); });
    const auto timeout = std::chrono::milliseconds(std::max<TIME>(GetObjectAbortTimeout() / 10000, 1));
    const directx::CPlayerEngine::Readiness ready = player->WaitReady(timeout);
    if (ready != directx::CPlayerEngine::Readiness::kReady) {
        m_lastFailure = ready == directx::CPlayerEngine::Readiness::kFailed ? player->Failure() : kInitTimeout;
        throw CLogicExceptionImpl("%s", ready == directx::CPlayerEngine::Readiness::kFailed ? kInitFailed
                                                                                               : kInitTimeout);
    }
    m_player.reset();
    m_player = std::move(player);
    // The stored values clamped again for this player.
    ApplyGains();
    if (state == kPlaying)
        m_player->Run();
    else
        m_player->Pause();
}

void CDShowFilePlayerDeviceImpl::Open() { CreatePlayer(m_filename, m_state); }

void CDShowFilePlayerDeviceImpl::Close() { m_player.reset(); }

void CDShowFilePlayerDeviceImpl::SetVolume(double volume)
{
    if (m_player)
        volume = Clamped(volume, 0.0, 1.0);
    m_volume = volume;
    ApplyGains();
}

void CDShowFilePlayerDeviceImpl::SetBalance(double balance)
{
    if (m_player)
        balance = Clamped(balance, -1.0, 1.0);
    m_balance = balance;
    ApplyGains();
}

void CDShowFilePlayerDeviceImpl::SetFilename(const char* filename)
{
    const std::string name = filename ? filename : "";
    CreatePlayer(name, m_state);
    m_filename = name;
}

TIME CDShowFilePlayerDeviceImpl::GetPosition() { return m_player ? m_player->Position() : kUnknownTime; }

TIME CDShowFilePlayerDeviceImpl::GetDuration() { return m_player ? m_player->Duration() : kUnknownTime; }

void CDShowFilePlayerDeviceImpl::SetPosition(TIME position)
{
    if (!m_player || position < 0)
        return;
    const TIME duration = m_player->Duration();
    if (duration <= 0)
        throw CLogicExceptionImpl("%s", kDurationFailed);
    if (position > duration)
        return;
    if (!m_player->Seek(position))
        throw CLogicExceptionImpl("%s", kPositionFailed);
}

void CDShowFilePlayerDeviceImpl::Play(TIME start)
{
    std::lock_guard lock(m_playLock);
    if (!m_player)
        CreatePlayer(m_filename, kPaused);
    if (!m_player) {
        m_state = kPlaying;
        return;
    }
    if (start > 0)
        SetPosition(start);
    m_player->Run();
    m_state = kPlaying;
}

void CDShowFilePlayerDeviceImpl::Pause()
{
    std::lock_guard lock(m_playLock);
    if (m_player)
        m_player->Pause();
    m_state = kPaused;
}

void CDShowFilePlayerDeviceImpl::Stop()
{
    std::lock_guard lock(m_playLock);
    if (m_player) {
        m_player->Pause();
        m_player.reset();
    }
    m_state = kStopped;
}

void CDShowFilePlayerDeviceImpl::SetEventsSink(IDShowFilePlayerDeviceEvents* sink)
{
    std::lock_guard lock(m_sinkLock);
    m_sink = sink;
}

// ---- Enumerator ------------------------------------------------------------------------

CDShowFilePlayerDeviceEnumeratorImpl::CDShowFilePlayerDeviceEnumeratorImpl(const OBJECT_CREATIONCTX* context)
    : CDShowFilePlayerDeviceEnumeratorImpl(context, directx::OpenEndpointOutputs())
{
}

CDShowFilePlayerDeviceEnumeratorImpl::CDShowFilePlayerDeviceEnumeratorImpl(
    const OBJECT_CREATIONCTX* context, const std::shared_ptr<directx::IPlayerOutputs>& outputs)
    : CObjectImpl(context)
{
    if (outputs)
        m_names = outputs->List();
}

std::int32_t CDShowFilePlayerDeviceEnumeratorImpl::GetDeviceCount() { return static_cast<std::int32_t>(m_names.size()); }

const std::string& CDShowFilePlayerDeviceEnumeratorImpl::At(std::int32_t index) const
{
    const auto count = static_cast<std::int32_t>(m_names.size());
    if (index < 0 || index >= count)
        throw CCollectionExceptionImpl(index, 0, count - 1);
    return m_names[static_cast<std::size_t>(index)];
}

const char* CDShowFilePlayerDeviceEnumeratorImpl::GetDeviceID(std::int32_t index) { return At(index).c_str(); }

const char* CDShowFilePlayerDeviceEnumeratorImpl::GetDeviceName(std::int32_t index) { return At(index).c_str(); }

}  // namespace Qev
