#pragma once
// What the blocks of the machine-learning catalog share on top of the catalog
// block base: typed views of matrix datatypes, matrices initialised through
// new init infos of the kernel's matrix classes, and parameters enabled with
// the event that tells the editors. (The block base's messages may be posted
// from any thread, a block's worker threads included.)
#include <cstdint>

#include "qev/IInitInfos.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IMatrix.h"
#include "sdk/catalog_block.h"

namespace Qev::ml {

inline constexpr const char* kKernel = "kernel";
inline constexpr const char* kDoubleMatrix = "double-matrix";
inline constexpr const char* kIntMatrix = "int-matrix";

// The datatype as a matrix of T; the cast exception when it is none.
template <class T>
IMatrix<T>& MatrixView(IDatatype* datatype)
{
    return *interface_cast<IMatrix<T>>(datatype);
}

class CMachineLearningBlock : public CCatalogBlock {
public:
    explicit CMachineLearningBlock(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) {}

protected:
    // Initialises the matrix with a new init info of the kernel matrix class
    // of that size.
    void InitMatrix(IDatatype* matrix, const char* classID, std::int32_t rows, std::int32_t columns)
    {
        counted<IMatrixInitInfo> info = NewInitInfo<IMatrixInitInfo>(kKernel, classID);
        info->rows = rows;
        info->columns = columns;
        matrix->Init(info.get());
    }

    // Sets the parameter's enabled flag and fires ParameterEnabled.
    void EnableParameter(const char* id, bool enabled)
    {
        GetParameterSignature(id)->SetEnabled(enabled);
        if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()))
            events->FireParameterEnabled(this, id, enabled);
    }
};

}  // namespace Qev::ml
