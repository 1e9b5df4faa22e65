#pragma once
// The kernel catalog's classes and their allocators. Each kernel class is one
// row of kernel_object_table.cpp; a class joins the table there when its
// implementation is built.
#include "kernel/objects/kernel_factories.h"

namespace Qev {

const kernel_object_tables& KernelObjectTables();

}  // namespace Qev
