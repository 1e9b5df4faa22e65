#include "catalogs/base/midi/message_field.h"

#include <string>

namespace Qev {

using namespace base;

namespace {

constexpr const char* kInput = "Input";
constexpr const char* kOutput = "Output";
constexpr const char* kChoice = "Choice Field";
constexpr const char* kField = "Message Field";
constexpr std::int32_t kAllFields = 1;
// The outputs of "All Field", in the order of the fields.
struct FieldOutput {
    const char* id;
    const char* name;
};
constexpr FieldOutput kFieldOutputs[] = {
    {"Status Byte", "Status Byte Output Message Field"},
    {"Bite1", "Bite1 Output Message Field"},
    {"Bite2", "Bite2 Output Message Field"},
    {"Channel", "Channel Output Message Field"},
    {"Message Field", "Mesage Field Output Message Field"},
};

}  // namespace

CMessageField::CMessageField(const OBJECT_CREATIONCTX* context) : CBaseBlock(context) { ActivateOn({kInput}); }

std::int32_t CMessageField::FieldOf(const std::uint8_t* bytes, std::int32_t field)
{
    switch (field) {
    case kStatus: return bytes[0];
    case kData1: return bytes[1];
    case kData2: return bytes[2];
    case kChannel: return (bytes[0] & 0x0F) + 1;
    case kType: return (bytes[0] >> 4) & 7;
    default: return 0;
    }
}

void CMessageField::RegisterSingleOutput()
{
    RegisterKernelOutput(pin_info(kOutput)
                             .name("Message Field Output Name")
                             .description("Message Field Output Name Description"),
                         "int");
}

void CMessageField::RegisterAllFieldOutputs()
{
    for (const FieldOutput& output : kFieldOutputs)
        RegisterKernelOutput(
            pin_info(output.id).name(output.name).description(std::string(output.name) + " Description"), "int");
}

void CMessageField::InitSignature()
{
    RegisterInput(pin_info(kInput)
                      .name("Message Field Input Name")
                      .description("Message Field Input Name Description")
                      .required(true)
                      .midi_type());
    RegisterSingleOutput();
    pin_info choice(kChoice);
    choice.name("Choice").description("Choice Description").design_time(true).run_time(false);
    choice.combo({"Single Field", "All Field"}, true, true);
    m_choice = RegisterIntParameter(choice, 0);
    pin_info field(kField);
    field.name("Message Field for Midi").description("Message Field for Midi Description").design_time(true).run_time(true);
    field.combo({"Status byte", "Bite1", "Bite2", "Channel", "Message Type"}, true, true);
    m_field = RegisterIntParameter(field, 0);
    m_mode = 0;
}

void CMessageField::CheckSignature()
{
    Checked([&] {
        m_field = GetParameterDatatype<IInt>(kField);
        m_choice = GetParameterDatatype<IInt>(kChoice);
        m_mode = m_choice->GetValue();
        GetInputSignature(kInput);
        if (m_mode == kAllFields)
            for (const FieldOutput& output : kFieldOutputs)
                GetOutputSignature(output.id);
        else
            GetOutputSignature(kOutput);
    });
}

bool CMessageField::OnInit()
{
    return Guarded(
        [&] {
            m_input = GetInputDatatype<IMIDI>(kInput);
            if (m_mode == kAllFields)
                for (int i = 0; i < 5; ++i)
                    m_all[i] = GetOutputDatatype<IInt>(kFieldOutputs[i].id);
            else
                m_single = GetOutputDatatype<IInt>(kOutput);
            return true;
        },
        false);
}

bool CMessageField::OnExecute()
{
    return Guarded(
        [&] {
            if (!m_input)
                throw CLogicExceptionImpl();
            const std::uint8_t* bytes = m_input->GetMessageBytes();
            if (m_mode == kAllFields) {
                for (int i = 0; i < 5; ++i) {
                    if (!m_all[i])
                        throw CLogicExceptionImpl();
                    m_all[i]->SetValue(FieldOf(bytes, i));
                    Stamp(m_all[i]);
                }
            } else {
                if (!m_single || !m_field)
                    throw CLogicExceptionImpl();
                m_single->SetValue(FieldOf(bytes, m_field->GetValue()));
                Stamp(m_single);
            }
            return true;
        },
        true);
}

void CMessageField::OnChangedParameter(const std::string& id)
{
    if (id != kChoice)
        return;
    try {
        m_mode = GetParameterDatatype<IInt>(kChoice)->GetValue();
        if (m_mode == kAllFields) {
            RegisterAllFieldOutputs();
            Signature().RemoveOutput(kOutput);
        } else {
            RegisterSingleOutput();
            for (const FieldOutput& output : kFieldOutputs)
                Signature().RemoveOutput(output.id);
        }
        FireSignatureChanged();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

void CMessageField::OnDone()
{
    m_input = nullptr;
    m_single = nullptr;
    for (IInt*& output : m_all)
        output = nullptr;
}

}  // namespace Qev
