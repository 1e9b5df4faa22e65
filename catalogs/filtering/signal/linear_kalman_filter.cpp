#include "catalogs/filtering/signal/linear_kalman_filter.h"

#include <algorithm>
#include <vector>

#include "catalogs/filtering/filtering_messages.h"
#include "catalogs/filtering/signal/linear_kalman_step.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/sdk_utilities.h"
#include "qev/IInitInfos.h"

namespace Qev {

using namespace filtering;

namespace {

// The largest dimension: each activation multiplies and inverts matrices of
// that side, in a time that grows with its cube.
constexpr std::int32_t kLargestDimension = 128;

constexpr const char* kStateDimension = "state_dimension";
constexpr const char* kMeasureDimension = "measure_dimension";
constexpr const char* kControlDimension = "control_dimension";
constexpr const char* kMeasureInput = "input_measure_vector";
constexpr const char* kControlInput = "input_control_vector";
constexpr const char* kEstimatedState = "estimated_state_vector";
constexpr const char* kEstimatedMeasure = "estimated_measure_vector";
constexpr const char* kErrorCovariance = "error_covariance_matrix";
constexpr const char* kGain = "gain_matrix";
constexpr const char* kResidual = "residual_vector";

// The matrix parameters in registration order: id, name and description.
struct MatrixParameter {
    const char* id;
    int name;
    int description;
};
constexpr MatrixParameter kMatrixParameters[] = {
    {"system_matrix", IDS_KF_SYSTEM_MATRIX, IDS_KF_SYSTEM_MATRIX},
    {"measure_matrix", IDS_KF_MEASURE_MATRIX, IDS_KF_MEASURE_MATRIX_DESCRIPTION},
    {"control_matrix", IDS_KF_CONTROL_MATRIX, IDS_KF_CONTROL_MATRIX_DESCRIPTION},
    {"state_noise_covariance_matrix", IDS_KF_STATE_NOISE, IDS_KF_STATE_NOISE_DESCRIPTION},
    {"measure_noise_covariance_matrix", IDS_KF_MEASURE_NOISE, IDS_KF_MEASURE_NOISE_DESCRIPTION},
    {"initial_state_vector", IDS_KF_INITIAL_STATE, IDS_KF_INITIAL_STATE_DESCRIPTION},
    {"initial_state_covariance_matrix", IDS_KF_INITIAL_COVARIANCE, IDS_KF_INITIAL_COVARIANCE_DESCRIPTION},
};

IMatrix<double>& Cells(IDatatype* matrix) { return *interface_cast<IMatrix<double>>(matrix); }
const IMatrix<double>& Cells(const IDatatype* matrix) { return *interface_cast<const IMatrix<double>>(matrix); }

CTQMatrix MatrixOf(const IDatatype* datatype)
{
    const IMatrix<double>& cells = Cells(datatype);
    return CTQMatrix(cells.GetRows(), cells.GetCols(), cells.GetData());
}

CTQVector VectorOf(const IDatatype* datatype)
{
    const IMatrix<double>& cells = Cells(datatype);
    return CTQVector(cells.GetRows() * cells.GetCols(), cells.GetData());
}

void Store(IDatatype* output, const double* values) { Cells(output).SetData(values); }

}  // namespace

CLinearKalmanFilterImpl::CLinearKalmanFilterImpl(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kMeasureInput});
}

CLinearKalmanFilterImpl::~CLinearKalmanFilterImpl() = default;

CLinearKalmanFilterImpl::Shape CLinearKalmanFilterImpl::ShapeOf(Matrix matrix) const
{
    const std::int32_t n = m_stateDimension->GetValue();
    const std::int32_t m = m_measureDimension->GetValue();
    const std::int32_t c = m_controlDimension->GetValue();
    switch (matrix) {
    case kMeasure:
        return {m, n};
    case kControl:
        return {n, c};
    case kMeasureNoise:
        return {m, m};
    case kInitialState:
        return {n, 1};
    default:
        return {n, n};
    }
}

