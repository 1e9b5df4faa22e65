#include "catalogs/gesture/expressivity_space/rarity_index.h"

#include <algorithm>

#include "kernel/objects/exception_impl.h"
#include "qev/IInitInfos.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {

constexpr const char* kInputStem = "rarityinput_i";
constexpr const char* kOutputStem = "rarityoutput_i";
constexpr const char* kCount = "raritynumberinputid";
constexpr const char* kType = "raritytypeid";
constexpr const char* kMemory = "datamemoryid";
constexpr const char* kBins = "bnlevelsid";

constexpr const char* kBinsOneRow = "Rarity Index: bins matrix must have only 1 row.\n";
constexpr const char* kMemoryTooShort = "Rarity Index: the memory length must be at least 2.\n";

IMatrix<double>& Cells(IDatatype* datatype) { return *interface_cast<IMatrix<double>>(datatype); }

}  // namespace

CRarityIndex::CRarityIndex(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    BuildIds();
    GetSchedulingInfo()->SetEventBasedActivation(true);
}

void CRarityIndex::BuildIds()
{
    m_inputIds.resize(static_cast<std::size_t>(m_count));
    m_outputIds.resize(static_cast<std::size_t>(m_count));
    std::string input = kInputStem;
    std::string output = kOutputStem;
    for (std::int32_t k = 0; k < m_count; ++k) {
        m_inputIds[static_cast<std::size_t>(k)] = input;
        m_outputIds[static_cast<std::size_t>(k)] = output;
        input += 'i';
        output += 'i';
    }
}

void CRarityIndex::CreatePins()
{
    BuildIds();
    for (std::int32_t k = 0; k < m_count; ++k) {
        const std::string& input = m_inputIds[static_cast<std::size_t>(k)];
        RegisterInput(pin_info(input.c_str()).name("Input data").description("Input data").double_type().required(true));
        RegisterOutput(pin_info(m_outputIds[static_cast<std::size_t>(k)].c_str())
                           .name("Output data")
                           .description("Output data")
                           .double_type());
        SetActivatingInput(input.c_str(), true);
    }
}

void CRarityIndex::RemovePins()
{
    for (std::size_t k = 0; k < m_inputIds.size(); ++k) {
        const char* input = m_inputIds[k].c_str();
        if (Signature().GetInputs()->Contains(input)) {
            SetActivatingInput(input, false);
            RemoveInput(input);
        }
        if (Signature().GetOutputs()->Contains(m_outputIds[k].c_str()))
            Signature().RemoveOutput(m_outputIds[k].c_str());
    }
}

void CRarityIndex::InitSignature()
{
    m_count = kDefaultCount;
    CreatePins();
    pin_info count(kCount);
    count.name("Number of input/output")
        .description("Number of input on which computing rarity. The same value is used to determine the number of "
                     "output.")
        .design_time(true)
        .run_time(false);
    count.int_domain(true).upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    count.int_domain(true).lower_bound(1, true).upper_bound(kLargestCount, true);
    RegisterIntParameter(count, kDefaultCount);
    pin_info type(kType);
    type.name("Computation type")
        .description("Type of rarity computed by the block: it could be the rarity of each input data based on the "
                     "input recent history or it could be the instantaneous contrast between each input.")
        .design_time(true)
        .run_time(false)
        .combo({"Rarity", "Contrast"}, true, true);
    m_type = RegisterIntParameter(type, kDefaultType);
    pin_info memory(kMemory);
    memory.name("Memory length")
        .description("It represents the number of past samples on which the block computes rarity (not used when "
                     "computing contrast).")
        .design_time(true)
        .run_time(false);
    memory.int_domain(true).upper_bound(limits::kMaxWindowLength, true).bounds(BOUNDED_HISTORY, limits::kMaxWindowLength);
    m_memory = RegisterIntParameter(memory,
                                    kDefaultMemory);
    counted<IMatrixInitInfo> shape = NewInitInfo<IMatrixInitInfo>("kernel", "double-matrix");
    shape->rows = 1;
    shape->columns = static_cast<std::int32_t>(std::size(kDefaultBins));
    RegisterParameter(pin_info(kBins)
                          .name("Bins width")
                          .description("This is the width of the bins used to discretize the input data (one scalar "
                                       "for each bin, representing its width).")
                          .type_catalog_id("kernel")
                          .type_class_id("double-matrix")
                          .init_info(shape.get())
                          .design_time(true)
                          .run_time(false)
                          .design_time_init_info(true)
                          .run_time_init_info(false));
    m_binsDatatype = GetParameterDatatype<IDatatype>(kBins);
    std::copy(std::begin(kDefaultBins), std::end(kDefaultBins), Cells(m_binsDatatype).GetData());
}

