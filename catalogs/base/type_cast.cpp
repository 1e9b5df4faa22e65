#include "catalogs/base/type_cast.h"

#include <iterator>

#include "catalogs/base/base_messages.h"
#include "kernel/objects/datatype_helpers.h"

namespace Qev {

using namespace base;

namespace {

constexpr CConversionLegacy::Datatype kDatatypes[] = {
    {"kernel", "bool"},       {"kernel", "byte"},          {"kernel", "int"},         {"kernel", "double"},
    {"kernel", "int-matrix"}, {"kernel", "double-matrix"}, {"base", "audio_buffer"},
};
constexpr auto kTypes = static_cast<std::int32_t>(std::size(kDatatypes));

}  // namespace

CConversionLegacy::CConversionLegacy(const OBJECT_CREATIONCTX* context) : CBaseBlock(context)
{
    ActivateOn({"Input"});
}

CConversionLegacy::Datatype CConversionLegacy::DatatypeOf(std::int32_t type)
{
    return type >= 0 && type < kTypes ? kDatatypes[type] : Datatype{"", ""};
}

void CConversionLegacy::DeclarePins(const Datatype& datatype, bool readWrite)
{
    // Declared again, an input keeps its flags but for the one set here.
    IInputPinSignature* input = RegisterInput(pin_info("Input")
                      .name(IDS_TYPECAST_INPUT)
                      .description(IDS_TYPECAST_INPUT_DESCRIPTION)
                      .type_catalog_id(datatype.catalogID)
                      .type_class_id(datatype.classID)
                      .read_write(readWrite));
    input->SetReadWrite(readWrite);
    RegisterOutput(pin_info("Output")
                       .name(IDS_TYPECAST_OUTPUT)
                       .description(IDS_TYPECAST_OUTPUT_DESCRIPTION)
                       .type_catalog_id(datatype.catalogID)
                       .type_class_id(datatype.classID));
}

void CConversionLegacy::InitSignature()
{
    DeclarePins(DatatypeOf(kDefaultType), true);
    pin_info type("Type");
    type.name("Type")
        .description("Type")
        .run_time(false)
        .combo(kTypes, true, true)
        .item(0, IDS_TYPECAST_BOOL)
        .item(1, IDS_TYPECAST_BYTE)
        .item(2, IDS_TYPECAST_INTEGER)
        .item(3, IDS_TYPECAST_DOUBLE)
        .item(4, IDS_TYPECAST_INT_MATRIX)
        .item(5, IDS_TYPECAST_DOUBLE_MATRIX)
        .item(6, "AudioBuffer");
    m_type = RegisterIntParameter(type, kDefaultType);
}

void CConversionLegacy::CheckSignature()
{
    Checked([&] {
        GetInputSignature("Input");
        GetOutputSignature("Output");
        m_type = GetParameterDatatype<IInt>("Type");
    });
}

void CConversionLegacy::OnChangedParameter(const std::string& id)
{
    if (id != "Type")
        return;
    try {
        if (!m_type)
            throw CLogicExceptionImpl();
        DeclarePins(DatatypeOf(m_type->GetValue()), false);
        FireSignatureChanged();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CConversionLegacy::OnInit()
{
    return Guarded(
        [&] {
            m_inputPin = GetInputSignature("Input");
            m_input = m_inputPin->GetDatatype();
            m_output = GetOutputSignature("Output")->GetDatatype();
            if (!m_input || !m_output)
                throw CLogicExceptionImpl();
            m_output->Init(m_input->GetInitInfo());
            return true;
        },
        false);
}

bool CConversionLegacy::OnExecute()
{
    return Guarded(
        [&] {
            if (!m_input || !m_output)
                throw CLogicExceptionImpl();
            // A value that is not the block's to change is copied.
            if (m_inputPin->IsReadWrite())
                m_output->Swap(m_input);
            else
                m_output->CopyFrom(m_input);
            CopyTimeAttributes(m_output, m_input);
            return true;
        },
        true);
}

void CConversionLegacy::OnDone()
{
    m_inputPin = nullptr;
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
