#include "catalogs/machine_learning/som/kohonen_map.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "qev/IInitInfos.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {

using namespace ml;
namespace defaults = kohonen_map_defaults;

constexpr const char* kInput = "KohonenMapInput";
constexpr const char* kMapID = "KohonenMapParameterMatrix";
constexpr const char* kPatternLengthID = "KohonenMapParameterInputPatternLength";
constexpr const char* kPatternLengthWhat = "an input pattern length of";
constexpr const char* kStatusID = "KohonenMapParameterStatus";
constexpr const char* kTrainID = "KohonenMapParameterTrain";
constexpr const char* kRunID = "KohonenMapParameterRun";
constexpr const char* kResetMapID = "KohonenMapParameterResetMap";
constexpr const char* kResetClassesID = "KohonenMapParameterResetClasses";
constexpr const char* kResetNimbraID = "KohonenMapParameterResetNimbra";
constexpr const char* kProvideMapID = "KohonenMapParameterProvideMap";
constexpr const char* kProvideClassesID = "KohonenMapParameterProvideClasses";
constexpr const char* kRowsID = "KohonenMapParameterRows";
constexpr const char* kColsID = "KohonenMapParameterCols";
constexpr const char* kIterationsID = "KohonenMapParameterIterations";
constexpr const char* kClassesID = "KohonenMapParameterClasses";
constexpr const char* kClassMatrixID = "KohonenMapParameterClassMatrix";
constexpr const char* kUseClassesID = "KohonenMapParameterUseClasses";
constexpr const char* kCustomParametersID = "KohonenMapParameterCustomParameters";
constexpr const char* kEnableUnpredictableID = "KohonenMapParameterEnableUnpredictable";
constexpr const char* kRadiusID = "KohonenMapParameterRadius";
constexpr const char* kLearningRateID = "KohonenMapParameterLearningRate";
constexpr const char* kMapOutput = "KohonenMapOutputMap";
constexpr const char* kPointOutput = "KohonenMapOutputPoint";
constexpr const char* kClassOutput = "KohonenMapOutputClass";
constexpr const char* kMapMatrixOutput = "KohonenMapOutputMapMatrix";
constexpr const char* kClassMatrixOutput = "KohonenMapOutputClassMatrix";

constexpr std::int32_t kTraining = 0;
constexpr std::int32_t kRunning = 1;
constexpr std::int32_t kUnpredictableEnabled = 0;

constexpr const char* kProvidedOnTrigger = "This output is provided only when the corresponding parameter is triggered.";

pin_info Trigger(const char* id, const char* name, const char* description)
{
    return pin_info(id).name(name).description(description).trigger_type().design_time(false).run_time(true);
}

pin_info DoubleMatrixParameter(const char* id, const char* name, const char* description)
{
    return pin_info(id).name(name).description(description).type_catalog_id(kKernel).type_class_id(kDoubleMatrix);
}

// A Nimbra corner: its grid position and the weights of the nodes near it.
struct NimbraCorner {
    bool atBottom;
    bool atRight;
    double weights[4];
};

constexpr NimbraCorner kNimbraCorners[] = {
    {false, true, {1.0, 1.0, 1.0, 0.58}},
    {false, false, {0.59, 0.65, 0.75, 1.0}},
    {true, false, {0.0, 0.0, 0.25, 0.0}},
    {true, true, {0.04, 0.2, 0.0, 0.37}},
};
constexpr std::int32_t kNimbraReach = 10;

}  // namespace

CKohonenMap::CKohonenMap(const OBJECT_CREATIONCTX* context) : CMachineLearningBlock(context) { ActivateOn({}); }

