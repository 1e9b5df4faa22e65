#pragma once
// The test entry points of the fixture catalog modules (besides the catalog
// module exports QevUserDll_*).
#include <cstdint>

#include "qev/IObject.h"

extern "C" {
using fixture_count_t = int (*)();
using fixture_pointer_t = const void* (*)();
using fixture_throw_t = void (*)(int kind);
using fixture_set_language_t = void (*)(std::uint16_t language);
using fixture_text_t = const char* (*)(int id);
// Called while the module's static objects are destroyed, with what the module
// record and the registrant lists say at that moment.
using fixture_unload_probe_t = void (*)(bool terminated, bool registrantListsGone);
using fixture_set_unload_probe_t = void (*)(fixture_unload_probe_t probe);
}

// Kinds of exception fixture_throw raises.
enum FixtureException { FIXTURE_LOGIC = 0, FIXTURE_COLLECTION = 1, FIXTURE_CAST = 2, FIXTURE_STD = 3 };

// String-table ids of the fixture modules.
enum FixtureString { FIXTURE_STRING_GREETING = 1, FIXTURE_STRING_NEUTRAL_ONLY = 2 };
