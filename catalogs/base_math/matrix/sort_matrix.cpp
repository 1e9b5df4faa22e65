#include "catalogs/base_math/matrix/sort_matrix.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "catalogs/base_math/math_messages.h"

namespace Qev {

using namespace math;

namespace {

// Numbers before NaNs, in the order asked for.
template <class T>
bool Before(T a, T b, bool descending)
{
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(a))
            return false;
        if (std::isnan(b))
            return true;
    }
    return descending ? a > b : a < b;
}

}  // namespace

template <class T>
void math::SortItems(T* items, std::int32_t rows, std::int32_t columns, std::int32_t mode, std::int32_t order,
                     std::mt19937& random, std::int32_t* rowMap, std::int32_t* columnMap)
{
    const auto cols = static_cast<std::size_t>(columns);
    // The groups sorted on their own, each as its positions in visiting order.
    std::vector<std::vector<std::size_t>> groups;
    if (mode == kSortByRow) {
        for (std::int32_t r = 0; r < rows; ++r) {
            std::vector<std::size_t>& group = groups.emplace_back(cols);
            std::iota(group.begin(), group.end(), static_cast<std::size_t>(r) * cols);
        }
    } else if (mode == kSortByColumn) {
        for (std::size_t c = 0; c < cols; ++c) {
            std::vector<std::size_t>& group = groups.emplace_back(static_cast<std::size_t>(rows));
            for (std::size_t r = 0; r < group.size(); ++r)
                group[r] = r * cols + c;
        }
    } else {
        std::vector<std::size_t>& group = groups.emplace_back(static_cast<std::size_t>(rows) * cols);
        std::iota(group.begin(), group.end(), std::size_t{0});
    }
    std::vector<std::size_t> sources;
    std::vector<T> values;
    for (const std::vector<std::size_t>& positions : groups) {
        // sources[k]: the position whose item goes to positions[k].
        sources = positions;
        if (order == kShuffle)
            std::shuffle(sources.begin(), sources.end(), random);
        else
            std::stable_sort(sources.begin(), sources.end(), [&](std::size_t a, std::size_t b) {
                return Before(items[a], items[b], order == kDescending);
            });
        values.resize(sources.size());
        for (std::size_t k = 0; k < sources.size(); ++k)
            values[k] = items[sources[k]];
        for (std::size_t k = 0; k < positions.size(); ++k) {
            items[positions[k]] = values[k];
            if (rowMap) {
                rowMap[sources[k]] = static_cast<std::int32_t>(positions[k] / cols);
                columnMap[sources[k]] = static_cast<std::int32_t>(positions[k] % cols);
            }
        }
    }
}

template void math::SortItems<double>(double*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::mt19937&,
                                      std::int32_t*, std::int32_t*);
template void math::SortItems<int>(int*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::mt19937&,
                                   std::int32_t*, std::int32_t*);

template <class T, class M, class P>
CSortMatrixImpl<T, M, P>::CSortMatrixImpl(const OBJECT_CREATIONCTX* context, const char* catalogID,
                                          const char* classID)
    : CMatrixBlock(context), m_catalogID(catalogID), m_classID(classID)
{
    ActivateOn({});
}

