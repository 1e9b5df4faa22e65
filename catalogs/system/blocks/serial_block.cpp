#include "catalogs/system/blocks/serial_block.h"

#include "catalogs/system/devices/device_backends.h"

namespace Qev::system {

namespace {

constexpr const char* kMode = "device_mode";

}  // namespace

void CSerialBlockBase::RegisterSerialParameters()
{
    RegisterDeviceParameter();
    m_mode = RegisterStringParameter(
        pin_info(kMode).name(Texts().modeName).description(Texts().modeDescription).run_time(false),
        kSerialDefaultMode);
}

void CSerialBlockBase::CheckSerialParameters()
{
    m_mode = nullptr;
    CheckDeviceParameter();
    m_mode = GetParameterDatatype<IString>(kMode);
}

void CSerialBlockBase::DoneSignature()
{
    CDeviceBlockBase::DoneSignature();
    m_mode = nullptr;
}

ISerialDevice* CSerialBlockBase::FindDevice() { return CDeviceBlockBase::FindDevice<ISerialDevice>(device_classes::kSerial); }

std::string CSerialBlockBase::Mode() const
{
    if (!m_mode)
        throw CLogicExceptionImpl();
    return m_mode->GetValue();
}

}  // namespace Qev::system