void CKohonenMap::InitSignature()
{
    RegisterKernelInput(pin_info(kInput).name("Input Pattern").description(
                            "A vector (single row matrix) consisting of the Kohonen Map input values. Matrix row "
                            "length must be equal to the Kohonen Map node weights vector length."),
                        kDoubleMatrix);
    RegisterParameter(DoubleMatrixParameter(
                          kMapID, "Kohonen Map",
                          "This parameter contains the Kohonen Map and cannot be edited. Its dimensions depend on the "
                          "Kohonen Map dimensions and the input pattern dimension (width=kohonen map width; "
                          "height=kohonen map height * input pattern dimension). It allows us to easily save and load "
                          "the map.")
                          .run_time(true));
    // The nodes' weights and the map matrix hold a value of the pattern each:
    // the length is bounded by the shared limits, and the whole map by the
    // largest buffer (StackedRows).
    pin_info patternLength(kPatternLengthID);
    patternLength.name("Input Pattern Length")
        .description("This is the length of the input pattern vector. Please be sure that you provide an input "
                     "pattern (row matrix) with the specified length.");
    patternLength.int_domain(true)
        .lower_bound(defaults::kMinPatternLength, true)
        .upper_bound(limits::kMaxPatternLength, true).bounds(BOUNDED_MEMORY, limits::kMaxPatternLength);
    RegisterIntParameter(patternLength, defaults::kPatternLength);
    RegisterIntParameter(pin_info(kStatusID)
                             .name("Status")
                             .description("This is the current status of the Kohonen Map.")
                             .enabled(false)
                             .combo({"training", "running"}, true, true),
                         kTraining);
    RegisterParameter(Trigger(kTrainID, "Train", "The Kohonen Map status is set to training."));
    RegisterParameter(Trigger(kRunID, "Run", "The Kohonen Map status is set to running."));
    RegisterParameter(Trigger(kResetMapID, "Reset map", "The Kohonen Map is re-initialized and re-trained."));
    RegisterParameter(Trigger(kResetClassesID, "Reset classes", "The classes matrix is re-initialized."));
    RegisterParameter(Trigger(kResetNimbraID, "Reset Nimbra",
                              "The Kohone Map is re-initialized to the starting state for the Nimbra demo."));
    RegisterParameter(Trigger(kProvideMapID, "Provide the Kohonen Map as output",
                              "When this event is triggered the internal Kohonen Map is provided as output on the "
                              "corresponding pin."));
    RegisterParameter(Trigger(kProvideClassesID, "Provide the classes matrix as output",
                              "When this event is triggered the classes matrix parameter is provided as output on the "
                              "corresponding pin."));
    // The sides of the map, whose nodes each hold a pattern: one past the
    // largest is refused, one below 1 kept at 1 (ClampSide).
    RegisterIntParameter(pin_info(kRowsID)
                             .name("Rows")
                             .description("The Kohonen Map number of rows.")
                             .bounds(BOUNDED_MEMORY, defaults::kMaxSide),
                         defaults::kRows);
    RegisterIntParameter(pin_info(kColsID)
                             .name("Columns")
                             .description("The Kohonen Map number of columns.")
                             .bounds(BOUNDED_MEMORY, defaults::kMaxSide),
                         defaults::kCols);
    RegisterIntParameter(pin_info(kIterationsID)
                             .name("Iterations")
                             .description("The number of iterations performed during the training phase before "
                                          "switching to the running phase.")
                             .run_time(true),
                         defaults::kIterations);
    // A class is a block of rows of the class matrix, a bin of every node's
    // histogram: as many as a classifier has (a set while the map runs
    // resizes the matrix on the engine's thread).
    pin_info classes(kClassesID);
    classes.name("Number of classes").description("The number of classes used to classify the input pattern.");
    classes.int_domain(true).lower_bound(0, true).upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    RegisterIntParameter(classes, defaults::kClasses);
    RegisterParameter(DoubleMatrixParameter(
                          kClassMatrixID, "Class Matrix",
                          "This parameter contains the histograms of the classes for each node. Its dimensions depend "
                          "on the Kohonen Map dimensions and the number of classes (width=kohonen map width; "
                          "height=kohonen map height * number of classes). It allows us to easily save and load the "
                          "map.")
                          .run_time(true));
    RegisterBoolParameter(pin_info(kUseClassesID)
                              .name("Use classes")
                              .description("If yes, the input pattern is expected to end with the classes to which "
                                           "the pattern belongs to and the classes matrix is used."),
                          false);
    RegisterBoolParameter(pin_info(kCustomParametersID)
                              .name("Custom Parameters")
                              .description("If true, the influence radius of the input pattern and the learning rate "
                                           "of the Kohonen Map are provided by the user, if false they are "
                                           "automatically determined during the training phase."),
                          false);
    RegisterIntParameter(pin_info(kEnableUnpredictableID)
                             .name("Enable unpredictable state")
                             .description("If enabled, when a node without a prevalent class is predicted the best "
                                          "matching class output is set to -1. If disabled, the best matching class "
                                          "output is set to the first of the equally prevailing classes.")
                             .run_time(true)
                             .combo({"true", "false"}, true, true),
                         kUnpredictableEnabled);
    RegisterOutput(pin_info(kMapOutput)
                       .name("Output Kohonen Map")
                       .description("This is a lebeled set in which every element is a 2D matrix; for the n-th "
                                    "matrix, the element (i,j) corresponds to the Kohonen Map cell (i,j) and "
                                    "represents the n-th weight value.")
                       .type_catalog_id(kKernel)
                       .type_class_id("labeled_set"));
    RegisterOutput(pin_info(kPointOutput)
                       .name("Best matching node")
                       .description("This is the best matching node.")
                       .type_catalog_id("base")
                       .type_class_id("point_2d_int"));
    RegisterKernelOutput(
        pin_info(kClassOutput).name("Best matching class").description("This is the best matching class."), "int");
    RegisterKernelOutput(
        pin_info(kMapMatrixOutput).name("Kohonen Map in matrix format").description(kProvidedOnTrigger),
        kDoubleMatrix);
    RegisterKernelOutput(pin_info(kClassMatrixOutput).name("Classes matrix").description(kProvidedOnTrigger),
                         kDoubleMatrix);
    SetActivatingInput(kInput, true);

    BindParameters();
    InitMatrix(m_mapParameter, kDoubleMatrix, defaults::kRows * defaults::kPatternLength, defaults::kCols);
    InitMatrix(m_classParameter, kDoubleMatrix, defaults::kRows * defaults::kClasses, defaults::kCols);
    m_pendingMap = m_pendingClasses = false;
    m_classInformation = false;
    ResetMap();
}

