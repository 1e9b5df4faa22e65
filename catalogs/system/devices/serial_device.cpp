#include "catalogs/system/devices/serial_device.h"

#include <cstring>

#include "catalogs/system/system_messages.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/sdk_utilities.h"
#include "kernel/patch/patch_model_support.h"

namespace Qev::system {

CSerialDeviceImpl::~CSerialDeviceImpl()
{
    // Before the members go: the port's threads call into them.
    CSerialComm::Close();
}

void CSerialDeviceImpl::Open(const char* mode) { Open(mode, nullptr); }

void CSerialDeviceImpl::CloseDevice() { Close(nullptr); }

void CSerialDeviceImpl::Open(const char* mode, ISerialDeviceCallback* callback)
{
    std::lock_guard guard(m_portLock);
    if (callback) {
        std::lock_guard callbacks(m_callbacksLock);
        m_callbacks.insert(callback);
    }
    if (m_users++ == 0) {
        m_mode = mode ? mode : "";
        m_openFailed = !CSerialComm::Open(GetDeviceID().c_str(), m_mode.c_str(), 0, 0);
    }
    if (m_openFailed)
        throw CLogicExceptionImpl(LoadResourceString(IDS_SERIAL_OPEN_FAILED).c_str(), GetDeviceID().c_str(),
                                  m_mode.c_str());
}

void CSerialDeviceImpl::Close(ISerialDeviceCallback* callback)
{
    std::lock_guard guard(m_portLock);
    if (callback) {
        // Once this returns the callback hears nothing more.
        std::lock_guard callbacks(m_callbacksLock);
        m_callbacks.erase(callback);
    }
    if (m_users == 0 || --m_users > 0)
        return;
    // The read thread never waits for m_portLock: it ends while this waits.
    CSerialComm::Close();
    m_openFailed = false;
}

bool CSerialDeviceImpl::WriteByte(char byte) { return CSerialComm::Write(&byte, 1); }

void CSerialDeviceImpl::OnByteReceived(char byte)
{
    std::lock_guard guard(m_callbacksLock);
    for (ISerialDeviceCallback* callback : m_callbacks)
        callback->OnByteReceived(byte);
}

void CSerialDeviceImpl::OnReadFailed(int error)
{
    try {
        char reason[256];
        const char* text = ::strerror_r(error, reason, sizeof reason);
        const CLogicExceptionImpl message(LoadResourceString(IDS_SERIAL_READ_FAILED).c_str(), GetDeviceID().c_str(),
                                          text);
        if (IEventDispatcher* dispatcher = PatchModelServices(GetKernelServices()).GetEventDispatcher())
            dispatcher->FireMessage(this, MESSAGE_LEVEL_ERROR, message.GetDescription());
        // The blocks on the port tell it as an error of their run.
        std::lock_guard guard(m_callbacksLock);
        for (ISerialDeviceCallback* callback : m_callbacks)
            callback->OnLineFailed(message.GetDescription());
    } catch (...) {
        // A message that cannot be posted is dropped; the port goes on closing as before.
    }
}

}  // namespace Qev::system
