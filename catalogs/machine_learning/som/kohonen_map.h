#pragma once
// Kohonen Map ("kohonenmap"): trains a self-organising map on single-row
// double matrices (optionally ended by a class label) and, for every new
// pattern, outputs the best-matching node, the map as a labelled set of one
// R x C matrix per weight component and, with classes, the class that the
// best-matching node stands for. The map's weights and the per-node class
// histograms live in two matrix parameters, saved with the patch.
//
// R rows, C columns, pattern length L, K classes. Map matrix: R * L x C,
// element (i * R + r, c) weight i of node (r, c). Class matrix: R * K x C,
// element (k * R + r, c) the count of patterns of class k + 1 that hit (r, c).
// A class label outside 1..K is not counted (reported once per run).
//
// Input:      KohonenMapInput (double-matrix, 1 x L or 1 x L + 1; activates)
// Outputs:    KohonenMapOutputMap (labeled_set), KohonenMapOutputPoint
//             (point_2d_int, column and row), KohonenMapOutputClass (int),
//             KohonenMapOutputMapMatrix, KohonenMapOutputClassMatrix
//             (double-matrix, on the next pattern after their Provide trigger)
// Parameters: Kohonen Map and Class Matrix (double-matrix), pattern length
//             (1 to limits::kMaxPatternLength),
//             Status (0 training, 1 running), triggers Train, Run, Reset map,
//             Reset classes, Reset Nimbra, Provide map, Provide classes; Rows,
//             Columns (1..100), Iterations, Number of classes (0 to
//             limits::kMaxDeclaredPins, as a classifier's), Use classes,
//             Custom Parameters (with Custom radius and learning rate),
//             Enable unpredictable state (0 "true", 1 "false")
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/machine_learning/common/ml_block.h"
#include "catalogs/machine_learning/som/self_organizing_map.h"
#include "qev/ILabelledSet.h"
#include "qev/IPoint2D.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

namespace kohonen_map_defaults {
inline constexpr std::int32_t kRows = 40;
inline constexpr std::int32_t kCols = 40;
inline constexpr std::int32_t kPatternLength = 4;
inline constexpr std::int32_t kMinPatternLength = 1;
inline constexpr std::int32_t kIterations = 1000;
inline constexpr std::int32_t kClasses = 5;
inline constexpr std::int32_t kMinSide = 1;
inline constexpr std::int32_t kMaxSide = 100;
inline constexpr double kRadius = 0.5;
inline constexpr double kLearningRate = 0.1;
}  // namespace kohonen_map_defaults

class CKohonenMap final : public ml::CMachineLearningBlock {
public:
    explicit CKohonenMap(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void BindParameters();
    std::int32_t Rows() const { return m_rows->GetValue(); }
    std::int32_t Cols() const { return m_cols->GetValue(); }
    std::int32_t Length() const { return m_patternLength->GetValue(); }
    std::int32_t Classes() const { return m_classes->GetValue(); }

    void InitializeMap();
    // Component `first` to `last` (-1: 0 and L - 1) between the engine and
    // the matrix; false (with the error) when its shape does not fit.
    bool CheckMapMatrix(const IMatrix<double>& matrix, std::int32_t& first, std::int32_t& last);
    // Visits (matrix row, column, weight i of the node or null) for each
    // component i from first to last of every node, in the map matrix layout.
    template <class F>
    void ForEachWeight(std::int32_t first, std::int32_t last, F&& visit);
    void LoadMap(IDatatype* matrix, std::int32_t first = -1, std::int32_t last = -1);
    void StoreMap(IDatatype* matrix, std::int32_t first = -1, std::int32_t last = -1);
    void PrepareOutputs();
    void ResizeParameterMatrices();
    // The rows of a matrix stacking `perNode` rows for each node; a logic
    // exception naming `what` when it holds more than the largest buffer.
    std::int32_t StackedRows(std::int32_t perNode, const char* what);
    void ResetMap();
    void ResetClasses();
    void ResetNimbra();
    void StartTraining();
    void StartRunning();
    void SetStatus(std::int32_t status);
    void SwitchCustomParameters(bool custom);
    void ClampSide(const char* id, IInt* side);
    // A logic exception naming the first count past its bound: the pattern
    // length, the classes, the sides.
    void CheckSizes();
    void CountClass(std::int32_t label, std::int32_t row, std::int32_t col);
    void ClassifyNodes();
    double RadiusValue() const;
    double LearningRateValue() const;

    ml::CSelfOrganizingMap m_map;

    IDatatype* m_mapParameter = nullptr;
    IDatatype* m_classParameter = nullptr;
    IInt* m_patternLength = nullptr;
    IInt* m_status = nullptr;
    IInt* m_rows = nullptr;
    IInt* m_cols = nullptr;
    IInt* m_iterations = nullptr;
    IInt* m_classes = nullptr;
    IBool* m_useClasses = nullptr;
    IBool* m_customParameters = nullptr;
    IInt* m_enableUnpredictable = nullptr;
    IDouble* m_customRadius = nullptr;
    IDouble* m_customLearningRate = nullptr;

    // From Init to Done.
    IDatatype* m_input = nullptr;
    ILabelledSet* m_mapOutput = nullptr;
    IPoint2DInt* m_pointOutput = nullptr;
    IInt* m_classOutput = nullptr;
    IDatatype* m_mapMatrixOutput = nullptr;
    IDatatype* m_classMatrixOutput = nullptr;
    counted<IDatatype> m_componentMatrix;
    counted<IDatatype> m_nodeClassMatrix;
    bool m_classInformation = false;
    bool m_pendingMap = false;
    bool m_pendingClasses = false;
    bool m_seenInput = false;
    TIME m_lastInputTime{};
    bool m_reportedLabel = false;
    bool m_reportedNonFinite = false;
};

}  // namespace Qev
