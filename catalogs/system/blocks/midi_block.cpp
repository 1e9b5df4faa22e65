#include "catalogs/system/blocks/midi_block.h"

namespace Qev::system {

namespace {

constexpr const char* kMode = "device_mode";

}  // namespace

void CMidiBlockBase::RegisterMidiParameters()
{
    RegisterDeviceParameter();
    m_mode = RegisterBoolParameter(
        pin_info(kMode).name(Texts().modeName).description(Texts().modeDescription).run_time(false), m_bufferMode);
}

void CMidiBlockBase::CheckMidiParameters()
{
    m_mode = nullptr;
    CheckDeviceParameter();
    m_mode = GetParameterDatatype<IBool>(kMode);
}

void CMidiBlockBase::DoneSignature()
{
    CDeviceBlockBase::DoneSignature();
    m_mode = nullptr;
}

bool CMidiBlockBase::ReadMode()
{
    if (!m_mode)
        throw CLogicExceptionImpl();
    m_bufferMode = m_mode->GetValue();
    return m_bufferMode;
}

}  // namespace Qev::system
