#pragma once
// The hit cell detector ("HitCellDetector"): the cells of a grid of CellsX x
// CellsY cells over [XMin, XMax] x [YMin, YMax] that a list of 2D points hits,
// as a list of 1 x 2 int-matrices (row along y, column along x, from 0). The
// quantisation, and every reaction to a change of the grid, is the work of
// the quantizer that "QuantAlg" picks from the quantizer table.
//
// Input:      InputPositions (list of base point_2d_int, point_2d_double,
//             graphic_point_2d_int or graphic_point_2d_double; refused at
//             Init otherwise)
// Output:     HitCells (list of kernel int-matrix 1 x 2, stamped with the
//             clock's time)
// Parameters: CellsX, CellsY (int, 10, >= 1, design time), XMin (double, 0),
//             XMax (double, 1), YMin (double, 0), YMax (double, 1),
//             ClipValues (bool, true: a point outside the rectangle falls in
//             the nearest border cell; false: a warning, and the list ends
//             before it), ClearList (bool, true: the input list is emptied
//             after its cells are made), QuantAlg (combo of the table's
//             names, 0)
//
// A range change that would leave a range empty is refused with the lab
// quantizer's text as a warning; "QuantAlg" changed while running replaces
// the quantizer, built from the current values.
#include <cstdint>
#include <memory>
#include <string>

#include "catalogs/gesture/expressivity_space/space_quantizers.h"
#include "catalogs/gesture/gesture_block.h"
#include "qev/IInitInfos.h"
#include "qev/IList.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CHitCellDetectorImpl final : public CGestureProcessingBlock {
public:
    explicit CHitCellDetectorImpl(const OBJECT_CREATIONCTX* context);
    ~CHitCellDetectorImpl() override;

    static constexpr std::int32_t kDefaultCells = 10;
    static constexpr double kDefaultMin = 0.0;
    static constexpr double kDefaultMax = 1.0;
    static constexpr bool kDefaultClipValues = true;
    static constexpr bool kDefaultClearList = true;
    static constexpr std::int32_t kDefaultQuantAlg = 0;

    // What the quantizers read of the block.
    struct Grid {
        IInt* cellsX = nullptr;
        IInt* cellsY = nullptr;
        IDouble* xMin = nullptr;
        IDouble* xMax = nullptr;
        IDouble* yMin = nullptr;
        IDouble* yMax = nullptr;
        IBool* clipValues = nullptr;
        IBool* clearList = nullptr;
    };
    const Grid& GetGrid() const { return m_grid; }
    IList* GetInputList() const { return m_input; }
    IList* GetOutputList() const { return m_output; }
    // The input list's item class, as Init found it.
    const std::string& GetItemClassID() const { return m_itemClassID; }
    // The current time of the clock the engine handed to Init.
    TIME GetClockTime() const { return Now(); }
    // A new 1 x 2 int-matrix holding (row, column).
    counted<IDatatype> NewCell(std::int32_t row, std::int32_t column);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;

private:
    void TakeParameters();
    // The quantizer of the key, in place of the one held.
    void MakeQuantizer(std::int32_t key);

    QuantizerTable m_table;
    std::unique_ptr<CGPQuantizer> m_quantizer;
    Grid m_grid;
    IInt* m_quantAlg = nullptr;
    IList* m_input = nullptr;
    IList* m_output = nullptr;
    std::string m_itemClassID;
    counted<IMatrixInitInfo> m_cellShape;
};

}  // namespace Qev
