#include "catalogs/system/devices/mixer_device.h"

#include <algorithm>
#include <cmath>

#include "catalogs/system/devices/device_backends.h"
#include "catalogs/system/system_messages.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/sdk_utilities.h"

namespace Qev::system {

std::uint32_t FaderValue(double x)
{
    // Not a number counts as 0.
    const double clamped = x > 0.0 ? std::min(x, 1.0) : 0.0;
    return static_cast<std::uint32_t>(clamped * kMixerFullScale);
}

void CMixerDeviceControlImpl::SetValue(double value) { m_device.Send(m_record, FaderValue(value)); }

void CMixerDeviceControlImpl::SetSwitch(bool on) { m_device.Send(m_record, on); }

CMixerDeviceImpl::~CMixerDeviceImpl() { Close(); }

void CMixerDeviceImpl::OpenDevice()
{
    std::lock_guard guard(m_lock);
    if (m_openCount == 0) {
        try {
            Open();
        } catch (...) {
            Close();
            throw;
        }
    }
    ++m_openCount;
}

void CMixerDeviceImpl::CloseDevice()
{
    std::lock_guard guard(m_lock);
    if (m_openCount == 0)
        return;
    if (--m_openCount == 0)
        Close();
}

void CMixerDeviceImpl::Open()
{
    m_backend = MixerBackend();
    const std::string& id = GetDeviceID();
    bool found = false;
    VisitMixers(m_backend.get(), [&](std::int32_t index, const std::string& candidate,
                                     const MixerCapabilities& capabilities) {
        if (candidate != id)
            return true;
        found = true;
        Build(index, capabilities);
        return false;
    });
    if (!found)
        throw CLogicExceptionImpl(LoadResourceString(IDS_MIXER_NOT_FOUND).c_str(), id.c_str());
}

void CMixerDeviceImpl::Build(std::int32_t index, const MixerCapabilities& capabilities)
{
    std::uint32_t error = 0;
    m_connection = m_backend->Open(index, error);
    if (!m_connection)
        throw CLogicExceptionImpl(LoadResourceString(IDS_MIXER_OPEN_FAILED).c_str(), static_cast<unsigned>(index),
                                  GetDeviceID().c_str(), static_cast<unsigned>(error));
    ++m_opening;
    m_capabilities = capabilities;
    for (std::uint32_t destination = 0; destination < capabilities.destinations; ++destination) {
        auto line = std::make_unique<CMixerDeviceLineImpl>(m_connection->Destination(destination));
        for (std::uint32_t source = 0; source < line->Record().sources; ++source) {
            MixerLineRecord record;
            if (!m_connection->Source(destination, source, record, error))
                throw CLogicExceptionImpl(LoadResourceString(IDS_MIXER_SOURCE_FAILED).c_str(),
                                          static_cast<unsigned>(source), line->GetName(),
                                          static_cast<unsigned>(error));
            auto built = std::make_unique<CMixerDeviceSourceImpl>(record);
            BuildControls(*m_connection, built->Record(), built->Controls());
            line->Sources().push_back(std::move(built));
        }
        BuildControls(*m_connection, line->Record(), line->Controls());
        m_lines.push_back(std::move(line));
    }
}

void CMixerDeviceImpl::BuildControls(IMixerConnection& connection, const MixerLineRecord& record,
                                     std::vector<std::unique_ptr<CMixerDeviceControlImpl>>& controls)
{
    if (record.controls == 0)
        return;
    std::vector<MixerControlRecord> read;
    if (!connection.Controls(record, read))
        throw CLogicExceptionImpl("%s", LoadResourceString(IDS_MIXER_CONTROLS_FAILED).c_str());
    for (MixerControlRecord& control : read)
        controls.push_back(std::make_unique<CMixerDeviceControlImpl>(*this, std::move(control)));
}

void CMixerDeviceImpl::Close()
{
    m_lines.clear();
    m_connection.reset();
    m_backend.reset();
}

void CMixerDeviceImpl::Send(const MixerControlRecord& control, std::uint32_t value)
{
    std::uint32_t error = 0;
    if (!m_connection || !m_connection->SetValue(control, value, error))
        throw CLogicExceptionImpl(LoadResourceString(IDS_MIXER_SET_FAILED).c_str(), control.name.c_str());
}

void CMixerDeviceImpl::Send(const MixerControlRecord& control, bool on)
{
    std::uint32_t error = 0;
    if (!m_connection || !m_connection->SetSwitch(control, on, error))
        throw CLogicExceptionImpl(LoadResourceString(IDS_MIXER_SET_FAILED).c_str(), control.name.c_str());
}

}  // namespace Qev::system
