#include "scale_block.h"

#include "qev/IScalarDatatypes.h"
#include "sdk/shared_parameters.h"

namespace sdk_example {

namespace {
enum Operation : std::int32_t { kMultiply = 0, kAdd = 1 };
}  // namespace

CScaleBlock::CScaleBlock(const Qev::OBJECT_CREATIONCTX* context) : Qev::CCatalogBlockImplBase(context)
{
    // Executed whenever a value reaches the input.
    Qev::IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
    scheduling->SetEventBasedActivation(true);
    scheduling->GetEventBasedActivationInfo()->SetInputActivation("input", true);
}

void CScaleBlock::InitSignature()
{
    RegisterInput(Qev::pin_info("input").name("Input").description("The integers to scale.").int_type().required(true));
    RegisterOutput(Qev::pin_info("output").name("Output").description("The scaled integers.").int_type());

    Qev::pin_info factor("factor");
    factor.name("Factor").description("What the input is multiplied by, or added to.");
    factor.int_domain(true).lower_bound(-100, true).upper_bound(100, true);
    RegisterParameter(factor);

    Qev::pin_info operation("operation");
    operation.name("Operation").description("Multiply or add.");
    operation.combo(2, true, true).item(kMultiply, "Multiply").item(kAdd, "Add");
    RegisterParameter(operation);

    // Layout choices that only make sense while the patch is edited.
    RegisterParameter(Qev::MakeLetterboxModeParameterInfo("letterbox").run_time(false));
    Qev::pin_info report("report_file");
    report.name("Report file").description("Where a report would be written.").run_time(false);
    report.filename(true).filter("Text files (*.txt)|*.txt||").save_mode(true).flag_a(true);
    RegisterParameter(report);
    Qev::pin_info folder("work_folder");
    folder.name("Work folder").description("A folder of the block.").run_time(false);
    folder.foldername(true).new_folder_button(true);
    RegisterParameter(folder);
    Qev::pin_info kind("value_kind");
    kind.name("Value kind").description("A datatype to choose.").string_type();
    kind.datatype_selector_combo(false).add("kernel", "int").add("kernel", "double");
    RegisterParameter(kind);
}

bool CScaleBlock::OnExecute()
{
    Qev::IDatatype* input = GetInputSignature("input")->GetDatatype();
    if (!input)
        return true;
    const std::int32_t value = Qev::interface_cast<Qev::IInt>(input)->GetValue();
    const std::int32_t factor = GetParameterDatatype<Qev::IInt>("factor")->GetValue();
    if (factor == 0)
        NotifyWarning("Block %s: the factor is 0.", GetBlockName().c_str());
    const bool add = GetParameterDatatype<Qev::IInt>("operation")->GetValue() == kAdd;
    Qev::IInt* output = GetOutputDatatype<Qev::IInt>("output");
    output->SetValue(add ? value + factor : value * factor);
    output->SetCreationTime(input->GetCreationTime());
    return true;
}

}  // namespace sdk_example