void CKohonenMap::BindParameters()
{
    m_mapParameter = GetParameterDatatype<IDoubleMatrix>(kMapID);
    m_patternLength = GetParameterDatatype<IInt>(kPatternLengthID);
    m_status = GetParameterDatatype<IInt>(kStatusID);
    m_rows = GetParameterDatatype<IInt>(kRowsID);
    m_cols = GetParameterDatatype<IInt>(kColsID);
    m_iterations = GetParameterDatatype<IInt>(kIterationsID);
    m_classes = GetParameterDatatype<IInt>(kClassesID);
    m_classParameter = GetParameterDatatype<IDoubleMatrix>(kClassMatrixID);
    m_useClasses = GetParameterDatatype<IBool>(kUseClassesID);
    m_customParameters = GetParameterDatatype<IBool>(kCustomParametersID);
    m_enableUnpredictable = GetParameterDatatype<IInt>(kEnableUnpredictableID);
    m_customRadius = FindParameterDatatype<IDouble>(kRadiusID);
    m_customLearningRate = FindParameterDatatype<IDouble>(kLearningRateID);
}

void CKohonenMap::CheckSignature()
{
    GetInputSignature(kInput);
    BindParameters();
    for (const char* id : {kMapOutput, kPointOutput, kClassOutput, kMapMatrixOutput, kClassMatrixOutput})
        GetOutputSignature(id);
    SetActivatingInput(kInput, true);
    m_pendingMap = m_pendingClasses = false;
}

