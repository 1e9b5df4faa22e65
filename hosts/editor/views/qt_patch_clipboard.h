#pragma once
// The toolkit's clipboard as the patch view uses it: plain text in UTF-8.
#include "hosts/editor/views/patch_view.h"

namespace qev::editor {

class CQtPatchClipboard final : public IPatchClipboard {
 public:
    bool Open() override { return true; }
    bool Empty() override;
    bool SetText(const std::string& text) override;
    bool HasText() const override;
    bool GetText(std::string& text) override;
    void Close() override {}
};

}  // namespace qev::editor
