#pragma once
// The kernel catalog's datatype classes, registered with the fake kernel services.
#include "kernel/datatypes/date_datatypes.h"
#include "kernel/datatypes/fake_kernel_services.h"
#include "kernel/datatypes/floating_datatypes.h"
#include "kernel/datatypes/labelled_set_datatype.h"
#include "kernel/datatypes/list_datatype.h"
#include "kernel/datatypes/matrix_datatypes.h"
#include "kernel/datatypes/scalar_datatypes.h"
#include "kernel/datatypes/string_datatypes.h"
#include "kernel/datatypes/time_datatype.h"
#include "kernel/datatypes/user_interface_datatypes.h"

namespace Qev::testing {

// Class ids in registration order.
inline constexpr const char* kKernelDatatypeIDs[] = {
    "trigger", "bool", "byte", "int", "double", "physical_double", "time", "string", "string_pair",
    "date",    "datetime", "font",   "rgbcolor", "acceleratorkey",
    "int-matrix", "double-matrix",
};

inline void RegisterKernelDatatypes(FakeDatatypeServices& services)
{
    services.Register<CTriggerImpl>("kernel", "trigger");
    services.Register<CBoolImpl>("kernel", "bool");
    services.Register<CByteImpl>("kernel", "byte");
    services.Register<CIntImpl>("kernel", "int");
    services.Register<CDoubleImpl>("kernel", "double");
    services.Register<CPhysicalDoubleImpl>("kernel", "physical_double");
    services.Register<CTimeImpl>("kernel", "time");
    services.Register<CStringImpl>("kernel", "string");
    services.Register<CStringPairImpl>("kernel", "string_pair");
    services.Register<CDateImpl>("kernel", "date");
    services.Register<CDateTimeImpl>("kernel", "datetime");
    services.Register<CFontImpl>("kernel", "font");
    services.Register<CRGBColorImpl>("kernel", "rgbcolor");
    services.Register<CAcceleratorKeyImpl>("kernel", "acceleratorkey");
    services.Register<CIntMatrixImpl>("kernel", "int-matrix");
    services.Register<CDoubleMatrixImpl>("kernel", "double-matrix");
    services.RegisterInitInfo<CIntMatrixInitInfoImpl>("kernel", "int-matrix");
    services.RegisterInitInfo<CDoubleMatrixInitInfoImpl>("kernel", "double-matrix");
    services.Register<CListImpl, FakeCompositeDatatypeClass>("kernel", "list");
    services.RegisterInitInfo<CListInitInfoImpl>("kernel", "list");
    services.Register<CLabelledSetImpl, FakeCompositeDatatypeClass>("kernel", "labeled_set");
    services.RegisterInitInfo<CLabelledSetInitInfoImpl>("kernel", "labeled_set");
}

}  // namespace Qev::testing
