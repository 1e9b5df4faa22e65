#include "catalogs/system/network/socket_blocks/udp_block.h"

#include "catalogs/system/network/socket_blocks/udp_values.h"

namespace Qev::system {

namespace {

constexpr const char* kType = "Type";

}  // namespace

void CUdpBlock::RegisterType(const char* description)
{
    DeclarePin(udp::kString, false);
    pin_info type(kType);
    type.name("Type").description(description).run_time(false);
    type.combo(udp::kTypeItems, true, true);
    m_type = RegisterIntParameter(type, udp::kString);
    m_code = udp::kString;
}

void CUdpBlock::BindType()
{
    m_type = GetParameterDatatype<IInt>(kType);
    if (m_output)
        GetOutputSignature(m_pin);
    else
        GetInputSignature(m_pin);
    m_code = m_type->GetValue();
}

void CUdpBlock::OnChangedParameter(const std::string& id)
{
    if (id != kType || !m_type || IsRunning())
        return;
    const std::int32_t code = m_type->GetValue();
    if (!udp::PinClassOf(code) || code == m_code)
        return;
    try {
        DeclarePin(code, true);
        m_code = code;
        FireSignatureChanged();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

template <class T>
IDatatype* CUdpBlock::PinDatatype()
{
    if (m_output)
        return GetOutputDatatype<T>(m_pin);
    return GetInputDatatype<T>(m_pin);
}

IDatatype* CUdpBlock::BindPin()
{
    m_code = m_type->GetValue();
    switch (m_code) {
    case udp::kString:
        return PinDatatype<IString>();
    case udp::kInteger:
        return PinDatatype<IInt>();
    case udp::kDouble:
        return PinDatatype<IDouble>();
    case udp::kByte:
        return PinDatatype<IByte>();
    default:
        return nullptr;
    }
}

}  // namespace Qev::system
