#include "catalogs/imaging/misc/pixelwise_comparison.h"

#include <string>

#include "catalogs/imaging/misc/init_info_texts.h"
#include "qev/ICatalog.h"
#include "qev/IObjectClass.h"

namespace Qev {

namespace {

constexpr const char* kInput1 = "input_1";
constexpr const char* kInput2 = "input_2";
constexpr const char* kOutput = "output";
constexpr const char* kComparisonType = "comparison_type";

// The items of comparison_type, blanks kept.
constexpr const char* kComparisonItems[CPixelwiseComparisonImpl::kComparisonCount] = {
    "( <  ) Less than",    "( <= ) Less than or equal to", "( )) ) Equal to",
    "( <> ) Different from", "( >  ) Greater than",        "( >= ) Greater than or equal to",
};

pin_info OperandInfo(const char* id, const char* name, const char* description)
{
    pin_info operand(id);
    operand.name(name).description(description);
    operand.required_interfaces(true).pixelwise_comparison_op();
    return operand;
}

struct ClassNames {
    std::string name, catalogID, classID;
    bool operator==(const ClassNames& other) const { return catalogID == other.catalogID && classID == other.classID; }
};

ClassNames NamesOf(IDatatype* datatype)
{
    const IObjectClass* type = datatype->GetClass();
    const ICatalog* catalog = type ? type->GetCatalog() : nullptr;
    return {type ? type->GetName() : "", catalog ? catalog->GetID() : "", type ? type->GetID() : ""};
}

}  // namespace

CPixelwiseComparisonImpl::CPixelwiseComparisonImpl(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({kInput1, kInput2});
}

void CPixelwiseComparisonImpl::InitSignature()
{
    RegisterInput(OperandInfo(kInput1, "Input 1", "First operand of the comparison operation"));
    RegisterInput(OperandInfo(kInput2, "Input 2", "Second operand of the comparison operation")
                      .required_for_initialization(false));
    RegisterOutput(pin_info(kOutput)
                       .name("Output")
                       .description("Result of the comparison operation")
                       .type_catalog_id("kernel")
                       .type_class_id("generic_datatype")
                       .inplace_id(kInput1));
    pin_info comparison(kComparisonType);
    comparison.name("Comparison type")
        .description("Specifies which type of comparison to perform between the two input images");
    combo_layout& items = comparison.combo(kComparisonCount, true, true);
    for (std::int32_t value = 0; value < kComparisonCount; ++value)
        items.item(value, kComparisonItems[value]);
    RegisterParameter(comparison);
    m_comparisonType = GetParameterDatatype<IInt>(kComparisonType);
}

void CPixelwiseComparisonImpl::DoneSignature() { m_comparisonType = nullptr; }

void CPixelwiseComparisonImpl::CheckSignature()
{
    GetInputSignature(kInput1);
    GetInputSignature(kInput2);
    GetOutputSignature(kOutput);
    m_comparisonType = GetParameterDatatype<IInt>(kComparisonType);
}

// Failures reach the block base, which reports them.
bool CPixelwiseComparisonImpl::OnInit()
{
    m_output = GetOutputDatatype<IDatatype>(kOutput);
    m_comparison = interface_cast<IPixelwiseComparisonOp>(m_output);
    return true;
}

bool CPixelwiseComparisonImpl::OnCheck()
{
    m_second = GetInputDatatype<IDatatype>(kInput2);
    IDatatype* first = GetInputDatatype<IDatatype>(kInput1);
    const ClassNames firstClass = NamesOf(first), secondClass = NamesOf(m_second);
    if (!(firstClass == secondClass)) {
        NotifyError("The two input images are of different types: \n");
        NotifyError("  input 1 is of type %s (%s,%s)\n", firstClass.name.c_str(), firstClass.catalogID.c_str(),
                    firstClass.classID.c_str());
        NotifyError("  input 2 is of type %s (%s,%s)\n", secondClass.name.c_str(), secondClass.catalogID.c_str(),
                    secondClass.classID.c_str());
        return false;
    }
    if (SameInitInfos(first->GetInitInfo(), m_second->GetInitInfo()))
        return true;
    NotifyError("The two input images have different initialization info: \n");
    NotifyError("  input 1 is initialized with: \"%s\"\n", InitInfoText(first->GetInitInfo()).c_str());
    NotifyError("  input 2 is initialized with: \"%s\"\n", InitInfoText(m_second->GetInitInfo()).c_str());
    return false;
}

// Failures of the comparison reach the block base.
bool CPixelwiseComparisonImpl::OnExecute()
{
    switch (m_comparisonType->GetValue()) {
    case ecLess: m_comparison->CompareLess(m_second); break;
    case ecLessEqual: m_comparison->CompareLessEqual(m_second); break;
    case ecEqual: m_comparison->CompareEqual(m_second); break;
    case ecDifferent: m_comparison->CompareNotEqual(m_second); break;
    case ecGreater: m_comparison->CompareGreater(m_second); break;
    case ecGreaterEqual: m_comparison->CompareGreaterEqual(m_second); break;
    default: break;
    }
    return true;
}

void CPixelwiseComparisonImpl::OnDone()
{
    m_output = nullptr;
    m_comparison = nullptr;
    m_second = nullptr;
}

}  // namespace Qev
