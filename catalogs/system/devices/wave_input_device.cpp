#include "catalogs/system/devices/wave_input_device.h"

#include <exception>
#include <stdexcept>

#include "catalogs/system/devices/wave_devices.h"
#include "catalogs/system/system_messages.h"
#include "kernel/objects/exception_impl.h"

namespace Qev::system {

CAudioSoundInDeviceImpl::~CAudioSoundInDeviceImpl()
{
    // Before the members go: the layer's threads call into them.
    m_stream.reset();
}

void CAudioSoundInDeviceImpl::OpenDefault(IWaveInputDeviceCallback* callback)
{
    std::lock_guard guard(m_usersLock);
    if (m_users == 0)
        AddCallback(kDefaultWaveRate, kDefaultWaveFrames, kDefaultWaveChannels, kDefaultWaveFormat,
                    kDefaultWaveBuffers, callback);
}

bool CAudioSoundInDeviceImpl::AddCallback(std::int32_t rate, std::int32_t samples, std::int32_t channels,
                                          std::int32_t format, std::int32_t buffers,
                                          IWaveInputDeviceCallback* callback)
{
    if (!callback)
        return false;
    std::lock_guard guard(m_usersLock);
    if (m_users > 0) {
        if (!callback->IsFormatAccepted(m_format.rate, m_format.frames, m_format.channels, m_format.code,
                                        m_format.buffers))
            return false;
    } else {
        const CaptureFormat requested{rate, samples, channels, CaptureFormatCode(format), buffers < 1 ? 2 : buffers};
        if (!callback->IsFormatAccepted(requested.rate, requested.frames, requested.channels, requested.code,
                                        requested.buffers))
            return false;
        m_format = requested;
        std::string failure;
        try {
            m_stream = CaptureBackend()->Open(WaveDeviceIndex(GetDeviceID()), requested, this);
        } catch (const std::exception& e) {
            failure = *e.what() ? e.what() : "Unexpected error";
        }
        std::lock_guard dispatch(m_dispatchLock);
        m_failure = failure;
    }
    callback->OnFormat(m_format.rate, m_format.frames, m_format.channels, m_format.code, m_format.buffers);
    std::string failure;
    {
        std::lock_guard dispatch(m_dispatchLock);
        m_callbacks.insert(callback);
        failure = m_failure;
    }
    ++m_users;
    if (!failure.empty())
        throw CStdExceptionImpl(std::runtime_error(failure));
    return true;
}

void CAudioSoundInDeviceImpl::RemoveCallback(IWaveInputDeviceCallback* callback)
{
    std::lock_guard guard(m_usersLock);
    {
        std::lock_guard dispatch(m_dispatchLock);
        if (m_callbacks.erase(callback) == 0)
            return;
    }
    if (--m_users == 0)
        Close();
}

void CAudioSoundInDeviceImpl::Close()
{
    // The stream's closing waits for a buffer being dispatched: never under m_dispatchLock.
    m_stream.reset();
    std::lock_guard dispatch(m_dispatchLock);
    m_failure.clear();
}

void CAudioSoundInDeviceImpl::DispatchBuffer(const void* data, std::size_t)
{
    std::lock_guard dispatch(m_dispatchLock);
    if (!m_failure.empty())
        return;
    for (IWaveInputDeviceCallback* callback : m_callbacks)
        callback->OnBuffer(data);
}

void CAudioSoundInDeviceImpl::OnCaptureStopped(const std::string& reason)
{
    const std::string text = StoppedText(IDS_WAVE_INPUT_STOPPED, GetDeviceID(), reason);
    std::lock_guard dispatch(m_dispatchLock);
    if (!m_failure.empty())
        return;
    m_failure = text;
    for (IWaveInputDeviceCallback* callback : m_callbacks)
        callback->OnStopped(text.c_str());
}

}  // namespace Qev::system