void CKohonenMap::DoneSignature()
{
    m_mapParameter = nullptr;
    m_patternLength = nullptr;
}

double CKohonenMap::RadiusValue() const
{
    return m_customParameters->GetValue() && m_customRadius ? m_customRadius->GetValue() : defaults::kRadius;
}

double CKohonenMap::LearningRateValue() const
{
    return m_customParameters->GetValue() && m_customLearningRate ? m_customLearningRate->GetValue()
                                                                   : defaults::kLearningRate;
}

void CKohonenMap::CheckSizes()
{
    // Refused before anything is made of them: a patch file written without
    // the parameters' domains, or edited, may hold any count (a side set is
    // kept within its bounds, a stored one is not).
    limits::CheckStoredCount("KohonenMap: the input pattern length (\"KohonenMapParameterInputPatternLength\")",
                             Length(), defaults::kMinPatternLength, limits::kMaxPatternLength);
    limits::CheckStoredCount("KohonenMap: the number of classes (\"KohonenMapParameterClasses\")", Classes(), 0,
                             limits::kMaxDeclaredPins);
    for (const auto& [id, side] : {std::pair{kRowsID, Rows()}, std::pair{kColsID, Cols()}})
        limits::CheckStoredCount((std::string("KohonenMap: \"") + id + "\"").c_str(), side, defaults::kMinSide,
                                 defaults::kMaxSide);
}

void CKohonenMap::InitializeMap()
{
    // The nodes hold the pattern's values as the stacked map matrix does: a
    // length past it (refused when set, but kept by the parameter) is refused
    // here too, where a reset of the map allocated its nodes.
    CheckSizes();
    StackedRows(Length(), kPatternLengthWhat);
    m_map.Initialize(Cols(), Rows(), Cols(), Rows(), m_iterations->GetValue(), 0, Length());
}

bool CKohonenMap::CheckMapMatrix(const IMatrix<double>& matrix, std::int32_t& first, std::int32_t& last)
{
    if (first == -1)
        first = 0;
    if (last == -1)
        last = m_map.GetDimension() - 1;
    const std::int64_t rows = static_cast<std::int64_t>(last - first + 1) * m_map.GetRows();
    if (matrix.GetCols() != m_map.GetCols() || matrix.GetRows() != rows) {
        NotifyError("KohonenMap: SOM dimensions do not correspond to parameter or output matrix dimensions.\n");
        return false;
    }
    return true;
}

template <class F>
void CKohonenMap::ForEachWeight(std::int32_t first, std::int32_t last, F&& visit)
{
    const std::int32_t rows = m_map.GetRows();
    for (std::int32_t i = first; i <= last; ++i)
        for (std::int32_t r = 0; r < rows; ++r)
            for (std::int32_t c = 0; c < m_map.GetCols(); ++c) {
                std::vector<double>& weights = m_map.NodeAt(r, c).weights;
                const auto k = static_cast<std::size_t>(i);
                visit((i - first) * rows + r, c, k < weights.size() ? &weights[k] : nullptr);
            }
}

void CKohonenMap::LoadMap(IDatatype* datatype, std::int32_t first, std::int32_t last)
{
    if (m_map.GetInitialRadius() == 0.0)
        return;
    const IMatrix<double>& matrix = MatrixView<double>(datatype);
    if (!CheckMapMatrix(matrix, first, last))
        return;
    ForEachWeight(first, last, [&](std::int32_t row, std::int32_t col, double* weight) {
        if (weight)
            *weight = matrix.GetValue(row, col);
    });
}

void CKohonenMap::StoreMap(IDatatype* datatype, std::int32_t first, std::int32_t last)
{
    IMatrix<double>& matrix = MatrixView<double>(datatype);
    if (!CheckMapMatrix(matrix, first, last))
        return;
    ForEachWeight(first, last, [&](std::int32_t row, std::int32_t col, double* weight) {
        matrix.SetValue(row, col, weight ? *weight : -1.0);
    });
}

