// A short catalog declaration in English beside the registrants: it makes the
// English signature while the module starts, before any request.
#include "kernel/objects/dll_signature_impl.h"

namespace {

Qev::CDllSignatureImpl g_declaration("fixture", 1033);

}  // namespace
