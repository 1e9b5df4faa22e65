#include "kernel/objects/kernel_object_table.h"

#include "kernel/objects/init_info_impl.h"
#include "kernel/objects/labelled_set_init_info_impl.h"

namespace Qev {

namespace {

// Class ids mix hyphens and underscores; patch files and catalogs match them
// exactly.
constexpr kernel_datatype_row kDatatypes[] = {
    {"int-matrix", nullptr, &AllocateInitInfo<CIntMatrixInitInfoImpl>},
    {"double-matrix", nullptr, &AllocateInitInfo<CDoubleMatrixInitInfoImpl>},
    {"labeled_set", nullptr, &AllocateInitInfo<CLabelledSetInitInfoImpl>},
};

const kernel_object_tables kTables{
    .blocks = {},
    .datatypes = kDatatypes,
    .domains = {},
    .layouts = {},
    .converters = {},
    .clocks = {},
};

}  // namespace

const kernel_object_tables& KernelObjectTables() { return kTables; }

}  // namespace Qev