template <class T, class M, class P>
void CSortMatrixImpl<T, M, P>::InitSignature()
{
    pin_info mode("sort_mode");
    mode.name(IDS_SORT_MODE).description(IDS_SORT_MODE_DESCRIPTION).design_time(true).run_time(true);
    mode.combo(3, true, true).item(0, IDS_SORT_BY_ROW).item(1, IDS_SORT_BY_COLUMN).item(2, IDS_SORT_GLOBAL);
    RegisterIntParameter(mode, kSortGlobal);
    pin_info order("sort_order");
    order.name(IDS_SORT_ORDER).description(IDS_SORT_ORDER_DESCRIPTION).design_time(true).run_time(true);
    order.combo(3, true, true).item(0, IDS_SORT_ASCENDING).item(1, IDS_SORT_DESCENDING).item(2, IDS_SORT_SHUFFLE);
    RegisterIntParameter(order, kAscending);
    RegisterBoolParameter(pin_info("generate_map")
                              .name(IDS_SORT_GENERATE_MAP)
                              .description(IDS_SORT_GENERATE_MAP_DESCRIPTION)
                              .design_time(true)
                              .run_time(true),
                          true);
    RegisterInput(pin_info("input")
                      .name(IDS_SORT_INPUT)
                      .description(IDS_SORT_INPUT_DESCRIPTION)
                      .type_catalog_id(m_catalogID)
                      .type_class_id(m_classID)
                      .required(true));
    SetActivatingInput("input", true);
    RegisterOutput(pin_info("output")
                       .name(IDS_SORT_OUTPUT)
                       .description(IDS_SORT_OUTPUT_DESCRIPTION)
                       .type_catalog_id(m_catalogID)
                       .type_class_id(m_classID)
                       .inplace_id("input"));
    RegisterKernelOutput(pin_info("row_map_id").name(IDS_SORT_ROW_MAP).description(IDS_SORT_ROW_MAP_DESCRIPTION),
                         kIntMatrix);
    RegisterKernelOutput(
        pin_info("column_map_id").name(IDS_SORT_COLUMN_MAP).description(IDS_SORT_COLUMN_MAP_DESCRIPTION), kIntMatrix);
    TakeParameters();
}

template <class T, class M, class P>
void CSortMatrixImpl<T, M, P>::TakeParameters()
{
    m_mode = GetParameterDatatype<IInt>("sort_mode");
    m_order = GetParameterDatatype<IInt>("sort_order");
    m_generateMap = GetParameterDatatype<IBool>("generate_map");
}

template <class T, class M, class P>
void CSortMatrixImpl<T, M, P>::DoneSignature()
{
    m_mode = nullptr;
    m_order = nullptr;
    m_generateMap = nullptr;
}

template <class T, class M, class P>
void CSortMatrixImpl<T, M, P>::CheckSignature()
{
    TakeParameters();
    GetInPlaceOutputSignature("output", "input");
    for (const char* id : {"row_map_id", "column_map_id"})
        GetOutputSignature(id);
    GetInputSignature("input");
    SetActivatingInput("input", true);
}

template <class T, class M, class P>
bool CSortMatrixImpl<T, M, P>::OnInit()
{
    try {
        m_input = GetInputDatatype<M>("input");
        m_rowMap = GetOutputDatatype<IIntMatrix>("row_map_id");
        m_rowMap->Init(m_input->GetInitInfo());
        m_columnMap = GetOutputDatatype<IIntMatrix>("column_map_id");
        m_columnMap->Init(m_input->GetInitInfo());
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

template <class T, class M, class P>
bool CSortMatrixImpl<T, M, P>::OnExecute()
{
    try {
        const TIME now = PassTime();
        IMatrix<T>& input = MatrixView<T>(m_input);
        const Shape shape = ShapeOf(input);
        const bool maps = m_generateMap->GetValue();
        IMatrix<int>& rows = MatrixView<int>(m_rowMap);
        IMatrix<int>& columns = MatrixView<int>(m_columnMap);
        // The maps have the size the input had at Init.
        if (maps && (ShapeOf(rows) != shape || ShapeOf(columns) != shape)) {
            NotifyError("Invalid matrix size.\n");
            return false;
        }
        if (shape.Count() == 0)
            return true;
        SortItems(input.GetData(), shape.rows, shape.columns, m_mode->GetValue(), m_order->GetValue(), m_random,
                  maps ? rows.GetData() : nullptr, maps ? columns.GetData() : nullptr);
        if (maps) {
            m_rowMap->SetCreationTime(now);
            m_columnMap->SetCreationTime(now);
        }
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

template <class T, class M, class P>
void CSortMatrixImpl<T, M, P>::OnDone()
{
    for (IDatatype* map : {m_rowMap, m_columnMap})
        if (map)
            map->Done();
    m_rowMap = nullptr;
    m_columnMap = nullptr;
    m_input = nullptr;
}

template class CSortMatrixImpl<double, IDoubleMatrix>;
template class CSortMatrixImpl<int, IIntMatrix>;

}  // namespace Qev
