#include "catalogs/base_math/matrix/matrix_get_description.h"

namespace Qev {

using namespace math;

namespace {

constexpr const char* kInputID = "input_matrix";
constexpr const char* kSingleOutputID = "output_single_information";

struct Characteristic {
    const char* item;  // in the single mode's combo
    const char* switchID;
    const char* switchName;
    const char* switchDescription;
    bool switchDefault;
    const char* outputID;
    const char* outputName;
    const char* outputDescription;
};
constexpr Characteristic kCharacteristicsTable[] = {
    {"Number of rows    (sing.)", "rows_number", "rows_number_output", "Enables the number of rows output.", true,
     "output_num_rows", "Rows Number", "This is the number of rows in the Matrix"},
    {"Number of columns (sing.)", "cols_number", "cols_number_output", "Enables the number of cols output.", true,
     "output_num_cols", "Cols Number", "This is the number of cols in the Matrix"},
    {"Type   of entry   (sing.)", "type_number", "type_number_output", "Enables the type of entry output.", false,
     "output_matrix_type", "Matrix Type", "This is the type of the Matrix"},
};

}  // namespace

CMatrixGetDescription::CMatrixGetDescription(const OBJECT_CREATIONCTX* context) : CMatrixBlock(context)
{
    ActivateOn({kInputID}, true);
}

void CMatrixGetDescription::SetInput(const char* classID)
{
    RemoveInput(kInputID);
    RegisterKernelInput(pin_info(kInputID)
                            .name("Input Matrix")
                            .description("This is the input Matrix from which to get the descriptions"),
                        classID);
    SetActivatingInput(kInputID, true);
}

void CMatrixGetDescription::RegisterCharacteristicOutput(int index)
{
    const Characteristic& c = kCharacteristicsTable[index];
    RegisterKernelOutput(pin_info(c.outputID).name(c.outputName).description(c.outputDescription), "int");
}

void CMatrixGetDescription::Rebuild(std::int32_t mode)
{
    if (mode == kSingle) {
        for (const Characteristic& c : kCharacteristicsTable)
            RemoveParameter(c.switchID);
        for (const Characteristic& c : kCharacteristicsTable)
            Signature().RemoveOutput(c.outputID);
        for (IBool*& switched : m_switches)
            switched = nullptr;
        pin_info information("single_information");
        information.name("Information").description("Information about the input matrix.");
        combo_layout& items = information.combo(kCharacteristics, true, true);
        for (int i = 0; i < kCharacteristics; ++i)
            items.item(i, kCharacteristicsTable[i].item);
        m_information = RegisterIntParameter(information, 0);
        RegisterKernelOutput(pin_info(kSingleOutputID)
                                 .name("Information (sing.)")
                                 .description("Information about the input matrix (sing.)"),
                             "int");
    } else if (mode == kMultiple) {
        RemoveParameter("single_information");
        Signature().RemoveOutput(kSingleOutputID);
        m_information = nullptr;
        for (int i = 0; i < kCharacteristics; ++i) {
            const Characteristic& c = kCharacteristicsTable[i];
            m_switches[i] = RegisterBoolParameter(
                pin_info(c.switchID).name(c.switchName).description(c.switchDescription).run_time(false),
                c.switchDefault);
        }
        for (int i = 0; i < kCharacteristics; ++i)
            if (kCharacteristicsTable[i].switchDefault)
                RegisterCharacteristicOutput(i);
    }
}

void CMatrixGetDescription::InitSignature()
{
    SetInput(kIntMatrix);
    pin_info type("type");
    type.name("Input type")
        .description("Defines the type of the input matrix (integer or double):\n"
                     "integer: the input matrix should be of integer values.\n"
                     "double : the input matrix should be of double  values.")
        .run_time(false)
        .combo({"Integer", "Double"}, true, true);
    m_type = RegisterIntParameter(type, kInteger);
    pin_info mode("description_output_mode");
    mode.name("single or multiple description")
        .description("Get single or multiple descritpion.")
        .run_time(false)
        .combo({"Single", "Multiple"}, true, true);
    m_mode = RegisterIntParameter(mode, kSingle);
    Rebuild(kSingle);
}

void CMatrixGetDescription::TakeSwitches()
{
    for (int i = 0; i < kCharacteristics; ++i)
        m_switches[i] = GetParameterDatatype<IBool>(kCharacteristicsTable[i].switchID);
}

void CMatrixGetDescription::CheckSignature()
{
    // A stored mode without the parameters it declares (a file edited by
    // hand) has the block declared afresh, rather than fail at Init.
    const std::int32_t mode = GetParameterDatatype<IInt>("description_output_mode")->GetValue();
    const auto require = [this](const char* id) {
        if (!Signature().GetParameters()->Contains(id))
            throw CLogicExceptionImpl("The stored block has no parameter \"%s\" for its description mode.\n", id);
    };
    if (mode == kSingle)
        require("single_information");
    else if (mode == kMultiple)
        for (const Characteristic& c : kCharacteristicsTable)
            require(c.switchID);
    try {
        m_type = GetParameterDatatype<IInt>("type");
        if (const std::int32_t type = m_type->GetValue(); type == kInteger || type == kDouble)
            GetInputSignature(kInputID);
        m_mode = GetParameterDatatype<IInt>("description_output_mode");
        if (m_mode->GetValue() == kSingle)
            m_information = GetParameterDatatype<IInt>("single_information");
        else if (m_mode->GetValue() == kMultiple)
            TakeSwitches();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

void CMatrixGetDescription::DoneSignature()
{
    m_type = nullptr;
    m_mode = nullptr;
    m_information = nullptr;
    for (IBool*& switched : m_switches)
        switched = nullptr;
}

void CMatrixGetDescription::OnChangedParameter(const std::string& id)
{
    if (id == "single_information") {
        RequestActivation();
        return;
    }
    // The other parameters are design-time only: the pins never change while the patch runs.
    if (IsRunning())
        return;
    if (id == "type") {
        if (const std::int32_t type = m_type->GetValue(); type == kInteger || type == kDouble)
            SetInput(type == kDouble ? kDoubleMatrix : kIntMatrix);
        FireSignatureChanged();
    } else if (id == "description_output_mode") {
        Rebuild(m_mode->GetValue());
        FireSignatureChanged();
    } else {
        for (int i = 0; i < kCharacteristics; ++i) {
            if (id != kCharacteristicsTable[i].switchID)
                continue;
            if (m_switches[i] && m_switches[i]->GetValue())
                RegisterCharacteristicOutput(i);
            else
                Signature().RemoveOutput(kCharacteristicsTable[i].outputID);
            FireSignatureChanged();
        }
    }
}

bool CMatrixGetDescription::OnInit()
{
    try {
        m_inputType = m_type->GetValue();
        m_input = GetInputMatrix(kInputID, m_inputType == kDouble ? Element::Double : Element::Int);
        m_outputMode = m_mode->GetValue();
        m_singleOutput = nullptr;
        for (IInt*& output : m_outputs)
            output = nullptr;
        if (m_outputMode == kSingle) {
            m_information = GetParameterDatatype<IInt>("single_information");
            m_singleOutput = GetOutputDatatype<IInt>(kSingleOutputID);
        } else if (m_outputMode == kMultiple) {
            TakeSwitches();
            for (int i = 0; i < kCharacteristics; ++i)
                if (m_switches[i]->GetValue())
                    m_outputs[i] = GetOutputDatatype<IInt>(kCharacteristicsTable[i].outputID);
        }
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CMatrixGetDescription::OnExecute()
{
    try {
        const Shape shape = WithElement(m_inputType == kDouble ? Element::Double : Element::Int,
                                        [this]<class T>() { return ShapeOf(MatrixView<T>(m_input)); });
        const std::int32_t values[kCharacteristics] = {shape.rows, shape.columns, m_inputType};
        if (m_singleOutput) {
            const std::int32_t information = m_information->GetValue();
            if (information >= 0 && information < kCharacteristics) {
                m_singleOutput->SetValue(values[information]);
                Stamp(m_singleOutput);
            }
        }
        for (int i = 0; i < kCharacteristics; ++i)
            if (m_outputs[i]) {
                m_outputs[i]->SetValue(values[i]);
                Stamp(m_outputs[i]);
            }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

}  // namespace Qev