void CLinearKalmanFilterImpl::InitSignature()
{
    // A dimension is the side of the square matrices of the filter, which
    // each activation multiplies and inverts.
    const auto dimension = [this](const char* id, int name, int description, std::int32_t value) {
        pin_info info(id);
        info.name(name).description(description).run_time(false).int_domain(true).lower_bound(1, true);
        info.bounds(BOUNDED_MEMORY, kLargestDimension);
        return RegisterIntParameter(info, value);
    };
    m_stateDimension = dimension(kStateDimension, IDS_KF_STATE_DIMENSION, IDS_KF_STATE_DIMENSION_DESCRIPTION,
                                 kDefaultStateDimension);
    m_measureDimension = dimension(kMeasureDimension, IDS_KF_MEASURE_DIMENSION,
                                   IDS_KF_MEASURE_DIMENSION_DESCRIPTION, kDefaultMeasureDimension);
    m_controlDimension = dimension(kControlDimension, IDS_KF_CONTROL_DIMENSION,
                                   IDS_KF_CONTROL_DIMENSION_DESCRIPTION, kDefaultControlDimension);
    counted<IMatrixInitInfo> shape = NewInitInfo<IMatrixInitInfo>("kernel", "double-matrix");
    for (int i = 0; i < kCount; ++i) {
        const MatrixParameter& parameter = kMatrixParameters[i];
        const Shape size = ShapeOf(static_cast<Matrix>(i));
        shape->rows = size.rows;
        shape->columns = size.cols;
        RegisterParameter(pin_info(parameter.id)
                              .name(parameter.name)
                              .description(parameter.description)
                              .double_matrix_type()
                              .init_info(shape.get())
                              .design_time_init_info(false)
                              .run_time_init_info(false));
        m_matrices[i] = GetParameterDatatype<IDoubleMatrix>(parameter.id);
    }
    RegisterInput(pin_info(kMeasureInput)
                      .name(IDS_KF_INPUT_MEASURE)
                      .description(IDS_KF_INPUT_MEASURE)
                      .double_matrix_type()
                      .required(true));
    RegisterInput(pin_info(kControlInput)
                      .name(IDS_KF_INPUT_CONTROL)
                      .description(IDS_KF_INPUT_CONTROL)
                      .double_matrix_type()
                      .required(false));
    const struct {
        const char* id;
        int text;
    } outputs[] = {{kEstimatedState, IDS_KF_ESTIMATED_STATE},
                   {kEstimatedMeasure, IDS_KF_ESTIMATED_MEASURE},
                   {kErrorCovariance, IDS_KF_ERROR_COVARIANCE},
                   {kGain, IDS_KF_GAIN},
                   {kResidual, IDS_KF_RESIDUAL}};
    for (const auto& output : outputs)
        RegisterOutput(pin_info(output.id).name(output.text).description(output.text).double_matrix_type());
}

void CLinearKalmanFilterImpl::TakeParameters()
{
    m_stateDimension = GetParameterDatatype<IInt>(kStateDimension);
    m_measureDimension = GetParameterDatatype<IInt>(kMeasureDimension);
    m_controlDimension = GetParameterDatatype<IInt>(kControlDimension);
    for (int i = 0; i < kCount; ++i)
        m_matrices[i] = GetParameterDatatype<IDoubleMatrix>(kMatrixParameters[i].id);
}

void CLinearKalmanFilterImpl::CheckSignature()
{
    TakeParameters();
    GetInputSignature(kMeasureInput);
    GetInputSignature(kControlInput);
    for (const char* id : {kEstimatedState, kEstimatedMeasure, kErrorCovariance, kGain, kResidual})
        GetOutputSignature(id);
}

void CLinearKalmanFilterImpl::DoneSignature()
{
    m_stateDimension = m_measureDimension = m_controlDimension = nullptr;
    std::fill(std::begin(m_matrices), std::end(m_matrices), nullptr);
}

void CLinearKalmanFilterImpl::OnChangedParameter(const std::string& id)
{
    if (id == kStateDimension || id == kMeasureDimension || id == kControlDimension)
        Resize();
}

