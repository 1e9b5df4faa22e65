#include "catalogs/system/blocks/serial_block.h"

#include "catalogs/system/devices/device_backends.h"
#include "qev/IKernelServices.h"

namespace Qev::system {

namespace {

constexpr const char* kDevice = "device";
constexpr const char* kMode = "device_mode";

}  // namespace

void CSerialBlockBase::RegisterSerialParameters()
{
    m_device = RegisterStringParameter(
        pin_info(kDevice).name(m_texts.deviceName).description(m_texts.deviceDescription).run_time(false), "");
    m_mode = RegisterStringParameter(
        pin_info(kMode).name(m_texts.modeName).description(m_texts.modeDescription).run_time(false),
        kSerialDefaultMode);
}

void CSerialBlockBase::CheckSerialParameters()
{
    m_device = nullptr;
    m_mode = nullptr;
    m_device = GetParameterDatatype<IString>(kDevice);
    m_mode = GetParameterDatatype<IString>(kMode);
}

void CSerialBlockBase::DoneSignature()
{
    m_device = nullptr;
    m_mode = nullptr;
}

ISerialDevice* CSerialBlockBase::FindDevice()
{
    if (!m_device)
        throw CLogicExceptionImpl();
    IDevice* device =
        GetKernelServices()->CreateDevice("system", device_classes::kSerial, m_device->GetValue());
    auto* serial = dynamic_cast<ISerialDevice*>(device);
    if (!serial)
        throw CCastExceptionImpl();
    return serial;
}

std::string CSerialBlockBase::Mode() const
{
    if (!m_mode)
        throw CLogicExceptionImpl();
    return m_mode->GetValue();
}

}  // namespace Qev::system
