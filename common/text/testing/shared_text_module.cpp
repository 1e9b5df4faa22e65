// A module of the shared-text tests: it has a text table of its own, as a
// catalog module has, and is unloaded while a text it made is still held.
#include "common/text/shared_text.h"

extern "C" {

// A text made in this module, for the loader to hold beyond it.
[[gnu::visibility("default")]] tqc::shared_text* qev_shared_text_make(const char* text) { return new tqc::shared_text(text); }

// A text made and let go inside this module.
[[gnu::visibility("default")]] void qev_shared_text_make_and_drop(const char* text) { const tqc::shared_text dropped(text); }
}
