#include "kernel/blocks/weighted_sum.h"

#include <algorithm>

#include "kernel/blocks/operation_support.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/init_info_impl.h"
#include "kernel/objects/module.h"
#include "kernel/patch/patch_model_support.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input";
constexpr const char* kWeightsID = "paramWeights";
constexpr const char* kModeID = "paramMode";
constexpr const char* kClearID = "clear";
constexpr const char* kOutputID = "output";
constexpr std::uint32_t kNormalBitmap = 258;  // and one more per mode
constexpr const char* kSingleRowText = "\r\nThe weight matrix must have a single row (row vector).";

constexpr operation_item kModes[kWeightedSumModeCount] = {
    {"normal", 258}, {"difference", 259}, {"absolute difference", 260}, {"square difference", 261}};

// The shape of the default weights: one row of 20. The weights are always a
// kernel double matrix, so without an init info from the services the
// kernel's own matrix init info serves.
counted<IDatatypeInitInfo> DefaultWeightsShape(IKernelServices* services)
{
    counted<IDatatypeInitInfo> shape;
    try {
        shape.reset(services->CreateDatatypeInitInfo(kKernelCatalogID, "double-matrix"));
    } catch (const IException&) {
        shape.reset();
    }
    if (!shape) {
        OBJECT_CREATIONCTX context;
        MakeCreationContext(&context, services, nullptr);
        shape.reset(new CDoubleMatrixInitInfoImpl(&context));
    }
    auto* matrixShape = interface_cast<IMatrixInitInfo>(shape.get());
    matrixShape->rows = 1;
    matrixShape->columns = kWeightedSumDefaultWeights;
    return shape;
}

}  // namespace

CWeightedSumImpl::CWeightedSumImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel) : CKernelBlock(context, kernel)
{
    ActivateOnInputs({kInputID});
}

void CWeightedSumImpl::InitSignature()
{
    IInputPinSignature* input = RegisterInput(pin_info(kInputID)
                                                  .name("generic input")
                                                  .description("datatype to sum")
                                                  .type_catalog_id(kKernelCatalogID)
                                                  .type_class_id("generic_datatype")
                                                  .required(true));
    input->GetRequiredInterfaces()->Add(kKernelCatalogID, "arith_op");
    input->GetRequiredInterfaces()->Add(kKernelCatalogID, "scalar_arith_op_double");
    const counted<IDatatypeInitInfo> shape = DefaultWeightsShape(GetKernelServices());
    IParameterPinSignature* weights = RegisterParameter(
        pin_info(kWeightsID)
            .name("Weights")
            .description("Weights applied to input datatype. The lenght of this matrix control the number of dataype "
                         "to sum.")
            .type_catalog_id(kKernelCatalogID)
            .type_class_id("double-matrix")
            .init_info(shape.get())
            .design_time(true)
            .run_time(true)
            .design_time_init_info(true)
            .run_time_init_info(true)
            .layout_flag(true));
    m_weights.reset(weights->GetDatatype());
    IParameterPinSignature* mode = RegisterParameter(OperationParameter(
        kModeID, "Mode",
        "Select the mode of operation (the icon of this block is not updated when the patch is executed).\n"
        "normal: sum of w(i) * x(i)\ndifference: sum of w(i) * (x(i+1) - x(i))\n"
        "absolute difference: sum of w(i) * abs(x(i+1) - x(i))\n"
        "square difference: sum of w(i) * (x(i+1) - x(i))^2, divided by the number of values",
        kModes));
    SetOperationDomain(mode, kWeightedSumModeCount);
    m_mode.reset(interface_cast<IInt>(mode->GetDatatype()));
    m_mode->SetValue(kWeightedSumModeDefault);
    RegisterParameter(pin_info(kClearID)
                          .name("Clear")
                          .description("When this bang is received, the internally queued datatype data is cleared")
                          .type_catalog_id(kKernelCatalogID)
                          .type_class_id("trigger")
                          .design_time(true)
                          .run_time(true));
    RegisterOutput(pin_info(kOutputID)
                       .name("generic output")
                       .description("Weighted sum of input datypes")
                       .type_catalog_id(kKernelCatalogID)
                       .type_class_id("generic_datatype")
                       .inplace_id(kInputID)
                       .inherited_id(kInputID));
}

void CWeightedSumImpl::CheckSignature()
{
    RequireInterface(GetInputSignature(kInputID), "scalar_arith_op_double");
    m_weights.reset(GetParameterDatatype<IDoubleMatrix>(kWeightsID));
    if (Weights().GetRows() != 1)
        throw CLogicExceptionImpl();
    m_mode.reset(GetParameterDatatype<IInt>(kModeID));
    RequireComboItems(GetLayout(), kModeID, kWeightedSumModeCount);
    if (m_mode->GetValue() > 0)
        ShowModeBitmap();
    GetParameterSignature(kClearID);
    GetInPlaceOutputSignature(kOutputID, kInputID);
}

