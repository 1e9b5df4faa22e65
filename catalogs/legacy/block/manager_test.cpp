// The host interfaces as a component calls them: messages passed verbatim,
// labels that always end with a zero, parameters enabled one by one or all
// at once, the active flag, the interfaces asked for by id, and no exception
// leaving a method.
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/legacy/block/manager.h"
#include "kernel/objects/exception_impl.h"

namespace Qev::legacy {
namespace {

class RecordingHost final : public CLegacyBlockHost {
public:
    std::vector<std::pair<std::int32_t, std::string>> messages;
    std::string label = "Threshold";
    std::vector<bool> enabled = std::vector<bool>(3, true);
    std::vector<std::int32_t> changes;
    std::int32_t icons = 2;
    std::int32_t icon = 0;
    bool active = true;
    int activeChanges = 0;
    int applyButton = 0;
    int privateReads = 0;
    bool throwOnLabel = false;

    void PostBlockMessage(std::int32_t level, const std::string& text) override { messages.emplace_back(level, text); }
    std::string GetBlockLabel() override
    {
        if (throwOnLabel)
            throw CLogicExceptionImpl("%s", "no patch");
        return label;
    }
    void* GetMainWindow() override { return this; }
    std::int32_t GetIconCount() override { return icons; }
    void SetIconIndex(std::int32_t index) override { icon = index; }
    void RedrawOwnerDrawnArea() override { throw std::runtime_error("no display"); }
    std::int32_t GetParameterCount() override { return static_cast<std::int32_t>(enabled.size()); }
    bool RefreshParameter(std::int32_t index) override { return index != 1; }
    void RefreshSignature() override { throw CLogicExceptionImpl("%s", "Signature changed when not allowed to do so."); }
    void ReadPrivateData() override { ++privateReads; }
    void EnableApplyButton() override { ++applyButton; }
    bool IsParameterEnabled(std::int32_t index) override { return enabled.at(static_cast<std::size_t>(index)); }
    void SetParameterEnabled(std::int32_t index, bool value) override
    {
        enabled.at(static_cast<std::size_t>(index)) = value;
        changes.push_back(index);
    }
    bool IsActive() override { return active; }
    void SetActive(bool value) override
    {
        active = value;
        ++activeChanges;
    }
};

TEST(LegacyManager, PostsMessagesVerbatimAtTheirLevels)
{
    RecordingHost host;
    CLegacyManager manager(host);
    for (const std::int32_t type : {0, 1, 2, 3, 4, 9})
        EXPECT_EQ(manager.Manager()->PostMessage(0, "100% %s %n", type), S_OK);
    EXPECT_EQ(manager.Manager()->PostMessage(0, nullptr, 2), S_OK);
    const std::vector<std::pair<std::int32_t, std::string>> expected = {
        {1, "100% %s %n"}, {1, "100% %s %n"}, {2, "100% %s %n"}, {3, "100% %s %n"},
        {4, "100% %s %n"}, {1, "100% %s %n"}, {2, ""}};
    EXPECT_EQ(host.messages, expected);
}

TEST(LegacyManager, TheLabelAlwaysEndsWithAZero)
{
    struct Case {
        std::string label;
        std::int32_t length;
        std::string read;
    };
    const Case cases[] = {
        {"Threshold", 9, "Threshol"},   // exactly the buffer's size: cut by one for the zero
        {"Threshold", 10, "Threshold"},
        {"Threshold", 32, "Threshold"},
        {"Threshold", 1, ""},
        {"", 4, ""},
    };
    RecordingHost host;
    CLegacyManager manager(host);
    for (const Case& c : cases) {
        host.label = c.label;
        // A heap buffer of exactly the length, so that a read past it is seen.
        std::vector<char> buffer(static_cast<std::size_t>(c.length), 'x');
        ASSERT_EQ(manager.Manager()->GetBlockLabel(0, buffer.data(), c.length), S_OK);
        EXPECT_EQ(buffer.back(), '\0') << c.label << " in " << c.length;
        EXPECT_EQ(std::string(buffer.data()), c.read);
    }
    EXPECT_EQ(manager.Manager()->GetBlockLabel(0, nullptr, 8), E_POINTER);
    char none = 'x';
    EXPECT_EQ(manager.Manager()->GetBlockLabel(0, &none, 0), S_OK);
    EXPECT_EQ(none, 'x') << "a buffer of no length is not written";
}

TEST(LegacyManager, EnablesEveryParameterForMinusOneAndRefusesOthersBeyondTheCount)
{
    RecordingHost host;
    host.enabled = {true, false, true};
    CLegacyManager manager(host);
    EXPECT_EQ(manager.Manager()->EnableParameter(0, -1, 0), S_OK);
    EXPECT_EQ(host.enabled, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(host.changes, (std::vector<std::int32_t>{0, 2})) << "only the flags that differ change";
    EXPECT_EQ(manager.Manager()->EnableParameter(0, 3, 1), E_FAIL);
    EXPECT_EQ(manager.Manager()->EnableParameter(0, -2, 1), E_FAIL);
    EXPECT_EQ(manager.Manager()->EnableParameter(0, 1, 7), S_OK);
    std::int32_t enabled = -1;
    EXPECT_EQ(manager.Manager1()->IsParameterEnabled(0, 1, &enabled), S_OK);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(manager.Manager1()->IsParameterEnabled(0, 1, nullptr), E_POINTER);
    EXPECT_EQ(manager.Manager1()->IsParameterEnabled(0, 9, &enabled), E_FAIL) << "posted at debug level";
    EXPECT_EQ(host.messages.at(0).first, 0);
}

TEST(LegacyManager, RefreshesParametersAndPostsWhatTheSignatureThrows)
{
    RecordingHost host;
    CLegacyManager manager(host);
    EXPECT_EQ(manager.Manager()->RefreshParameter(0, 0), S_OK);
    EXPECT_EQ(manager.Manager()->RefreshParameter(0, 1), E_FAIL);
    EXPECT_EQ(manager.Manager()->RefreshParameter(0, -1), E_FAIL) << "one of the parameters failed";
    EXPECT_EQ(manager.Manager()->RefreshParameter(0, 3), E_FAIL);
    EXPECT_EQ(manager.Manager()->RefreshSignature(0), S_OK);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], std::make_pair(3, std::string("Signature changed when not allowed to do so.")));
    EXPECT_EQ(manager.Manager()->Redraw(0), S_OK) << "a failed redraw is ignored";
    host.throwOnLabel = true;
    char buffer[8];
    EXPECT_EQ(manager.Manager()->GetBlockLabel(0, buffer, 8), E_FAIL);
    EXPECT_EQ(host.messages.back().second, "no patch");
}

TEST(LegacyManager, IconsPrivateDataSettingsAndTheActiveFlag)
{
    RecordingHost host;
    CLegacyManager manager(host);
    EXPECT_EQ(manager.Manager()->SetIcon(0, 1), S_OK);
    EXPECT_EQ(host.icon, 1);
    EXPECT_EQ(manager.Manager()->SetIcon(0, 2), E_FAIL);
    EXPECT_EQ(manager.Manager()->SetIcon(0, -1), E_FAIL);
    EXPECT_EQ(manager.Manager()->PrivateDataChanged(0), S_OK);
    EXPECT_EQ(manager.Manager()->SettingsModified(0), S_OK);
    EXPECT_EQ(host.privateReads, 1);
    EXPECT_EQ(host.applyButton, 2);
    EXPECT_EQ(manager.Manager1()->SetActive(0, 1), S_OK);
    EXPECT_EQ(host.activeChanges, 0) << "no change, nothing follows";
    EXPECT_EQ(manager.Manager1()->SetActive(0, 0), S_OK);
    std::int32_t active = -1;
    EXPECT_EQ(manager.Manager1()->IsActive(0, &active), S_OK);
    EXPECT_EQ(active, 0);
    EXPECT_EQ(manager.Manager1()->IsActive(0, nullptr), E_POINTER);
    void* window = nullptr;
    EXPECT_EQ(manager.Manager()->GetMainWindow(0, &window), S_OK);
    EXPECT_EQ(window, &host);
    EXPECT_EQ(manager.Manager()->GetMainWindow(0, nullptr), E_POINTER);
    EXPECT_EQ(manager.Manager()->Reserved13(0), E_NOTIMPL);
    EXPECT_EQ(manager.Manager()->Reserved15(0, 0), E_NOTIMPL);
}

TEST(LegacyManager, AnswersForItsInterfacesWithoutEverDeleting)
{
    RecordingHost host;
    CLegacyManager manager(host);
    void* object = nullptr;
    EXPECT_EQ(manager.Manager()->QueryInterface(com::IID_IQevraManager1, &object), S_OK);
    EXPECT_EQ(object, manager.Manager1());
    EXPECT_EQ(manager.Manager1()->QueryInterface(com::IID_IQevraManager, &object), S_OK);
    EXPECT_EQ(object, manager.Manager());
    EXPECT_EQ(manager.GetReferenceCount(), 2u);
    EXPECT_EQ(manager.Manager()->QueryInterface(com::IID_IClassFactory, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(manager.Manager()->Release(), 1u);
    EXPECT_EQ(manager.Manager1()->Release(), 0u);
}

}  // namespace
}  // namespace Qev::legacy
