#include "catalogs/machine_learning/svm/svm_train.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include <boost/bind/bind.hpp>

#include "catalogs/machine_learning/ml_messages.h"
#include "common/files/files.h"
#include "sdk/block_files.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {

using namespace ml;
namespace defaults = svm_train_defaults;

constexpr const char* kInput = "InputMatrix";
constexpr const char* kTrainedFlag = "TrainedFlag";
constexpr const char* kRanges = "Ranges";
constexpr const char* kSvmTypeID = "SVMType";
constexpr const char* kKernelTypeID = "KernelType";
constexpr const char* kDegreeID = "Degree";
constexpr const char* kGammaID = "Gamma";
constexpr const char* kCoeff0ID = "Coeff0";
constexpr const char* kEpsilonID = "Epsilon";
constexpr const char* kCacheSizeID = "CacheSize";
constexpr const char* kCID = "C";
constexpr const char* kNuID = "Nu";
constexpr const char* kPID = "p";
constexpr const char* kShrinkingID = "Shrinking";
constexpr const char* kProbabilityID = "Probability";
constexpr const char* kModelFileNameID = "ModelFileName";
constexpr const char* kTrainModelID = "TrainModel";
constexpr const char* kTrainingModeID = "TrainingMode";
constexpr const char* kEnableMaxSizeID = "EnableMaxSize";
constexpr const char* kMaxSizeID = "MaxSize";
constexpr const char* kEnableLogID = "EnableLog";
constexpr const char* kLogFileNameID = "LogFileName";
constexpr const char* kScaleValuesID = "ScaleValues";
constexpr const char* kLowerBoundID = "LowerBound";
constexpr const char* kUpperBoundID = "UpperBound";

constexpr const char* kTextFiles = "Text files (*.txt)|*.txt|All files (*.*)|*.*||";
constexpr std::int32_t kOneShot = 1;
// The most rows of a training set, the largest MaxSize (a patch file
// written before its bound may store a larger one): as many as a window of
// past values.
constexpr std::int32_t kMostReservedRows = limits::kMaxWindowLength;
// The largest kernel cache, in megabytes: the largest buffer a block makes.
constexpr double kLargestCacheMegabytes = static_cast<double>(limits::kMaxBufferBytes >> 20);

pin_info Text(const char* id, int name, int description)
{
    pin_info info(id);
    info.name(name).description(description);
    return info;
}

// A double at or above 0.
pin_info NonNegative(const char* id, int name, int description, bool enabled = true)
{
    pin_info info = Text(id, name, description).enabled(enabled);
    info.double_domain(true).lower_bound(0.0, true);
    return info;
}

pin_info Combo(const char* id, int name, int description, const std::vector<std::string>& items)
{
    pin_info info = Text(id, name, description);
    info.combo(items, true, true);
    return info;
}

pin_info FileName(const char* id, int name, int description, bool runTime)
{
    pin_info info = Text(id, name, description).run_time(runTime);
    info.filename(true).filter(kTextFiles).save_mode(true);
    return info;
}

}  // namespace

int SvmTypeOf(std::int32_t item)
{
    switch (item) {
    case 1: return NU_SVC;
    case 2: return ONE_CLASS;
    case 3: return EPSILON_SVR;
    case 4: return NU_SVR;
    default: return C_SVC;
    }
}

int KernelTypeOf(std::int32_t item)
{
    switch (item) {
    case 0: return LINEAR;
    case 1: return POLY;
    case 3: return SIGMOID;
    default: return RBF;
    }
}

CSVMTrain::CSVMTrain(const OBJECT_CREATIONCTX* context) : CMachineLearningBlock(context)
{
    ActivateOn({}, true);
}

CSVMTrain::~CSVMTrain() { StopWorker(); }