void CWeightedSumImpl::ShowModeBitmap()
{
    ShowBitmap(kNormalBitmap + static_cast<std::uint32_t>(m_mode->GetValue()));
}

void CWeightedSumImpl::OnChangedParameter(const std::string& id)
{
    if (id == kModeID) {
        // While running the icon keeps the mode the run started with, until Done.
        if (!IsRunning())
            ShowModeBitmap();
    } else if (id == kClearID) {
        m_clearRequested = IsRunning();
    }
}

double CWeightedSumImpl::Weight(std::size_t i) const
{
    const IMatrix<double>& weights = Weights();
    if (weights.GetRows() < 1 || static_cast<std::size_t>(weights.GetCols()) <= i)
        return 0.0;
    return weights.GetValue(0, static_cast<std::int32_t>(i));
}

std::size_t CWeightedSumImpl::Capacity(std::int32_t mode) const
{
    const auto columns = static_cast<std::size_t>(std::max(Weights().GetCols(), 0));
    const bool differences = mode >= kDifference && mode <= kSquareDifference;
    // Held to what the ring made at Init was sized for.
    const std::size_t limit = differences ? m_weightCount + 1 : m_weightCount;
    return std::min(differences ? columns + 1 : columns, limit);
}

bool CWeightedSumImpl::OnInit()
{
    if (Weights().GetRows() != 1) {
        NotifyError("%s", kSingleRowText);
        return false;
    }
    return ReportingErrors([this] {
        IDatatype* input = interface_cast<IDatatype>(GetInputSignature(kInputID)->GetDatatype());
        interface_cast<IArithOp>(input);
        interface_cast<IScalarArithOpDouble>(input);
        m_output = interface_cast<IDatatype>(GetOutputSignature(kOutputID)->GetDatatype());
        m_outputArith = interface_cast<IArithOp>(m_output);
        m_outputScalar = interface_cast<IScalarArithOpDouble>(m_output);
        IKernelServices* services = GetKernelServices();
        m_work.reset(CloneOf(services, input));
        interface_cast<IArithOp>(m_work.get());
        interface_cast<IScalarArithOpDouble>(m_work.get());
        m_weightCount = static_cast<std::size_t>(Weights().GetCols());
        m_ring.clear();
        for (std::size_t slot = 0; slot <= m_weightCount; ++slot)
            m_ring.emplace_back(CloneOf(services, input));
        m_start = m_write = m_count = 0;
        m_clearRequested = false;
    });
}

bool CWeightedSumImpl::OnExecute()
{
    const std::int32_t mode = m_mode->GetValue();
    const std::size_t ringSize = m_ring.size();
    const std::size_t capacity = Capacity(mode);
    // A mode change drops the oldest values that the new mode no longer keeps.
    if (m_count > capacity) {
        m_start = (m_start + m_count - capacity) % ringSize;
        m_count = capacity;
    }
    IDatatype* input = GetInputSignature(kInputID)->GetDatatype();
    SwapDatatype(input, m_ring[m_write].get());
    if (m_count < capacity)
        ++m_count;
    else
        m_start = (m_start + 1) % ringSize;
    m_write = (m_write + 1) % ringSize;
    if (m_clearRequested.exchange(false) && m_count > 0) {
        const std::size_t keep = std::min(m_count, capacity - std::min(capacity, m_weightCount));
        m_start = (m_write + ringSize - keep) % ringSize;
        m_count = keep;
    }

    m_outputScalar->SetDouble(0.0);
    auto* work = interface_cast<IArithOp>(m_work.get());
    auto* workScalar = interface_cast<IScalarArithOpDouble>(m_work.get());
    if (mode == kNormal) {
        for (std::size_t i = 0; i < std::min(m_count, m_weightCount); ++i) {
            const double weight = Weight(i);
            if (weight == 0.0)
                continue;
            m_work->CopyFrom(Stored(i));
            workScalar->MultiplyDouble(weight);
            m_outputArith->Add(m_work.get());
        }
    } else if (mode >= kDifference && mode <= kSquareDifference) {
        for (std::size_t i = 0; i + 1 < m_count; ++i) {
            const double weight = Weight(i);
            if (weight == 0.0)
                continue;
            m_work->CopyFrom(Stored(i + 1));
            if (mode == kAbsoluteDifference) {
                work->SubtractAbsolute(Stored(i));
            } else {
                work->Subtract(Stored(i));
                if (mode == kSquareDifference)
                    work->Multiply(m_work.get());
            }
            workScalar->MultiplyDouble(weight);
            m_outputArith->Add(m_work.get());
        }
        if (mode == kSquareDifference && m_count >= 2)
            m_outputScalar->DivideDouble(static_cast<double>(m_count));
    }
    Stamp(m_output);
    return true;
}

void CWeightedSumImpl::OnDone()
{
    m_output = nullptr;
    m_outputArith = nullptr;
    m_outputScalar = nullptr;
    m_work.reset();
    m_ring.clear();
    ShowModeBitmap();
}

}  // namespace Qev
