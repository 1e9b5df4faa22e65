#include "kernel/objects/kernel_converter_classes.h"

namespace Qev {

namespace {

constexpr const char* kKernelCatalogID = "kernel";

// Precision delta: 0 loses nothing, 1 is lossy, 2 converts between time and double.
constexpr kernel_converter_class kConverterClasses[] = {
    {"any-to-trigger", "", "trigger", 1},
    {"any_to_string", "", "string", 1},
    {"int-to-double", "int", "double", 0},
    {"double-to-int", "double", "int", 1},
    {"physicaldouble-to-double", "physical_double", "double", 1},
    {"int-to-byte", "int", "byte", 1},
    {"byte-to-int", "byte", "int", 0},
    {"int-to-bool", "int", "bool", 1},
    {"bool-to-int", "bool", "int", 0},
    {"double_to_time", "double", "time", 2},
    {"time_to_double", "time", "double", 2},
    {"intmatrix_to_doublematrix", "int-matrix", "double-matrix", 0},
    {"doublematrix_to_intmatrix", "double-matrix", "int-matrix", 1},
};

}  // namespace

std::span<const kernel_converter_class> KernelConverterClasses() { return kConverterClasses; }

CDatatypeConverterClassImpl* MakeKernelConverterClass(ICatalog* catalog, const kernel_converter_class& row,
                                                      const char* name, const char* description)
{
    // A converter from any datatype is registered without source ids.
    const bool anySource = *row.sourceClassID == '\0';
    return new CDatatypeConverterClassImpl(catalog, row.classID, name, description,
                                           anySource ? "" : kKernelCatalogID, kKernelCatalogID, row.sourceClassID,
                                           row.destClassID, row.precisionDelta);
}

}  // namespace Qev