void CLinearKalmanFilterImpl::Resize()
{
    try {
        counted<IMatrixInitInfo> shape = NewInitInfo<IMatrixInitInfo>("kernel", "double-matrix");
        for (int i = 0; i < kCount; ++i) {
            IDoubleMatrix* parameter = m_matrices[i];
            if (!parameter)
                throw CLogicExceptionImpl("The block's parameters are not bound.\n");
            const Shape size = ShapeOf(static_cast<Matrix>(i));
            const IMatrix<double>& old = Cells(parameter);
            if (old.GetRows() == size.rows && old.GetCols() == size.cols)
                continue;
            const std::int32_t oldRows = old.GetRows();
            const std::int32_t oldCols = old.GetCols();
            const std::vector<double> kept(old.GetData(), old.GetData() + std::int64_t{oldRows} * oldCols);
            parameter->Done();
            try {
                shape->rows = size.rows;
                shape->columns = size.cols;
                parameter->Init(shape.get());
            } catch (const IException&) {
                // A size that cannot be made leaves the parameter as it was.
                shape->rows = oldRows;
                shape->columns = oldCols;
                parameter->Init(shape.get());
                Cells(parameter).SetData(kept.data());
                throw;
            }
            IMatrix<double>& resized = Cells(parameter);
            for (std::int32_t c = 0; c < std::min(oldCols, size.cols); ++c)
                for (std::int32_t r = 0; r < std::min(oldRows, size.rows); ++r)
                    resized.SetValue(r, c, kept[static_cast<std::size_t>(r) * oldCols + c]);
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    FireSignatureChanged();
}

bool CLinearKalmanFilterImpl::OnInit()
{
    try {
        m_measure = GetInputDatatype<IDoubleMatrix>(kMeasureInput);
        m_estimatedState = GetOutputDatatype<IDoubleMatrix>(kEstimatedState);
        m_estimatedMeasure = GetOutputDatatype<IDoubleMatrix>(kEstimatedMeasure);
        m_errorCovariance = GetOutputDatatype<IDoubleMatrix>(kErrorCovariance);
        m_gain = GetOutputDatatype<IDoubleMatrix>(kGain);
        m_residual = GetOutputDatatype<IDoubleMatrix>(kResidual);
        // Matrices of a stored patch that do not fit its dimensions.
        for (int i = 0; i < kCount; ++i) {
            const Shape size = ShapeOf(static_cast<Matrix>(i));
            const IMatrix<double>& cells = Cells(m_matrices[i]);
            if (cells.GetRows() != size.rows || cells.GetCols() != size.cols) {
                NotifyError("The parameter %s is a %d x %d matrix, its dimensions ask for %d x %d.\n",
                            kMatrixParameters[i].id, cells.GetRows(), cells.GetCols(), size.rows, size.cols);
                return false;
            }
        }
        const std::int32_t n = m_stateDimension->GetValue();
        const std::int32_t m = m_measureDimension->GetValue();
        counted<IMatrixInitInfo> shape = NewInitInfo<IMatrixInitInfo>("kernel", "double-matrix");
        const auto init = [&](IDoubleMatrix* output, std::int32_t rows, std::int32_t cols) {
            shape->rows = rows;
            shape->columns = cols;
            output->Done();
            output->Init(shape.get());
        };
        init(m_errorCovariance, n, n);
        m_P.emplace(MatrixOf(m_matrices[kInitialCovariance]));
        init(m_estimatedState, n, 1);
        m_x.emplace(VectorOf(m_matrices[kInitialState]));
        init(m_gain, n, m);
        m_K.emplace(n, m);
        init(m_residual, m, 1);
        init(m_estimatedMeasure, m, 1);
        m_faultReported = false;
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

int CLinearKalmanFilterImpl::InputSizeFault() const
{
    if (m_control) {
        const IMatrix<double>& control = Cells(m_control);
        if (control.GetCols() != 1)
            return IDS_KF_CONTROL_NOT_COLUMN;
        if (control.GetRows() != m_controlDimension->GetValue())
            return IDS_KF_CONTROL_SIZE;
    }
    const IMatrix<double>& measure = Cells(m_measure);
    if (measure.GetCols() != 1)
        return IDS_KF_MEASURE_NOT_COLUMN;
    if (measure.GetRows() != m_measureDimension->GetValue())
        return IDS_KF_MEASURE_SIZE;
    return 0;
}

bool CLinearKalmanFilterImpl::OnCheck()
{
    try {
        m_control = nullptr;
        if (IDatatype* control = GetInputSignature(kControlInput)->GetDatatype())
            m_control = interface_cast<IDoubleMatrix>(control);
        if (const int fault = InputSizeFault())
            throw CLogicExceptionImpl("%s", LoadResourceString(fault).c_str());
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CLinearKalmanFilterImpl::Step()
{
    // An input whose size changed after Check is not read.
    if (const int fault = InputSizeFault()) {
        if (!m_faultReported)
            NotifyError("%s", LoadResourceString(fault).c_str());
        m_faultReported = true;
        return false;
    }
    const CTQVector z = VectorOf(m_measure);
    std::optional<CTQVector> u;
    if (m_control)
        u.emplace(VectorOf(m_control));
    if (!AllFinite(z.GetData(), z.GetSize()) || (u && !AllFinite(u->GetData(), u->GetSize()))) {
        if (!m_faultReported)
            NotifyWarning("The input %s vector holds a value that is not finite: the step is skipped. The old "
                          "values will be kept.\n",
                          AllFinite(z.GetData(), z.GetSize()) ? "control" : "measure");
        m_faultReported = true;
        return false;
    }
    const CTQMatrix A = MatrixOf(m_matrices[kSystem]);
    const CTQMatrix H = MatrixOf(m_matrices[kMeasure]);
    const CTQMatrix Q = MatrixOf(m_matrices[kStateNoise]);
    const CTQMatrix R = MatrixOf(m_matrices[kMeasureNoise]);
    std::optional<CTQMatrix> B;
    if (u)
        B.emplace(MatrixOf(m_matrices[kControl]));
    KalmanStepResult next =
        LinearKalmanStep({A, H, Q, R, B ? &*B : nullptr}, *m_x, *m_P, z, u ? &*u : nullptr);
    if (!AllFinite(next.state.GetData(), next.state.GetSize()) ||
        !AllFinite(next.covariance.GetData(), next.covariance.GetCount()) ||
        !AllFinite(next.gain.GetData(), next.gain.GetCount())) {
        if (!m_faultReported)
            NotifyWarning("The filter step gave a value that is not finite (see the model matrices): the step is "
                          "skipped. The old values will be kept.\n");
        m_faultReported = true;
        return false;
    }
    m_faultReported = false;
    *m_x = std::move(next.state);
    *m_P = std::move(next.covariance);
    *m_K = std::move(next.gain);
    Store(m_estimatedMeasure, next.predictedMeasure.GetData());
    Store(m_residual, next.residual.GetData());
    return true;
}

bool CLinearKalmanFilterImpl::OnExecute()
{
    try {
        if (!Step())
            return false;
    } catch (const CTQException& e) {
        NotifyDebug("%s", e.GetDescription() ? e.GetDescription() : "");
        return false;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    try {
        Store(m_estimatedState, m_x->GetData());
        Store(m_errorCovariance, m_P->GetData());
        Store(m_gain, m_K->GetData());
        const TIME now = PassTime();
        for (IDoubleMatrix* output : {m_estimatedState, m_estimatedMeasure, m_errorCovariance, m_gain, m_residual})
            output->SetCreationTime(now);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CLinearKalmanFilterImpl::OnDone()
{
    m_x.reset();
    m_P.reset();
    m_K.reset();
    m_measure = m_control = nullptr;
    m_estimatedState = m_estimatedMeasure = m_errorCovariance = m_gain = m_residual = nullptr;
}

}  // namespace Qev
