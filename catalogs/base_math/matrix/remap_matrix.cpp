#include "catalogs/base_math/matrix/remap_matrix.h"

#include "catalogs/base_math/math_messages.h"
#include "kernel/objects/datatype_helpers.h"

namespace Qev {

using namespace math;

template <class T, class I, class P>
CRemapMatrixImpl<T, I, P>::CRemapMatrixImpl(const OBJECT_CREATIONCTX* context, const char* catalogID,
                                            const char* classID)
    : CMatrixBlock(context), m_catalogID(catalogID), m_classID(classID)
{
    ActivateOn({});
}

template <class T, class I, class P>
void CRemapMatrixImpl<T, I, P>::InitSignature()
{
    const auto input = [this](const char* id, int name, int description, const char* catalogID, const char* classID) {
        RegisterInput(pin_info(id)
                          .name(name)
                          .description(description)
                          .type_catalog_id(catalogID)
                          .type_class_id(classID)
                          .required(true)
                          .read_write(false));
        SetActivatingInput(id, true);
    };
    input("input", IDS_REMAP_INPUT, IDS_REMAP_INPUT_DESCRIPTION, m_catalogID.c_str(), m_classID.c_str());
    input("row_map_id", IDS_REMAP_ROW_MAP, IDS_REMAP_ROW_MAP_DESCRIPTION, kKernel, kIntMatrix);
    input("column_map_id", IDS_REMAP_COLUMN_MAP, IDS_REMAP_COLUMN_MAP_DESCRIPTION, kKernel, kIntMatrix);
    RegisterOutput(pin_info("output")
                       .name(IDS_REMAP_OUTPUT)
                       .description(IDS_REMAP_OUTPUT_DESCRIPTION)
                       .type_catalog_id(m_catalogID)
                       .type_class_id(m_classID));
}

template <class T, class I, class P>
void CRemapMatrixImpl<T, I, P>::CheckSignature()
{
    GetOutputSignature("output");
    for (const char* id : {"row_map_id", "column_map_id", "input"}) {
        GetInputSignature(id);
        SetActivatingInput(id, true);
    }
}

template <class T, class I, class P>
bool CRemapMatrixImpl<T, I, P>::OnInit()
{
    try {
        m_output = GetOutputDatatype<I>("output");
        m_input = GetInputDatatype<I>("input");
        m_rowMap = GetInputDatatype<IIntMatrix>("row_map_id");
        m_columnMap = GetInputDatatype<IIntMatrix>("column_map_id");
        m_output->Init(m_input->GetInitInfo());
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

template <class T, class I, class P>
bool CRemapMatrixImpl<T, I, P>::OnExecute()
{
    try {
        const TIME now = PassTime();
        CopyDatatype(m_output, m_input);
        IMatrix<T>& output = MatrixView<T>(m_output);
        const IMatrix<T>& input = MatrixView<T>(m_input);
        const IMatrix<int>& rows = MatrixView<int>(m_rowMap);
        const IMatrix<int>& columns = MatrixView<int>(m_columnMap);
        const Shape shape = ShapeOf(output);
        for (const Shape map : {ShapeOf(rows), ShapeOf(columns)})
            if (map.rows < shape.rows || map.columns < shape.columns) {
                NotifyError("RemapMatrix: a %dx%d map cannot place the items of a %dx%d matrix.\n", map.rows,
                            map.columns, shape.rows, shape.columns);
                return false;
            }
        for (std::int32_t i = 0; i < shape.rows; ++i)
            for (std::int32_t j = 0; j < shape.columns; ++j) {
                const int r = rows.GetValue(i, j);
                const int c = columns.GetValue(i, j);
                if (r >= 0 && r < shape.rows && c >= 0 && c < shape.columns)
                    output.SetValue(r, c, input.GetValue(i, j));
            }
        m_output->SetCreationTime(now);
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

template <class T, class I, class P>
void CRemapMatrixImpl<T, I, P>::OnDone()
{
    m_rowMap = nullptr;
    m_columnMap = nullptr;
    m_input = nullptr;
    if (m_output)
        m_output->Done();
    m_output = nullptr;
}

template class CRemapMatrixImpl<double, IDoubleMatrix>;
template class CRemapMatrixImpl<int, IIntMatrix>;

}  // namespace Qev
