#pragma once
// The common base of the potentials blocks of general-space analysis: a grid
// of CellsAlongY rows by CellsAlongX columns, the potential kind picked by
// "PotentialType", an optional initialization matrix of the grid's size and
// the reset trigger. It is not a block class of its own.
//
// Parameters: CellsAlongX, CellsAlongY (int, 10, >= 1, design time),
//             PotentialType (int, the derived block gives its combo and its
//             value), UseInitMatrix (bool, false, design time), Reset
//             (trigger), InitializationMatrix (double-matrix CellsAlongY x
//             CellsAlongX, zeros; present while UseInitMatrix is true, its
//             size kept in step with the grid)
//
// A derived block calls the base's InitSignature, CheckSignature,
// DoneSignature and OnChangedParameter first and reacts to "Reset" and to
// "PotentialType" itself.
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/gesture/gesture_block.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IInitInfos.h"
#include "qev/IList.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CPotentialsBaseBlock : public CGestureProcessingBlock {
public:
    explicit CPotentialsBaseBlock(const OBJECT_CREATIONCTX* context) : CGestureProcessingBlock(context) {}
    ~CPotentialsBaseBlock() override = default;

    static constexpr std::int32_t kDefaultCells = 10;
    static constexpr bool kDefaultUseInitMatrix = false;

    static constexpr const char* kCellsAlongX = "CellsAlongX";
    static constexpr const char* kCellsAlongY = "CellsAlongY";
    static constexpr const char* kPotentialType = "PotentialType";
    static constexpr const char* kUseInitMatrix = "UseInitMatrix";
    static constexpr const char* kReset = "Reset";
    static constexpr const char* kInitializationMatrix = "InitializationMatrix";
    static constexpr const char* kInitMatrixSize =
        "CPotentialsBaseBlock::Init -- The initialization matrix and the matrix of the potential function should "
        "have the same dimensions.\n";

    std::int32_t CellsAlongX() const { return m_cellsAlongX->GetValue(); }
    std::int32_t CellsAlongY() const { return m_cellsAlongY->GetValue(); }
    // The initialization matrix when UseInitMatrix is true and it is bound,
    // else null.
    IMatrix<double>* InitMatrixInUse() const;

    // The matrix resized to the new shape: the top-left values common to
    // both sizes kept, the rest as the datatype initialises it; nothing
    // changes when the shape is the same. Matrix is IDoubleMatrix or
    // IIntMatrix; a matrix without a matrix init info throws the cast
    // exception.
    template <class Matrix>
    void ResizeMatrix(Matrix* matrix, IMatrixInitInfo* newInfo);

protected:
    // The kinds' parameters are declared in the block's signature.
    friend class CPotentialParameters;

    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;

    // The combo of "PotentialType" listing the kinds' names in key order
    // (the logic exception for a block without layout), and PotentialType
    // bound and set to the key.
    void DeclarePotentialTypes(const std::vector<std::string>& names, std::int32_t key);
    template <class Table>
    void DeclarePotentialTypes(const Table& kinds, std::int32_t key)
    {
        std::vector<std::string> names;
        for (std::int32_t i = 0; i < kinds.Count(); ++i)
            names.push_back(kinds.Name(i));
        DeclarePotentialTypes(names, key);
    }

    // Whether `key` names one of the block's `count` kinds; false with the
    // error "<where> -- The potential type <key> names no potential kind."
    // posted when it does not (`where` the block class and method).
    bool NamesPotentialKind(std::int32_t key, std::int32_t count, const char* where);

    // A loaded signature's kind bound to the stored "PotentialType"; for a
    // type of no kind, the error "<blockClass>::CheckSignature -- The stored
    // potential type <key> names no potential kind: the block takes the
    // default kind." and the logic exception on which the block declares its
    // signature afresh (the default kind, the other stored values kept).
    template <class Kinds>
    void BindStoredKind(Kinds& kinds, const char* blockClass)
    {
        const std::int32_t key = m_potentialType->GetValue();
        if (kinds.Bind(key))
            return;
        NotifyError("%s::CheckSignature -- The stored potential type %d names no potential kind: the block takes "
                    "the default kind.\n",
                    blockClass, key);
        throw CLogicExceptionImpl("Reset signature");
    }

    // A double-matrix init info of the grid's size.
    counted<IMatrixInitInfo> GridShape(const char* classID = "double-matrix");

    IInt* m_cellsAlongX = nullptr;
    IInt* m_cellsAlongY = nullptr;
    IInt* m_potentialType = nullptr;
    IBool* m_useInitMatrix = nullptr;
    IDatatype* m_initializationMatrix = nullptr;
};

// The cells of a list of 1 x 2 or 2 x 1 int matrices, row then column of
// each; the cast exception for an item that is not one.
std::vector<int> ListedCells(IList& list);

extern template void CPotentialsBaseBlock::ResizeMatrix<IDoubleMatrix>(IDoubleMatrix*, IMatrixInitInfo*);
extern template void CPotentialsBaseBlock::ResizeMatrix<IIntMatrix>(IIntMatrix*, IMatrixInitInfo*);

}  // namespace Qev