void CSVMTrain::InitSignature()
{
    RegisterKernelInput(Text(kInput, IDS_SVMTRAIN_INPUT, IDS_SVMTRAIN_INPUT_DESCRIPTION).required(true),
                        kDoubleMatrix);
    RegisterOutput(kTrainedFlag, IDS_SVMTRAIN_TRAINED, IDS_SVMTRAIN_TRAINED_DESCRIPTION, kKernel, "int");
    RegisterOutput(kRanges, IDS_SVMTRAIN_RANGES, IDS_SVMTRAIN_RANGES_DESCRIPTION, kKernel, kDoubleMatrix);

    RegisterIntParameter(Combo(kSvmTypeID, IDS_SVMTRAIN_SVM_TYPE, IDS_SVMTRAIN_SVM_TYPE_DESCRIPTION,
                               {"C-SVC", "Nu-SVC", "One-class SVM", "Epsilon-SVR", "Nu-SVR"}),
                         defaults::kSvmType);
    RegisterIntParameter(Combo(kKernelTypeID, IDS_SVMTRAIN_KERNEL_TYPE, IDS_SVMTRAIN_KERNEL_TYPE_DESCRIPTION,
                               {"Linear", "Polynomial", "Radial Basis Function", "Sigmoid"}),
                         defaults::kKernelType);
    RegisterDoubleParameter(NonNegative(kDegreeID, IDS_SVMTRAIN_DEGREE, IDS_SVMTRAIN_DEGREE_DESCRIPTION, false),
                            defaults::kDegree);
    RegisterDoubleParameter(NonNegative(kGammaID, IDS_SVMTRAIN_GAMMA, IDS_SVMTRAIN_GAMMA_DESCRIPTION),
                            defaults::kGamma);
    RegisterDoubleParameter(Text(kCoeff0ID, IDS_SVMTRAIN_OFFSET, IDS_SVMTRAIN_OFFSET_DESCRIPTION).enabled(false),
                            defaults::kCoeff0);
    RegisterDoubleParameter(NonNegative(kEpsilonID, IDS_SVMTRAIN_EPSILON, IDS_SVMTRAIN_EPSILON_DESCRIPTION),
                            defaults::kEpsilon);
    RegisterDoubleParameter(NonNegative(kCacheSizeID, IDS_SVMTRAIN_CACHE_SIZE, IDS_SVMTRAIN_CACHE_SIZE_DESCRIPTION)
                                .bounds(BOUNDED_MEMORY, kLargestCacheMegabytes),
                            defaults::kCacheSize);
    RegisterDoubleParameter(NonNegative(kCID, IDS_SVMTRAIN_C, IDS_SVMTRAIN_C_DESCRIPTION), defaults::kC);
    RegisterDoubleParameter(NonNegative(kNuID, IDS_SVMTRAIN_NU, IDS_SVMTRAIN_NU_DESCRIPTION, false), defaults::kNu);
    RegisterDoubleParameter(NonNegative(kPID, IDS_SVMTRAIN_P, IDS_SVMTRAIN_P_DESCRIPTION, false), defaults::kP);
    RegisterBoolParameter(Text(kShrinkingID, IDS_SVMTRAIN_SHRINKING, IDS_SVMTRAIN_SHRINKING_DESCRIPTION),
                          defaults::kShrinking);
    RegisterBoolParameter(Text(kProbabilityID, IDS_SVMTRAIN_PROBABILITY, IDS_SVMTRAIN_PROBABILITY_DESCRIPTION),
                          defaults::kProbability);
    RegisterStringParameter(
        FileName(kModelFileNameID, IDS_SVMTRAIN_MODEL_FILE, IDS_SVMTRAIN_MODEL_FILE_DESCRIPTION, true),
        defaults::kModelFileName);
    RegisterParameter(Text(kTrainModelID, IDS_SVMTRAIN_TRAIN_MODEL, IDS_SVMTRAIN_TRAIN_MODEL_DESCRIPTION)
                          .trigger_type()
                          .design_time(false)
                          .run_time(true)
                          .layout_flag(true));
    RegisterIntParameter(Combo(kTrainingModeID, IDS_SVMTRAIN_TRAINING_MODE, IDS_SVMTRAIN_TRAINING_MODE_DESCRIPTION,
                               {"Incremental", "One shot"}),
                         defaults::kTrainingMode);
    RegisterBoolParameter(
        Text(kEnableMaxSizeID, IDS_SVMTRAIN_ENABLE_MAX_SIZE, IDS_SVMTRAIN_ENABLE_MAX_SIZE_DESCRIPTION),
        defaults::kEnableMaxSize);
    RegisterIntParameter(Text(kMaxSizeID, IDS_SVMTRAIN_MAX_SIZE, IDS_SVMTRAIN_MAX_SIZE_DESCRIPTION)
                             .bounds(BOUNDED_HISTORY, kMostReservedRows),
                         defaults::kMaxSize);
    RegisterBoolParameter(
        Text(kEnableLogID, IDS_SVMTRAIN_ENABLE_LOG, IDS_SVMTRAIN_ENABLE_LOG_DESCRIPTION).run_time(false),
        defaults::kEnableLog);
    RegisterStringParameter(
        FileName(kLogFileNameID, IDS_SVMTRAIN_LOG_FILE, IDS_SVMTRAIN_LOG_FILE_DESCRIPTION, false),
        defaults::kLogFileName);
    RegisterBoolParameter(
        Text(kScaleValuesID, IDS_SVMTRAIN_SCALE_VALUES, IDS_SVMTRAIN_SCALE_VALUES_DESCRIPTION).run_time(false),
        defaults::kScaleValues);
    RegisterDoubleParameter(
        Text(kLowerBoundID, IDS_SVMTRAIN_LOWER_BOUND, IDS_SVMTRAIN_LOWER_BOUND_DESCRIPTION).run_time(false),
        defaults::kLowerBound);
    RegisterDoubleParameter(
        Text(kUpperBoundID, IDS_SVMTRAIN_UPPER_BOUND, IDS_SVMTRAIN_UPPER_BOUND_DESCRIPTION).run_time(false),
        defaults::kUpperBound);

    SetActivatingInput(kInput, true);
    BindParameters();
}

