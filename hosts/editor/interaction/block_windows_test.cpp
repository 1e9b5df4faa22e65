// What a block view keeps of its about and custom windows where no dialog can
// be made (no toolkit): what was read is saved as it was. The dialogs
// themselves are tested with the real kernel (block_dialogs_test.cpp, and the
// views' block_windows_widget_test.cpp).
#include "hosts/editor/interaction/block_windows.h"

#include <gtest/gtest.h>

namespace qev::editor {
namespace block_windows_test {

using Entries = std::vector<std::pair<std::string, std::string>>;

TEST(BlockWindowState, WithoutAToolkitTheLoadedStateIsSavedAsItWasRead)
{
    struct Case {
        BlockWindowKind kind;
        std::string placement;
        bool open;
        Entries saved;
    };
    const Case cases[] = {
        {BlockWindowKind::Custom, "[1;2;3]", true, {{"Private.CustomDlgPos", "[1;2;3]"}, {"Private.CustomDlgOpen", "1"}}},
        {BlockWindowKind::About, "[4;5;6]", false, {{"Private.AboutDlgPos", "[4;5;6]"}, {"Private.AboutDlgOpen", "0"}}},
        // Never placed: nothing is saved, whatever the flag said.
        {BlockWindowKind::About, "", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        CBlockWindowState state(c.kind);
        EXPECT_TRUE(state.GuiStateEntries().empty());
        state.LoadGuiState(c.placement, c.open);
        EXPECT_FALSE(state.IsOpen());
        EXPECT_EQ(state.ReopensOnAttach(), c.open);
        EXPECT_EQ(state.GuiStateEntries(), c.saved);
    }
}

}  // namespace block_windows_test
}  // namespace qev::editor
