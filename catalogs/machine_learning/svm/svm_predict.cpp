#include "catalogs/machine_learning/svm/svm_predict.h"

#include <new>

#include "catalogs/machine_learning/ml_messages.h"
#include "common/files/files.h"
#include "sdk/block_files.h"

namespace Qev {

namespace {

using namespace ml;
namespace defaults = svm_predict_defaults;

constexpr const char* kInput = "InputMatrix";
constexpr const char* kOutput = "OutputVector";
constexpr const char* kProbabilityOutput = "ProbVector";
constexpr const char* kModelFileNameID = "ModelFileName";
constexpr const char* kRefreshModelID = "RefreshModel";
constexpr const char* kProbabilitiesID = "Probabilities";
constexpr const char* kTextFiles = "Text files (*.txt)|*.txt|All files (*.*)|*.*||";

}  // namespace

CSVMPredict::CSVMPredict(const OBJECT_CREATIONCTX* context) : CMachineLearningBlock(context) { ActivateOn({}); }

void CSVMPredict::InitSignature()
{
    RegisterKernelInput(pin_info(kInput).name(IDS_SVM_INPUT).description(IDS_SVM_INPUT_DESCRIPTION).required(true),
                        kDoubleMatrix);
    RegisterOutput(kOutput, IDS_SVM_OUTPUT, IDS_SVM_OUTPUT_DESCRIPTION, kKernel, kDoubleMatrix);
    pin_info file(kModelFileNameID);
    file.name(IDS_SVM_MODEL_FILE).description(IDS_SVM_MODEL_FILE_DESCRIPTION);
    file.filename(true).filter(kTextFiles).save_mode(false);
    m_modelFileName = RegisterStringParameter(file, defaults::kModelFileName);
    RegisterParameter(pin_info(kRefreshModelID)
                          .name(IDS_SVM_REFRESH_MODEL)
                          .description(IDS_SVM_REFRESH_MODEL_DESCRIPTION)
                          .trigger_type()
                          .design_time(false)
                          .run_time(true));
    m_probabilitiesParameter = RegisterBoolParameter(pin_info(kProbabilitiesID)
                                                         .name(IDS_SVM_PROBABILITIES)
                                                         .description(IDS_SVM_PROBABILITIES_DESCRIPTION)
                                                         .run_time(false),
                                                     defaults::kProbabilities);
    SetActivatingInput(kInput, true);
}

void CSVMPredict::CheckSignature()
{
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
    m_modelFileName = GetParameterDatatype<IString>(kModelFileNameID);
    m_probabilitiesParameter = GetParameterDatatype<IBool>(kProbabilitiesID);
    SetActivatingInput(kInput, true);
}

void CSVMPredict::DoneSignature()
{
    m_modelFileName = nullptr;
    m_probabilitiesParameter = nullptr;
}

void CSVMPredict::DeclareProbabilities(bool declared)
{
    if (declared == (FindOutputSignature(kProbabilityOutput) != nullptr))
        return;
    if (declared)
        RegisterOutput(kProbabilityOutput, IDS_SVM_PROBABILITY_OUTPUT, IDS_SVM_PROBABILITY_OUTPUT_DESCRIPTION, kKernel,
                       kDoubleMatrix);
    else
        Signature().RemoveOutput(kProbabilityOutput);
    FireSignatureChanged();
}

bool CSVMPredict::GivesProbabilities(const svm_model& model, const char* hook, std::int32_t& width)
{
    // A one-class model is told apart first: LIBSVM keeps no probabilities
    // for one anyway.
    const int type = svm_get_svm_type(&model);
    if (type == ONE_CLASS) {
        width = 2;
        NotifyError("CSVMBlock::%s -- Cannot return probability values. The loaded model is a one-class model.\n",
                    hook);
        return false;
    }
    width = type == EPSILON_SVR || type == NU_SVR ? 1 : svm_get_nr_class(&model);
    if (!svm_check_probability_model(&model)) {
        NotifyError("CSVMBlock::%s -- Cannot return probability values. The loaded model does not contain "
                    "probability information.\n",
                    hook);
        return false;
    }
    return true;
}

bool CSVMPredict::OnInit()
{
    try {
        m_input = GetInputDatatype<IDoubleMatrix>(kInput);
        const IMatrix<double>& input = MatrixView<double>(m_input);
        m_rows = input.GetRows();
        m_columns = input.GetCols();
        m_output = GetOutputDatatype<IDoubleMatrix>(kOutput);
        InitMatrix(m_output, kDoubleMatrix, m_rows, 1);
        const std::string name = m_modelFileName->GetValue();
        std::string refusal;
        SharedModel model = LoadModel(name, refusal);
        if (!model) {
            NotifyFileFailure(*this, ("CSVMBlock::Init -- Cannot open model file: " + name + ".").c_str(), name,
                              FileUse::Read, MESSAGE_LEVEL_ERROR, refusal);
            return false;
        }
        try {
            m_nodes.assign(static_cast<std::size_t>(m_columns) + 1, svm_node{-1, 0.0});
        } catch (const std::bad_alloc&) {
            NotifyError("CSVMBlock::Init -- Cannot allocate memory for input data.\n");
            return false;
        }
        bool probabilities = m_probabilitiesParameter->GetValue();
        m_probabilityOutput = nullptr;
        if (probabilities) {
            m_width = 1;
            probabilities = GivesProbabilities(*model, "Init", m_width);
            m_probabilityOutput = GetOutputDatatype<IDoubleMatrix>(kProbabilityOutput);
            InitMatrix(m_probabilityOutput, kDoubleMatrix, m_rows, m_width);
        }
        const std::lock_guard<std::mutex> lock(m_predictionLock);
        m_prediction = {std::move(model), probabilities};
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CSVMPredict::OnExecute()
{
    try {
        Prediction prediction;
        {
            const std::lock_guard<std::mutex> lock(m_predictionLock);
            prediction = m_prediction;
        }
        if (!prediction.model)
            return true;
        const IMatrix<double>& input = MatrixView<double>(m_input);
        if (input.GetRows() != m_rows || input.GetCols() != m_columns) {
            NotifyError("CSVMBlock::Execute -- The input matrix is %d x %d instead of %d x %d: nothing is predicted.\n",
                        input.GetRows(), input.GetCols(), m_rows, m_columns);
            return true;
        }
        IMatrix<double>& output = MatrixView<double>(m_output);
        IMatrix<double>* probabilities =
            prediction.probabilities ? &MatrixView<double>(m_probabilityOutput) : nullptr;
        for (std::int32_t i = 0; i < m_rows; ++i) {
            FillFeatureNodes(input.GetRowData(i), m_columns, m_nodes.data());
            const svm_model* model = prediction.model.get();
            const double value = probabilities
                                     ? svm_predict_probability(model, m_nodes.data(), probabilities->GetRowData(i))
                                     : svm_predict(model, m_nodes.data());
            output.SetValue(i, 0, value);
        }
        Stamp(m_output);
        if (probabilities)
            Stamp(m_probabilityOutput);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CSVMPredict::RefreshModel()
{
    const std::string name = m_modelFileName->GetValue();
    std::string refusal;
    SharedModel model = LoadModel(name, refusal);
    if (!model) {
        NotifyFileFailure(*this,
                          ("CSVMBlock::OnChangedParameter -- Cannot open model file: " + name +
                           ". The old model will be kept.")
                              .c_str(),
                          name, FileUse::Read, MESSAGE_LEVEL_ERROR, refusal);
        return;
    }
    bool probabilities = false;
    if (m_probabilitiesParameter->GetValue()) {
        std::int32_t width = 1;
        probabilities = GivesProbabilities(*model, "OnChangedParameter", width);
        if (probabilities && (!m_probabilityOutput || width != m_width)) {
            NotifyError("CSVMBlock::OnChangedParameter -- The loaded model gives %d probability values instead of %d: "
                        "no probability values are returned.\n",
                        width, m_width);
            probabilities = false;
        }
    }
    {
        const std::lock_guard<std::mutex> lock(m_predictionLock);
        m_prediction = {std::move(model), probabilities};
    }
    NotifyMessage(1, "CSVMBlock::OnChangedParameter -- SVM model updated.\n");
}

void CSVMPredict::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kRefreshModelID)
            RefreshModel();
        else if (id == kProbabilitiesID)
            DeclareProbabilities(m_probabilitiesParameter->GetValue());
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

void CSVMPredict::OnDone()
{
    {
        const std::lock_guard<std::mutex> lock(m_predictionLock);
        m_prediction = {};
    }
    m_nodes.clear();
    m_input = m_output = m_probabilityOutput = nullptr;
}

}  // namespace Qev