void CKohonenMap::PrepareOutputs()
{
    if (m_mapOutput) {
        counted<IMatrixInitInfo> element = NewInitInfo<IMatrixInitInfo>(kKernel, kDoubleMatrix);
        element->rows = Rows();
        element->columns = Cols();
        counted<ILabelledSetInitInfo> info = NewInitInfo<ILabelledSetInitInfo>(kKernel, "labeled_set");
        info->SetCatalogID(kKernel);
        info->SetClassID(kDoubleMatrix);
        info->SetInitInfo(element.get());
        m_mapOutput->Init(info.get());
    }
    if (m_componentMatrix)
        InitMatrix(m_componentMatrix.get(), kDoubleMatrix, Rows(), Cols());
    if (m_nodeClassMatrix)
        InitMatrix(m_nodeClassMatrix.get(), kDoubleMatrix, Rows(), Cols());
}

std::int32_t CKohonenMap::StackedRows(std::int32_t perNode, const char* what)
{
    // A stacked matrix of a row per node and value: a count below 0, or one
    // past the largest buffer (or int's rows), is refused, where the product
    // overflowed.
    const std::int64_t rows = std::int64_t{Rows()} * perNode;
    if (perNode < 0 || rows > std::numeric_limits<std::int32_t>::max() ||
        !limits::FitsBuffer(std::uint64_t(rows) * std::uint64_t(std::max(Cols(), 0)), sizeof(double)))
        throw CLogicExceptionImpl("KohonenMap: %s %d makes no map of %d x %d nodes within the largest buffer of "
                                  "%llu bytes.\n",
                                  what, perNode, Rows(), Cols(),
                                  static_cast<unsigned long long>(limits::kMaxBufferBytes));
    return static_cast<std::int32_t>(rows);
}

void CKohonenMap::ResizeParameterMatrices()
{
    ResizeMatrixKeeping(m_mapParameter, kDoubleMatrix, StackedRows(Length(), kPatternLengthWhat), Cols());
    ResizeMatrixKeeping(m_classParameter, kDoubleMatrix, StackedRows(Classes(), "a number of classes of"), Cols());
}

void CKohonenMap::ResetMap()
{
    InitializeMap();
    StoreMap(m_mapParameter);
    NotifyParameterValueChanged(kMapID, m_mapParameter);
}

void CKohonenMap::ResetClasses()
{
    IMatrix<double>& matrix = MatrixView<double>(m_classParameter);
    for (std::int32_t r = 0; r < matrix.GetRows(); ++r)
        for (std::int32_t c = 0; c < matrix.GetCols(); ++c)
            matrix.SetValue(r, c, 0.0);
    NotifyParameterValueChanged(kClassMatrixID, m_classParameter);
}

void CKohonenMap::ResetNimbra()
{
    if (Length() != 4) {
        NotifyError("KohonenMap: this operation is possible only if the input vector size is 4.\n");
        return;
    }
    InitializeMap();
    const std::int32_t rows = Rows();
    const std::int32_t cols = Cols();
    for (std::int32_t r = 0; r < rows; ++r)
        for (std::int32_t c = 0; c < cols; ++c) {
            const double* weights = nullptr;
            for (const NimbraCorner& corner : kNimbraCorners) {
                const double dr = static_cast<double>(r - (corner.atBottom ? rows : 0));
                const double dc = static_cast<double>(c - (corner.atRight ? cols : 0));
                if (static_cast<std::int32_t>(std::sqrt(dr * dr + dc * dc)) < kNimbraReach) {
                    weights = corner.weights;
                    break;
                }
            }
            std::vector<double>& node = m_map.NodeAt(r, c).weights;
            for (std::size_t j = 0; j < 4; ++j)
                node[j] = weights ? weights[j] : 0.0;
        }
    StoreMap(m_mapParameter);
}

