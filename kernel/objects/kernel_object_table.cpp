#include "kernel/objects/kernel_object_table.h"

#include <vector>

#include "kernel/blocks/block_registry.h"
#include "kernel/blocks/subpatch/subpatch_registry.h"
#include "kernel/datatypes/date_datatypes.h"
#include "kernel/datatypes/datatype_layouts.h"
#include "kernel/datatypes/floating_datatypes.h"
#include "kernel/datatypes/interval_domains.h"
#include "kernel/datatypes/kernel_converters.h"
#include "kernel/datatypes/labelled_set_datatype.h"
#include "kernel/datatypes/list_datatype.h"
#include "kernel/datatypes/matrix_datatypes.h"
#include "kernel/datatypes/scalar_datatypes.h"
#include "kernel/datatypes/string_datatypes.h"
#include "kernel/datatypes/time_datatype.h"
#include "kernel/datatypes/user_interface_datatypes.h"
#include "kernel/engine/multimedia_clock.h"
#include "kernel/objects/init_info_impl.h"
#include "kernel/objects/labelled_set_init_info_impl.h"

namespace Qev {

namespace {

// Class ids mix hyphens and underscores; patch files and catalogs match them
// exactly. The generic datatype has no implementation: it is a placeholder.
constexpr kernel_datatype_row kDatatypes[] = {
    {"int", &AllocateDatatype<CIntImpl>, nullptr},
    {"byte", &AllocateDatatype<CByteImpl>, nullptr},
    {"string", &AllocateDatatype<CStringImpl>, nullptr},
    {"string_pair", &AllocateDatatype<CStringPairImpl>, nullptr},
    {"date", &AllocateDatatype<CDateImpl>, nullptr},
    {"datetime", &AllocateDatatype<CDateTimeImpl>, nullptr},
    {"bool", &AllocateDatatype<CBoolImpl>, nullptr},
    {"double", &AllocateDatatype<CDoubleImpl>, nullptr},
    {"physical_double", &AllocateDatatype<CPhysicalDoubleImpl>, nullptr},
    {"time", &AllocateDatatype<CTimeImpl>, nullptr},
    {"trigger", &AllocateDatatype<CTriggerImpl>, nullptr},
    {"acceleratorkey", &AllocateDatatype<CAcceleratorKeyImpl>, nullptr},
    {"int-matrix", &AllocateDatatype<CIntMatrixImpl>, &AllocateInitInfo<CIntMatrixInitInfoImpl>},
    {"double-matrix", &AllocateDatatype<CDoubleMatrixImpl>, &AllocateInitInfo<CDoubleMatrixInitInfoImpl>},
    {"rgbcolor", &AllocateDatatype<CRGBColorImpl>, nullptr},
    {"font", &AllocateDatatype<CFontImpl>, nullptr},
    {"list", &AllocateDatatype<CListImpl>, &AllocateInitInfo<CListInitInfoImpl>},
    {"labeled_set", &AllocateDatatype<CLabelledSetImpl>, &AllocateInitInfo<CLabelledSetInitInfoImpl>},
};

constexpr kernel_domain_row kDomains[] = {
    {"int-domain", &AllocateDomain<CIntDomainImpl>},
    {"double-domain", &AllocateDomain<CDoubleDomainImpl>},
};

constexpr kernel_layout_row kLayouts[] = {
    {"combo", &AllocateLayout<CComboDatatypeLayoutImpl>},
    {"filename", &AllocateLayout<CFilenameDatatypeLayoutImpl>},
    {"foldername", &AllocateLayout<CFoldernameDatatypeLayoutImpl>},
    {"datatype_selector_combo", &AllocateLayout<CDatatypeSelectorComboLayoutImpl>},
};

constexpr kernel_converter_row kConverters[] = {
    {"any-to-trigger", &AllocateConverter<CAnyToTriggerConverterImpl>},
    {"int-to-double", &AllocateConverter<CIntToDoubleConverterImpl>},
    {"double-to-int", &AllocateConverter<CDoubleToIntConverterImpl>},
    {"physicaldouble-to-double", &AllocateConverter<CPhysicalDoubleToDoubleConverterImpl>},
    {"int-to-byte", &AllocateConverter<CIntToByteConverterImpl>},
    {"byte-to-int", &AllocateConverter<CByteToIntConverterImpl>},
    {"int-to-bool", &AllocateConverter<CIntToBoolConverterImpl>},
    {"bool-to-int", &AllocateConverter<CBoolToIntConverterImpl>},
    {"double_to_time", &AllocateConverter<CDoubleToTimeConverterImpl>},
    {"time_to_double", &AllocateConverter<CTimeToDoubleConverterImpl>},
    {"intmatrix_to_doublematrix", &AllocateConverter<CIntMatrixToDoubleMatrixConverterImpl>},
    {"doublematrix_to_intmatrix", &AllocateConverter<CDoubleMatrixToIntMatrixConverterImpl>},
    {"any_to_string", &AllocateConverter<CAnyToStringConverterImpl>},
};

constexpr kernel_clock_row kClocks[] = {
    {"multimedia", &AllocateClock<CMultimediaClockImpl>},
};

}  // namespace

const kernel_object_tables& KernelObjectTables()
{
    // The blocks come from the kernel blocks' own registries: the blocks of
    // the kernel catalog and the subpatch blocks.
    static const std::vector<kernel_block_row> blocks = [] {
        std::vector<kernel_block_row> rows(KernelBlockRows().begin(), KernelBlockRows().end());
        rows.insert(rows.end(), SubpatchBlockRows().begin(), SubpatchBlockRows().end());
        return rows;
    }();
    static const kernel_object_tables tables{
        .blocks = blocks,
        .datatypes = kDatatypes,
        .domains = kDomains,
        .layouts = kLayouts,
        .converters = kConverters,
        .clocks = kClocks,
    };
    return tables;
}

}  // namespace Qev
