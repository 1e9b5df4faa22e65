// A module built more than once from this one source: each build is loaded
// into the same test process, and each must keep the statics of
// module_state.h to itself.

#include "common/base/export.h"
#include "common/system/test_fixtures/module_state.h"

// Counts the calls made to this module; returns the new count.
QEV_EXTERN_C int QevFixture_Increment()
{
    return ++fixture::Counter();
}

// Adds a name to this module's registry; returns the number of names in it.
QEV_EXTERN_C int QevFixture_Register(const char* name)
{
    auto& items = fixture::Registry<std::string>::items;
    items.emplace_back(name);
    return static_cast<int>(items.size());
}

// The address of this module's registry.
QEV_EXTERN_C const void* QevFixture_RegistryAddress()
{
    return &fixture::Registry<std::string>::items;
}
