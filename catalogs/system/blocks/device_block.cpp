#include "catalogs/system/blocks/device_block.h"

#include "qev/IKernelServices.h"

namespace Qev::system {

namespace {

constexpr const char* kDevice = "device";

}  // namespace

void CDeviceBlockBase::RegisterDeviceParameter()
{
    m_device = RegisterStringParameter(
        pin_info(kDevice).opens(OPENED_DEVICE).name(m_texts.deviceName).description(m_texts.deviceDescription).run_time(false), "");
}

void CDeviceBlockBase::CheckDeviceParameter()
{
    m_device = nullptr;
    m_device = GetParameterDatatype<IString>(kDevice);
}

void CDeviceBlockBase::DoneSignature() { m_device = nullptr; }

IDevice* CDeviceBlockBase::FindDeviceObject(const char* classID)
{
    if (!m_device)
        throw CLogicExceptionImpl();
    return GetKernelServices()->CreateDevice("system", classID, m_device->GetValue());
}

}  // namespace Qev::system