void CKohonenMap::SetStatus(std::int32_t status)
{
    m_status->SetValue(status);
    NotifyParameterValueChanged(kStatusID, m_status);
}

void CKohonenMap::StartTraining()
{
    SetStatus(kTraining);
    m_map.SetLearningRate(m_customParameters->GetValue() ? LearningRateValue() : defaults::kLearningRate);
    m_map.SetIterationsAndStep(m_iterations->GetValue(), 0);
}

void CKohonenMap::StartRunning()
{
    SetStatus(kRunning);
    m_map.Stop();
}

void CKohonenMap::SwitchCustomParameters(bool custom)
{
    if (!custom) {
        RemoveParameter(kRadiusID);
        RemoveParameter(kLearningRateID);
        m_customRadius = m_customLearningRate = nullptr;
    } else if (!FindParameterDatatype<IDouble>(kRadiusID)) {
        m_customRadius = RegisterDoubleParameter(
            pin_info(kRadiusID).name("Custom radius value").description("Influence radius of the input pattern.")
                .run_time(true),
            defaults::kRadius);
        m_customLearningRate = RegisterDoubleParameter(
            pin_info(kLearningRateID)
                .name("Custom learning rate value")
                .description("Learning rate of the input pattern (how much the input pattern influences the samples "
                             "in the influence radius).")
                .run_time(true),
            defaults::kLearningRate);
    }
    FireSignatureChanged();
}

void CKohonenMap::ClampSide(const char* id, IInt* side)
{
    const std::int32_t value = side->GetValue();
    const std::int32_t clamped = std::clamp(value, defaults::kMinSide, defaults::kMaxSide);
    if (clamped != value)
        side->SetValue(clamped);
    NotifyParameterValueChanged(id, side);
}

