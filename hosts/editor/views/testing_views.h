#pragma once
// What the patch view's tests on the real kernel share: the editor's kernel
// and the services its documents run with, long calls made at once.
#include <string>

#include "hosts/editor/core/patch_document.h"
#include "hosts/editor/core/testing_document.h"

namespace qev::editor::testing {

class DocumentKernelTest : public EditorKernelTest {
 protected:
    CEditorKernel kernel{console};
    NoLockHost host;
    CGuiLock lock{host, [] { return 1000u; }};
    DocumentServices services{kernel, console, settings, lock, [](const std::function<void()>& call) { call(); },
                              nullptr};
    std::string path;
};

}  // namespace qev::editor::testing
