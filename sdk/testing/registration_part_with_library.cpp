// A catalog module whose registration part links a third-party library (the
// drawing library): what the check of registration parts must refuse
// (cmake/check_registration_parts.py). It registers nothing; its start-up
// asks the library for its version, so that the linker keeps the library.
#include <cairo.h>

namespace {

int g_libraryVersion = 0;

__attribute__((constructor(103))) void StartModule() { g_libraryVersion = cairo_version(); }

}  // namespace
