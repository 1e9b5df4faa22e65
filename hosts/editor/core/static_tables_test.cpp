#include "hosts/editor/core/static_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace static_tables_test {

using namespace qev::editor;

TEST(StaticTables, ModesMapOntoTheFourDisplayModesAndTheRest)
{
    const std::pair<int, int> cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {0, 4}, {5, 4}, {-1, 4}, {INT32_MIN, 4}};
    for (const auto& [mode, mapped] : cases)
        EXPECT_EQ(MapDisplayMode(mode), mapped) << mode;
}

TEST(StaticTables, ChoiceListsAndNames)
{
    EXPECT_EQ(LoadYesNoNames(), (std::array<std::string, 2>{"No", "Yes"}));
    EXPECT_STREQ(kFitModeNames[3], "Fit automatically");
    EXPECT_STREQ(kRefreshRateModeNames[2], "Limit Frequency");
    EXPECT_STREQ(kRunLevelNames[1], "Production");
    EXPECT_STREQ(kToolMacros[3], "${kernel_folder}");
    EXPECT_TRUE(kPropertyCategories[1].expanded);
    EXPECT_FALSE(kPropertyCategories[2].expanded);
}

// Two classes of one name in different places (as two modules may each define one).
const TQRuntimeClass kWnd{"CWnd", nullptr};
const TQRuntimeClass kMenuWnd{"CTQMenuWnd", &kWnd};
const TQRuntimeClass kPopup{"CTQPopupMenuWnd", &kMenuWnd};
const TQRuntimeClass kOtherMenuWnd{"CTQMenuWnd", nullptr};
const TQRuntimeClass kDialog{"CDialog", &kWnd};

struct Window {
    const TQRuntimeClass* runtimeClass;
    const TQRuntimeClass* GetRuntimeClass() const { return runtimeClass; }
};

TEST(StaticTables, TheClassTestGoesByNameAlongTheBases)
{
    EXPECT_TRUE(IsDerivedFromByName(&kPopup, &kOtherMenuWnd));
    EXPECT_TRUE(IsDerivedFromByName(&kPopup, &kWnd));
    EXPECT_TRUE(IsDerivedFromByName(&kPopup, &kPopup));
    EXPECT_FALSE(IsDerivedFromByName(&kDialog, &kMenuWnd));
    EXPECT_FALSE(IsDerivedFromByName(&kPopup, nullptr));
    EXPECT_FALSE(IsDerivedFromByName(nullptr, &kWnd));
    Window popup{&kPopup};
    Window dialog{&kDialog};
    EXPECT_EQ(DowncastByName<Window>(&popup, &kOtherMenuWnd), &popup);
    EXPECT_EQ(DowncastByName<Window>(&dialog, &kOtherMenuWnd), nullptr);
    EXPECT_EQ(DowncastByName<Window>(static_cast<Window*>(nullptr), &kWnd), nullptr);
}

}  // namespace static_tables_test