void CKohonenMap::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kTrainID)
            StartTraining();
        else if (id == kRunID)
            StartRunning();
        else if (id == kResetMapID)
            ResetMap();
        else if (id == kResetClassesID)
            ResetClasses();
        else if (id == kResetNimbraID)
            ResetNimbra();
        else if (id == kProvideMapID)
            m_pendingMap = true;
        else if (id == kProvideClassesID)
            m_pendingClasses = true;
        if (id == kRowsID)
            ClampSide(kRowsID, m_rows);
        else if (id == kColsID)
            ClampSide(kColsID, m_cols);
        if (id == kColsID || id == kRowsID || id == kPatternLengthID || id == kClassesID) {
            PrepareOutputs();
            ResizeParameterMatrices();
            ResetMap();
            NotifyParameterValueChanged(kClassMatrixID, m_classParameter);
        } else if (id == kCustomParametersID) {
            SwitchCustomParameters(m_customParameters->GetValue());
            m_map.ResetLearningRate();
        } else if (id == kMapID) {
            LoadMap(m_mapParameter);
        } else if (id == kIterationsID) {
            m_map.SetIterations(m_iterations->GetValue());
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CKohonenMap::OnInit()
{
    try {
        // Every size the map is made of within its bounds before the input's
        // shape is compared with them or any matrix made.
        CheckSizes();
        const std::int32_t mapRows = StackedRows(Length(), kPatternLengthWhat);
        const std::int32_t classRows = StackedRows(Classes(), "a number of classes of");
        m_input = GetInputDatatype<IDoubleMatrix>(kInput);
        const IMatrix<double>& input = MatrixView<double>(m_input);
        if (input.GetRows() != 1) {
            NotifyError("KohonenMap: input pattern must be a single row matrix.\n");
            return false;
        }
        const std::int32_t n = input.GetCols();
        const std::int32_t length = Length();
        if (n != length && n != length + 1) {
            NotifyError("KohonenMap: input pattern length (%d) must match the corresponding parameter value (%d) or "
                        "that value +1 (%d).\n",
                        n, length, length + 1);
            return false;
        }
        m_classInformation = n == length + 1;
        if (m_classInformation)
            NotifyWarning("KohonenMap: input vector includes class information.\n");
        else
            NotifyWarning("KohonenMap: input vector does not include class information.\n");

        m_mapOutput = GetOutputDatatype<ILabelledSet>(kMapOutput);
        m_pointOutput = GetOutputDatatype<IPoint2DInt>(kPointOutput);
        m_classOutput = GetOutputDatatype<IInt>(kClassOutput);
        m_mapMatrixOutput = GetOutputDatatype<IDoubleMatrix>(kMapMatrixOutput);
        m_classMatrixOutput = GetOutputDatatype<IDoubleMatrix>(kClassMatrixOutput);
        m_customRadius = FindParameterDatatype<IDouble>(kRadiusID);
        m_customLearningRate = FindParameterDatatype<IDouble>(kLearningRateID);

        InitMatrix(m_mapMatrixOutput, kDoubleMatrix, mapRows, Cols());
        InitMatrix(m_classMatrixOutput, kDoubleMatrix, classRows, Cols());
        m_componentMatrix = NewDatatype<IDatatype>(kKernel, kDoubleMatrix);
        m_nodeClassMatrix = NewDatatype<IDatatype>(kKernel, kDoubleMatrix);
        PrepareOutputs();

        InitializeMap();
        m_map.SetLearningRate(LearningRateValue());
        LoadMap(m_mapParameter);
        m_pendingMap = m_pendingClasses = false;
        m_seenInput = false;
        m_reportedLabel = false;
        m_reportedNonFinite = false;
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

void CKohonenMap::CountClass(std::int32_t label, std::int32_t row, std::int32_t col)
{
    // Only labels 1..K have a row block of their own in the class matrix.
    if (label < 1 || label > Classes()) {
        if (!m_reportedLabel)
            NotifyWarning("KohonenMap: class label %d is outside 1 to %d: the pattern is not counted.\n", label,
                          Classes());
        m_reportedLabel = true;
        return;
    }
    IMatrix<double>& matrix = MatrixView<double>(m_classParameter);
    const std::int32_t matrixRow = Rows() * (label - 1) + row;
    if (matrixRow >= matrix.GetRows() || col >= matrix.GetCols())
        return;
    matrix.SetValue(matrixRow, col, std::trunc(matrix.GetValue(matrixRow, col)) + 1.0);
    NotifyParameterValueChanged(kClassMatrixID, m_classParameter);
}

void CKohonenMap::ClassifyNodes()
{
    const IMatrix<double>& counts = MatrixView<double>(m_classParameter);
    IMatrix<double>& classes = MatrixView<double>(m_nodeClassMatrix.get());
    const std::int32_t rows = Rows();
    const std::int32_t classCount = Classes();
    const bool unpredictable = m_enableUnpredictable->GetValue() == kUnpredictableEnabled;
    for (std::int32_t r = 0; r < rows; ++r)
        for (std::int32_t c = 0; c < Cols(); ++c) {
            std::int32_t best = 0;
            std::int32_t maximum = 0;
            for (std::int32_t k = 0; k < classCount; ++k) {
                const auto count = static_cast<std::int32_t>(counts.GetValue(k * rows + r, c));
                if (count > maximum) {
                    maximum = count;
                    best = k;
                }
            }
            double nodeClass = best + 1;
            if (unpredictable) {
                std::int32_t equal = 0;
                for (std::int32_t k = 0; k < classCount; ++k)
                    equal += static_cast<std::int32_t>(counts.GetValue(k * rows + r, c)) == maximum;
                nodeClass = classCount < 1 || equal != 1 ? -1.0 : best + 1;
            }
            classes.SetValue(r, c, nodeClass);
        }
}

bool CKohonenMap::OnExecute()
{
    try {
        const TIME inputTime = m_input->GetCreationTime();
        const bool newInput = !m_seenInput || inputTime != m_lastInputTime;
        m_seenInput = true;
        m_lastInputTime = inputTime;
        if (newInput) {
            const IMatrix<double>& input = MatrixView<double>(m_input);
            const std::int32_t length = Length();
            const std::int32_t columns = length + (m_classInformation ? 1 : 0);
            if (input.GetRows() != 1 || input.GetCols() != columns) {
                NotifyError("KohonenMap: the input pattern is %d x %d instead of 1 x %d: it is not used.\n",
                            input.GetRows(), input.GetCols(), columns);
                return true;
            }
            const double* row = input.GetRowData(0);
            // A value that is no finite number matches no node and would
            // spoil every weight it trains: the pattern is not used (it takes
            // no training step) and said once a run.
            for (std::int32_t c = 0; c < columns; ++c)
                if (!std::isfinite(row[c])) {
                    if (!m_reportedNonFinite)
                        NotifyWarning("KohonenMap: the input pattern holds %g in column %d: it is not used (the "
                                      "first such pattern of the run is told, no later one).\n",
                                      row[c], c + 1);
                    m_reportedNonFinite = true;
                    return true;
                }
            const std::span<const double> x(row, static_cast<std::size_t>(length));
            const std::int32_t label = m_classInformation ? static_cast<std::int32_t>(row[length]) : -1;

            const std::ptrdiff_t best = m_map.FindBestMatchingIndex(x);
            const std::int32_t bestRow = best < 0 ? 0 : static_cast<std::int32_t>(best / m_map.GetCols());
            const std::int32_t bestCol = best < 0 ? 0 : static_cast<std::int32_t>(best % m_map.GetCols());
            if (best >= 0) {
                m_pointOutput->SetPoint(bestCol, bestRow);
                Stamp(m_pointOutput);
            }
            if (m_status->GetValue() == kTraining) {
                const bool custom = m_customParameters->GetValue();
                if (!m_map.IsFinished() || custom)
                    m_map.TrainStep(x, length, custom, RadiusValue(), LearningRateValue());
                if (m_map.IsFinished())
                    SetStatus(kRunning);
            }
            if (m_useClasses->GetValue()) {
                if (best >= 0 && m_classInformation)
                    CountClass(label, bestRow, bestCol);
                ClassifyNodes();
                if (best >= 0) {
                    m_classOutput->SetValue(static_cast<std::int32_t>(
                        MatrixView<double>(m_nodeClassMatrix.get()).GetValue(bestRow, bestCol)));
                    Stamp(m_classOutput);
                }
            }
            // The collection hands its iterators over with a reference each.
            const counted<ILabelledSet::iterator_type> first(m_mapOutput->Begin());
            const counted<ILabelledSet::iterator_type> last(m_mapOutput->End());
            counted<ILabelledSet::iterator_type> erased(m_mapOutput->Erase(first.get(), last.get()));
            for (std::int32_t i = 0; i < length; ++i) {
                StoreMap(m_componentMatrix.get(), i, i);
                counted<ILabelledSet::iterator_type> added(
                    m_mapOutput->AddItem(std::to_string(i).c_str(), m_componentMatrix.get()));
            }
            Stamp(m_mapOutput);
        }
        if (m_pendingMap) {
            StoreMap(m_mapMatrixOutput);
            Stamp(m_mapMatrixOutput);
            m_pendingMap = false;
        }
        if (m_pendingClasses) {
            m_classMatrixOutput->CopyFrom(m_classParameter);
            Stamp(m_classMatrixOutput);
            m_pendingClasses = false;
        }
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

void CKohonenMap::OnDone()
{
    if (m_mapParameter)
        StoreMap(m_mapParameter);
    m_input = nullptr;
    m_componentMatrix = {};
    m_nodeClassMatrix = {};
    m_mapOutput = nullptr;
    m_mapMatrixOutput = nullptr;
}

}  // namespace Qev