void CRarityIndex::CheckSignature()
{
    m_count = GetParameterDatatype<IInt>(kCount)->GetValue();
    if (m_count < 1 || m_count > kLargestCount)
        throw CLogicExceptionImpl();
    BuildIds();
    // A stored signature brings its pins but not which of them activate.
    for (std::int32_t k = 0; k < m_count; ++k) {
        const char* input = m_inputIds[static_cast<std::size_t>(k)].c_str();
        GetInputSignature(input);
        GetOutputSignature(m_outputIds[static_cast<std::size_t>(k)].c_str());
        SetActivatingInput(input, true);
    }
    m_type = GetParameterDatatype<IInt>(kType);
    m_memory = GetParameterDatatype<IInt>(kMemory);
    m_binsDatatype = GetParameterDatatype<IDatatype>(kBins);
    interface_cast<IMatrix<double>>(m_binsDatatype);
}

void CRarityIndex::OnChangedParameter(const std::string& id)
{
    if (id != kCount)
        return;
    try {
        RemovePins();
        m_count = GetParameterDatatype<IInt>(kCount)->GetValue();
        CreatePins();
        FireSignatureChanged();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CRarityIndex::OnInit()
{
    try {
        m_inputs.clear();
        m_outputs.clear();
        for (std::int32_t k = 0; k < m_count; ++k) {
            m_inputs.push_back(GetInputDatatype<IDouble>(m_inputIds[static_cast<std::size_t>(k)].c_str()));
            m_outputs.push_back(GetOutputDatatype<IDouble>(m_outputIds[static_cast<std::size_t>(k)].c_str()));
        }
        m_binsDatatype = GetParameterDatatype<IDatatype>(kBins);
        IMatrix<double>& bins = Cells(m_binsDatatype);
        if (bins.GetRows() != 1) {
            NotifyError("%s", kBinsOneRow);
            throw CLogicExceptionImpl();
        }
        m_widths.assign(bins.GetData(), bins.GetData() + bins.GetCols());
        const std::int32_t memory = m_memory->GetValue();
        // The newest bin is compared with at least one earlier one.
        if (m_type->GetValue() == kRarity && memory < 2) {
            NotifyError("%s", kMemoryTooShort);
            return false;
        }
        m_bins.assign(static_cast<std::size_t>(m_count), 0.0);
        m_histories.assign(static_cast<std::size_t>(m_count), gesture::RarityHistory(std::max(memory, 1)));
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return false;
}

bool CRarityIndex::OnExecute()
{
    // The widths copied at Init; the count of bins as the matrix has it now.
    const auto binCount = static_cast<int>(m_widths.size());
    const int nowCount = Cells(m_binsDatatype).GetCols();
    for (std::int32_t k = 0; k < m_count; ++k) {
        double& bin = m_bins[static_cast<std::size_t>(k)];
        bin = gesture::RarityBin(m_inputs[static_cast<std::size_t>(k)]->GetValue(), m_widths.data(), binCount, bin);
    }
    const bool contrast = m_type->GetValue() == kContrast;
    for (std::int32_t k = 0; k < m_count; ++k) {
        const double value =
            contrast ? gesture::RarityAmong(m_bins.data(), m_count, k, nowCount)
                     : m_histories[static_cast<std::size_t>(k)].Push(m_bins[static_cast<std::size_t>(k)], nowCount);
        IDouble* output = m_outputs[static_cast<std::size_t>(k)];
        output->SetValue(value);
        Stamp(output);
    }
    return true;
}

void CRarityIndex::OnDone()
{
    m_inputs.clear();
    m_outputs.clear();
    m_histories.clear();
}

}  // namespace Qev
