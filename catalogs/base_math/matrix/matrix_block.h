#pragma once
// What the matrix blocks of the numeric catalog share: the two element kinds
// of the kernel's matrices, typed views of matrix datatypes and their sizes,
// outputs sized through new init infos, and the test that an input still has
// the size that the block was initialised for (the items of a kernel matrix
// are read and written without bounds tests).
#include <cstdint>

#include "qev/IInitInfos.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev::math {

inline constexpr const char* kKernel = "kernel";
inline constexpr const char* kIntMatrix = "int-matrix";
inline constexpr const char* kDoubleMatrix = "double-matrix";

enum class Element { Int, Double };

inline const char* MatrixClassID(Element element) { return element == Element::Int ? kIntMatrix : kDoubleMatrix; }

// The kernel classes of a matrix of T and of its items.
template <class T>
struct ElementTraits;
template <>
struct ElementTraits<int> {
    static constexpr Element element = Element::Int;
    static constexpr const char* matrixClass = kIntMatrix;
    static constexpr const char* scalarClass = "int";
    using Scalar = IInt;
};
template <>
struct ElementTraits<double> {
    static constexpr Element element = Element::Double;
    static constexpr const char* matrixClass = kDoubleMatrix;
    static constexpr const char* scalarClass = "double";
    using Scalar = IDouble;
};

// The sum of two items as the matrices' own arithmetic makes it: ints wrap
// around in 32 bits (the sum of a 32-bit machine, without its undefined
// overflow).
inline int AddItems(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline double AddItems(double a, double b) { return a + b; }

// Runs f.template operator()<T>() with T the item type of the element kind.
template <class F>
decltype(auto) WithElement(Element element, F&& f)
{
    if (element == Element::Int)
        return f.template operator()<int>();
    return f.template operator()<double>();
}

// The datatype as a matrix of T; the cast exception when it is none.
template <class T>
IMatrix<T>& MatrixView(IDatatype* datatype)
{
    return *interface_cast<IMatrix<T>>(datatype);
}

struct Shape {
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    bool operator==(const Shape&) const = default;
    std::int64_t Count() const { return static_cast<std::int64_t>(rows) * columns; }
};

template <class T>
Shape ShapeOf(const IMatrix<T>& matrix)
{
    return {matrix.GetRows(), matrix.GetCols()};
}

// The size in the datatype's init info; the cast exception when the datatype
// has no matrix init info.
inline Shape InitShapeOf(IDatatype* matrix)
{
    const auto* info = interface_cast<IMatrixInitInfo>(matrix ? matrix->GetInitInfo() : nullptr);
    return {info->rows, info->columns};
}

// The "type" parameter of the blocks that take int (0) or double (1) matrices
// alike (design time only).
inline pin_info MatrixTypeParameter()
{
    pin_info info("type");
    info.name("Matrix type")
        .description("Defines the type of the matrix (integer or double):\n"
                     "integer: the matrix is of integer type.\n"
                     "double : the matrix is of double  type.")
        .run_time(false)
        .combo({"Integer", "Double"}, true, true);
    return info;
}

// What the statistics and sum blocks evaluate: each row, each column, or all
// items; a design-time parameter, shown by the pictures 159, 160 and 161.
enum Over : std::int32_t { kOverRows = 0, kOverColumns = 1, kOverAll = 2 };
inline pin_info OverParameter(const char* id, const char* name, const char* description)
{
    pin_info info(id);
    info.name(name).description(description).run_time(false).combo({"Rows", "Columns", "All"}, true, true);
    return info;
}

class CMatrixBlock : public CCatalogBlock {
public:
    explicit CMatrixBlock(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) {}

protected:
    // The datatype of a matrix input or output of the element kind, as a
    // matrix of that kind; the cast exception otherwise.
    IDatatype* GetInputMatrix(const char* id, Element element)
    {
        if (element == Element::Int)
            return GetInputDatatype<IIntMatrix>(id);
        return GetInputDatatype<IDoubleMatrix>(id);
    }
    IDatatype* GetOutputMatrix(const char* id, Element element)
    {
        if (element == Element::Int)
            return GetOutputDatatype<IIntMatrix>(id);
        return GetOutputDatatype<IDoubleMatrix>(id);
    }

    // Initialises the matrix with a new init info of the kernel matrix class of
    // that size.
    void InitMatrix(IDatatype* matrix, const char* classID, Shape shape)
    {
        counted<IMatrixInitInfo> info = NewInitInfo<IMatrixInitInfo>(kKernel, classID);
        info->rows = shape.rows;
        info->columns = shape.columns;
        matrix->Init(info.get());
    }

    // The picture of an evaluation mode; nothing for another value.
    void ShowOverBitmap(std::int32_t over)
    {
        constexpr std::uint32_t kOverBitmaps[] = {159, 160, 161};
        if (over >= kOverRows && over <= kOverAll)
            SetBlockBitmap(kOverBitmaps[over]);
    }

    // Whether the input still has the size the block was initialised for;
    // otherwise the error "<block>: the input matrix is RxC, but it was RxC
    // when the block was initialised.\n", and the activation fails without
    // touching an item.
    bool KeepsShape(const char* block, Shape initialised, Shape current)
    {
        if (current == initialised)
            return true;
        NotifyError("%s: the input matrix is %dx%d, but it was %dx%d when the block was initialised.\n", block,
                    current.rows, current.columns, initialised.rows, initialised.columns);
        return false;
    }
};

}  // namespace Qev::math