void CSVMTrain::CheckSignature()
{
    GetInputSignature(kInput);
    GetOutputSignature(kTrainedFlag);
    GetParameterDatatype<ITrigger>(kTrainModelID);
    BindParameters();
    SetActivatingInput(kInput, true);
}

void CSVMTrain::BindParameters()
{
    m_svmType = GetParameterDatatype<IInt>(kSvmTypeID);
    m_kernelType = GetParameterDatatype<IInt>(kKernelTypeID);
    m_degree = GetParameterDatatype<IDouble>(kDegreeID);
    m_gamma = GetParameterDatatype<IDouble>(kGammaID);
    m_coeff0 = GetParameterDatatype<IDouble>(kCoeff0ID);
    m_epsilon = GetParameterDatatype<IDouble>(kEpsilonID);
    m_cacheSize = GetParameterDatatype<IDouble>(kCacheSizeID);
    m_c = GetParameterDatatype<IDouble>(kCID);
    m_nu = GetParameterDatatype<IDouble>(kNuID);
    m_p = GetParameterDatatype<IDouble>(kPID);
    m_shrinking = GetParameterDatatype<IBool>(kShrinkingID);
    m_probability = GetParameterDatatype<IBool>(kProbabilityID);
    m_modelFileName = GetParameterDatatype<IString>(kModelFileNameID);
    m_trainingMode = GetParameterDatatype<IInt>(kTrainingModeID);
    m_enableMaxSize = GetParameterDatatype<IBool>(kEnableMaxSizeID);
    m_maxSize = GetParameterDatatype<IInt>(kMaxSizeID);
    m_enableLog = GetParameterDatatype<IBool>(kEnableLogID);
    m_logFileName = GetParameterDatatype<IString>(kLogFileNameID);
    m_scaleValues = GetParameterDatatype<IBool>(kScaleValuesID);
    m_lowerBound = GetParameterDatatype<IDouble>(kLowerBoundID);
    m_upperBound = GetParameterDatatype<IDouble>(kUpperBoundID);
    m_libsvmType = SvmTypeOf(m_svmType->GetValue());
    m_libsvmKernel = KernelTypeOf(m_kernelType->GetValue());
}

void CSVMTrain::DoneSignature()
{
    m_svmType = m_kernelType = m_trainingMode = m_maxSize = nullptr;
    m_degree = m_gamma = m_coeff0 = m_epsilon = m_cacheSize = m_c = m_nu = m_p = nullptr;
    m_lowerBound = m_upperBound = nullptr;
    m_shrinking = m_probability = m_enableMaxSize = m_enableLog = m_scaleValues = nullptr;
    m_modelFileName = m_logFileName = nullptr;
}

