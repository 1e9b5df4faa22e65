#pragma once
// State that a module keeps in statics of code it shares with other modules.
//
// Every module that compiles this header must get copies of its own: a
// module's counter and registry never show what another module did. Both
// statics are of the kinds that the compiler would otherwise make unique in
// the whole process (one object for every module that defines it).

#include <atomic>
#include <string>
#include <vector>

#include "common/base/export.h"

namespace fixture {

// A function-local static of an inline function; atomic, as threads that
// load the module at once call it at once.
inline std::atomic<int>& Counter()
{
    static std::atomic<int> counter{0};
    return counter;
}

// A static data member of an exported class template: default visibility and
// one definition in every module that uses it.
template <typename T>
struct QEV_EXPORT Registry {
    static inline std::vector<T> items;
};

} // namespace fixture
