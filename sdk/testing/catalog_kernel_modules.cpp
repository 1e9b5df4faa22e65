// The part of the catalog test kernel that each test program compiles
// itself: the modules it names and whether their devices are mapped.
#include "sdk/testing/catalog_kernel.h"

namespace Qev::testing {

const char* TestCatalogModules() { return QEV_TEST_CATALOG_MODULES; }

bool TestMapsDevices()
{
#ifdef QEV_TEST_DEVICE_MAP
    return true;
#else
    return false;
#endif
}

}  // namespace Qev::testing