bool CSVMTrain::OnChangingParameter(const std::string& id, IDatatype* value)
{
    try {
        if (id == kLowerBoundID && interface_cast<IDouble>(value)->GetValue() >= m_upperBound->GetValue()) {
            NotifyError("CSVMTrain::OnChangingParameter -- The lower bound is greater than the upper bound. The old "
                        "values will be kept.\n");
            return false;
        }
        if (id == kUpperBoundID && interface_cast<IDouble>(value)->GetValue() <= m_lowerBound->GetValue()) {
            NotifyError("CSVMTrain::OnChangingParameter -- The upper bound is lower than the lower bound. The old "
                        "values will be kept.\n");
            return false;
        }
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CSVMTrain::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kTrainModelID)
            RequestTraining();
        else
            ApplyEnablingRules(id);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

void CSVMTrain::ApplyEnablingRules(const std::string& id)
{
    if (id == kSvmTypeID) {
        const std::int32_t v = m_svmType->GetValue();
        m_libsvmType = SvmTypeOf(v);
        EnableParameter(kCID, v == 0 || v == 3 || v == 4);
        EnableParameter(kNuID, v == 1 || v == 2 || v == 4);
        EnableParameter(kPID, v == 3);
    } else if (id == kKernelTypeID) {
        const std::int32_t v = m_kernelType->GetValue();
        m_libsvmKernel = KernelTypeOf(v);
        EnableParameter(kDegreeID, v == 1);
        EnableParameter(kGammaID, v != 0);
        EnableParameter(kCoeff0ID, v == 1 || v == 3);
    } else if (id == kEnableMaxSizeID) {
        EnableParameter(kMaxSizeID, m_enableMaxSize->GetValue());
    } else if (id == kEnableLogID) {
        EnableParameter(kLogFileNameID, m_enableLog->GetValue());
    } else if (id == kScaleValuesID) {
        const bool scale = m_scaleValues->GetValue();
        EnableParameter(kLowerBoundID, scale);
        EnableParameter(kUpperBoundID, scale);
        DeclareRanges(scale);
    }
}

void CSVMTrain::DeclareRanges(bool scale)
{
    const bool declared = FindOutputSignature(kRanges) != nullptr;
    if (scale == declared)
        return;
    if (scale) {
        // Declared again so that the outputs keep their order.
        Signature().RemoveOutput(kTrainedFlag);
        RegisterOutput(kTrainedFlag, IDS_SVMTRAIN_TRAINED, IDS_SVMTRAIN_TRAINED_DESCRIPTION, kKernel, "int");
        RegisterOutput(kRanges, IDS_SVMTRAIN_RANGES, IDS_SVMTRAIN_RANGES_DESCRIPTION, kKernel, kDoubleMatrix);
    } else {
        Signature().RemoveOutput(kRanges);
    }
    FireSignatureChanged();
}

bool CSVMTrain::OnInit()
{
    try {
        m_input = GetInputDatatype<IDoubleMatrix>(kInput);
        const IMatrix<double>& input = MatrixView<double>(m_input);
        m_columns = input.GetCols();
        if (m_columns < 1) {
            NotifyError("CSVMTrain::Init -- The input matrix has no label column.\n");
            return false;
        }
        m_trainedOutput = GetOutputDatatype<IInt>(kTrainedFlag);
        m_rangesOutput = nullptr;
        if (m_scaleValues->GetValue()) {
            m_rangesOutput = GetOutputDatatype<IDoubleMatrix>(kRanges);
            InitMatrix(m_rangesOutput, kDoubleMatrix, m_columns - 1, 2);
        }
        const std::lock_guard<std::mutex> lock(m_dataLock);
        m_trained = false;
        m_largestIndex = 0;
        m_seenInput = false;
        const std::int32_t reserved =
            m_enableMaxSize->GetValue() ? m_maxSize->GetValue() : svm_train_defaults::kReservedRows;
        const auto rows = static_cast<std::size_t>(std::clamp(reserved, 0, kMostReservedRows));
        m_active.clear();
        m_pending.clear();
        m_active.reserve(rows);
        m_pending.reserve(rows);
        m_receiving = &m_active;
        m_ranges.resize(static_cast<std::size_t>(m_columns - 1));
        if (m_enableLog->GetValue()) {
            // A regular file only: a FIFO is not waited on, a folder or a device refused.
            m_log = tqc::OpenRegularFileForWriting(m_logFileName->GetValue(), false);
            m_logPath = m_logFileName->GetValue();
            m_logFailed = false;
            if (!m_log) {
                std::string reason = tqc::RegularFileRefusal(m_logPath);
                NotifyFileFailure(*this,
                                  "CSVMTrain::Init -- Could not open the specified log file. Please check if the path "
                                  "is correct.",
                                  m_logPath, FileUse::Write, MESSAGE_LEVEL_ERROR, reason);
                return false;
            }
        }
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CSVMTrain::OnExecute()
{
    bool full = false;
    try {
        const std::lock_guard<std::mutex> lock(m_dataLock);
        const bool trained = m_trained;
        m_trainedOutput->SetValue(trained ? 1 : 0);
        Stamp(m_trainedOutput);
        const TIME inputTime = m_input->GetCreationTime();
        const bool newInput = !m_seenInput || inputTime != m_lastInputTime;
        if (trained) {
            m_trained = false;
            if (m_rangesOutput)
                PublishRanges();
        }
        // Only a new input brings rows: the activation that publishes a model
        // (requested by the training) or that repeats an input adds none,
        // and one that publishes a model and brings a new input keeps them.
        std::int32_t added = 0;
        if (newInput) {
            added = AddRows();
            m_lastInputTime = inputTime;
            m_seenInput = true;
        }
        // Only new rows force a training: a full set would otherwise train
        // again at each activation that publishes its model, for ever.
        full = added > 0 && m_enableMaxSize->GetValue() &&
               m_receiving->size() >= static_cast<std::size_t>(std::max(m_maxSize->GetValue(), 0));
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    // Without the data lock: the running training holds it to its end.
    if (full) {
        try {
            RequestTraining();
        } catch (const IException& e) {
            NotifyDebug("%s", e.GetDescription());
        }
    }
    return true;
}

std::int32_t CSVMTrain::AddRows()
{
    const IMatrix<double>& input = MatrixView<double>(m_input);
    if (input.GetCols() != m_columns) {
        NotifyError("CSVMTrain::Execute -- The input matrix has %d columns instead of %d: its rows are not added.\n",
                    input.GetCols(), m_columns);
        return 0;
    }
    FeatureRanges* ranges = m_scaleValues->GetValue() ? &m_ranges : nullptr;
    std::int32_t added = 0;
    std::int32_t refused = 0;
    for (std::int32_t k = 0; k < input.GetRows(); ++k) {
        const double* row = input.GetRowData(k);
        // LIBSVM trains a model of NaN on such a row (and the ranges of the
        // scaling would take it in as well).
        if (!AllFinite(row, m_columns)) {
            ++refused;
            continue;
        }
        NodeArray nodes = MakeNodes(row, m_columns, m_largestIndex, ranges);
        if (!nodes) {
            NotifyError("CSVMTrain::Execute -- Cannot allocate memory for input data.\n");
            continue;
        }
        m_receiving->rows.push_back(std::move(nodes));
        m_receiving->labels.push_back(row[0]);
        ++added;
    }
    if (refused > 0)
        NotifyError("CSVMTrain::Execute -- %d of the %d input rows hold a label or a feature that is not a finite "
                    "number: they are not added to the training set.\n",
                    refused, input.GetRows());
    return added;
}

void CSVMTrain::PublishRanges()
{
    IMatrix<double>& ranges = MatrixView<double>(m_rangesOutput);
    for (std::int32_t j = 0; j + 1 < m_columns && j < ranges.GetRows(); ++j) {
        ranges.SetValue(j, 0, m_ranges.minimum[static_cast<std::size_t>(j)]);
        ranges.SetValue(j, 1, m_ranges.maximum[static_cast<std::size_t>(j)]);
    }
    Stamp(m_rangesOutput);
}

CSVMTrain::Settings CSVMTrain::TakeSettings() const
{
    Settings settings;
    svm_parameter& p = settings.parameters;
    p.svm_type = m_libsvmType;
    p.kernel_type = m_libsvmKernel;
    p.degree = static_cast<int>(std::lround(m_degree->GetValue()));
    p.gamma = m_gamma->GetValue();
    p.coef0 = m_coeff0->GetValue();
    p.cache_size = m_cacheSize->GetValue();
    p.eps = m_epsilon->GetValue();
    p.C = m_c->GetValue();
    p.nr_weight = 0;
    p.weight_label = nullptr;
    p.weight = nullptr;
    p.nu = m_nu->GetValue();
    p.p = m_p->GetValue();
    p.shrinking = m_shrinking->GetValue() ? 1 : 0;
    p.probability = m_probability->GetValue() ? 1 : 0;
    settings.modelFile = m_modelFileName->GetValue();
    settings.oneShot = m_trainingMode->GetValue() == kOneShot;
    settings.scale = m_scaleValues->GetValue();
    settings.lower = m_lowerBound->GetValue();
    settings.upper = m_upperBound->GetValue();
    return settings;
}

void CSVMTrain::RequestTraining()
{
    const std::lock_guard<std::mutex> lock(m_requestLock);
    if (!m_worker)
        m_worker = std::make_unique<tqc::worker_thread>("SVM Train");
    if (m_queued) {
        // A training that has not started is dropped; a running one ends first.
        m_queued->try_abort();
        try {
            m_queued->wait();
        } catch (const tqc::worker_thread_types::exception&) {
        }
        m_queued.reset();
    }
    m_queued = m_worker->async_execute(boost::bind(&CSVMTrain::Train, this, TakeSettings()));
}

void CSVMTrain::Train(const Settings& settings)
{
    const std::lock_guard<std::mutex> lock(m_dataLock);
    const ProgressToLog progress(m_log);
    if (m_active.size() == 0) {
        NotifyError("CSVMTrain::Execute -- The training set is empty: no model is trained.\n");
        return;
    }
    m_receiving = &m_pending;

    std::vector<NodeArray> scaled;
    std::vector<svm_node*> x;
    x.reserve(m_active.size());
    if (settings.scale) {
        scaled.reserve(m_active.size());
        for (const NodeArray& row : m_active.rows) {
            scaled.push_back(ScaledNodes(row.get(), m_ranges, settings.lower, settings.upper));
            if (!scaled.back()) {
                NotifyError("CSVMTrain::Execute -- Cannot allocate memory for input data.\n");
                return;
            }
            x.push_back(scaled.back().get());
        }
    } else {
        for (const NodeArray& row : m_active.rows)
            x.push_back(row.get());
    }

    if (m_log) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::fprintf(m_log, "Training started on %d-%d-%d, %d:%d:%d. \n", local.tm_year + 1900, local.tm_mon + 1,
                     local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    }

    svm_problem problem{};
    problem.l = static_cast<int>(m_active.size());
    problem.y = m_active.labels.data();
    problem.x = x.data();
    svm_parameter parameters = settings.parameters;
    parameters.gamma = EffectiveGamma(parameters.gamma, m_largestIndex);

    const std::string refusal = CheckParameters(problem, parameters);
    if (!refusal.empty()) {
        NotifyError("CSVMTrain::Execute -- LIBSVM refuses the parameters: %s.\n", refusal.c_str());
        CheckLog();
        return;
    }
    Model model(svm_train(&problem, &parameters));
    CheckLog();
    if (!model) {
        NotifyError("CSVMTrain::Execute -- Error in training the SVM.\n");
        return;
    }
    // The model points into the node arrays: it goes before the scaled copies.
    errno = 0;
    const bool saved = SaveModel(settings.modelFile, *model);
    const int refused = errno;
    model.reset();
    svm_destroy_param(&parameters);
    if (!saved) {
        // The library's refused write (a full disk, the file-size limit) when
        // the path itself shows nothing wrong.
        NotifyFileFailure(*this, "CSVMTrain::Execute -- Error in saving the SVM model.", settings.modelFile,
                          FileUse::Write, MESSAGE_LEVEL_ERROR, refused != 0 ? std::strerror(refused) : "");
        return;
    }
    m_trained = true;
    RequestActivation();

    if (settings.oneShot) {
        m_active.clear();
        m_active.append(m_pending);
        m_largestIndex = 0;
        m_ranges.first = true;
    } else {
        m_active.append(m_pending);
    }
    m_pending.clear();
    m_receiving = &m_active;
}

void CSVMTrain::CheckLog()
{
    if (!m_log)
        return;
    errno = 0;
    if (std::fflush(m_log) == 0 && !std::ferror(m_log))
        return;
    const int refused = errno;
    std::clearerr(m_log);
    if (std::exchange(m_logFailed, true))
        return;
    NotifyFileFailure(*this, "CSVMTrain::Execute -- Cannot write the log file", m_logPath, FileUse::Written,
                      MESSAGE_LEVEL_ERROR, refused != 0 ? std::strerror(refused) : "");
}

void CSVMTrain::StopWorker()
{
    std::unique_ptr<tqc::worker_thread> worker;
    {
        const std::lock_guard<std::mutex> lock(m_requestLock);
        if (m_queued)
            m_queued->try_abort();
        m_queued.reset();
        worker = std::move(m_worker);
    }
    if (worker)
        worker->abort_and_wait();
}

void CSVMTrain::OnDone()
{
    // The worker ends before the log and the lists it uses.
    StopWorker();
    const std::lock_guard<std::mutex> lock(m_dataLock);
    if (m_log) {
        std::fclose(m_log);
        m_log = nullptr;
    }
    m_active.clear();
    m_pending.clear();
    m_receiving = &m_active;
    m_input = nullptr;
    m_trainedOutput = nullptr;
    m_rangesOutput = nullptr;
}

}  // namespace Qev
