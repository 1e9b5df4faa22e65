// The rule for the names that remote clients set for parameters that open
// something: paths and file URLs in the allowed folders, other URLs, devices
// and hosts by the allowed patterns or as the patch held them.
#include "kernel/remote/remote_names.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "common/files/test_folder.h"
#include "qev/IOpenedNames.h"

namespace Qev::remote {
namespace remote_names_test {

namespace fs = std::filesystem;

TEST(RemoteNameRuleTest, EachKindIsCheckedAsItsOpenerTakesIt)
{
    tqc::testing::TestFolder folder;
    const fs::path inside = fs::path(folder.Path()) / "inside";
    fs::create_directories(inside);
    const std::string outside = (fs::path(folder.Path()) / "outside" / "secret.ts").string();
    AllowedFolders folders;
    folders.Add(inside.string());
    RemoteNameRule rule(folders, RemoteNameRule::SplitPatterns("udp://239.0.0.1:*;;/dev/ttyUSB?;lab-host"));

    const std::uint32_t file = OpenedNameBit(OPENED_FILE);
    const std::uint32_t url = OpenedNameBit(OPENED_URL);
    const std::uint32_t device = OpenedNameBit(OPENED_DEVICE);
    const std::uint32_t host = OpenedNameBit(OPENED_HOST);
    const std::string clip = (inside / "clip.ts").string();
    const struct {
        std::uint32_t kinds;
        std::string value;
        std::string refusal;  // a part of it; empty: taken
    } cases[] = {
        {url, "file:" + clip, ""},
        {url, clip, ""},
        {url, "", ""},
        {url, "file:" + outside, "lies outside the folders that remote clients may name (kernel property "
                                 "rcf_server_allowed_folders)"},
        {url, outside, "the path \"" + outside + "\" lies outside"},
        {url, inside.string() + "/../outside/secret.ts", "lies outside"},
        {url, "file:" + inside.string() + "/../outside/x", "lies outside"},
        {url, "udp://239.0.0.1:1234", ""},
        {url, "udp://10.0.0.1:1234", "the URL \"udp://10.0.0.1:1234\" is none that remote clients may open"},
        {url, "concat:" + clip + "|" + outside, "is none that remote clients may open"},
        {url, "rtp://10.0.0.5:5004", "is none that remote clients may open"},
        // A file name that a media library would take as a URL.
        {file, "http://example.org/a.mp4", "the URL"},
        {file, clip, ""},
        {file, "relative.txt", "lies outside"},
        {device, "/dev/ttyUSB0", ""},
        {device, "/dev/ttyS0", "the device \"/dev/ttyS0\" is none that remote clients may open (kernel property "
                               "rcf_server_allowed_names)"},
        {device, "hw:1,0", "is none"},
        {device, "", ""},
        {host, "lab-host", ""},
        {host, "10.0.0.9", "the host \"10.0.0.9\" is none that remote clients may reach"},
        {url | device, clip, "the device"},
        {0, outside, ""},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> refusal = rule.Refusal(c.kinds, c.value);
        if (c.refusal.empty()) {
            EXPECT_FALSE(refusal) << c.value << ": " << refusal.value_or("");
        } else {
            ASSERT_TRUE(refusal) << c.value;
            EXPECT_NE(refusal->find(c.refusal), std::string::npos) << *refusal;
        }
    }
    EXPECT_EQ(RemoteNameRule::SchemeOf("udp://x"), "udp");
    EXPECT_EQ(RemoteNameRule::SchemeOf("/a/b:c"), std::nullopt);
    EXPECT_EQ(RemoteNameRule::SchemeOf(":x"), std::nullopt);
}

TEST(RemoteNameRuleTest, APatchsOwnNamesPassForTheirParameterAlone)
{
    tqc::testing::TestFolder folder;
    const fs::path patches = fs::path(folder.Path()) / "patches";
    const fs::path media = fs::path(folder.Path()) / "media";
    fs::create_directories(patches);
    fs::create_directories(media);
    AllowedFolders folders;
    folders.Add(patches.string());
    RemoteNameRule rule(folders, {});
    // Two blocks of a patch; only their addresses count.
    const int reader = 0;
    const int sender = 0;
    const auto* readerBlock = reinterpret_cast<const IBlock*>(&reader);
    const auto* senderBlock = reinterpret_cast<const IBlock*>(&sender);
    const std::string clip = (media / "clip.ts").string();
    rule.KeepOriginal(readerBlock, "file", clip);
    rule.KeepOriginal(senderBlock, "host", "lab-host");
    const std::uint32_t file = OpenedNameBit(OPENED_FILE);
    const std::uint32_t host = OpenedNameBit(OPENED_HOST);
    const struct {
        const IBlock* block;
        std::string pin;
        std::uint32_t kinds;
        std::string value;
        bool taken;
    } cases[] = {
        {readerBlock, "file", file, clip, true},
        {readerBlock, "file", file, (media / "other.ts").string(), false},  // its folder is not lent
        {readerBlock, "cue", file, clip, false},                           // another pin of the block
        {senderBlock, "file", file, clip, false},                          // another block
        {nullptr, "file", file, clip, false},
        {senderBlock, "host", host, "lab-host", true},
        {readerBlock, "host", host, "lab-host", false},
        {readerBlock, "file", file, (patches / "a.ts").string(), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!rule.RefusalFor(c.block, c.pin, c.kinds, c.value), c.taken) << c.pin << " " << c.value;
    // Through the patch's interface: an empty text when taken, the rule named when not.
    EXPECT_EQ(rule.Refusal(const_cast<IBlock*>(readerBlock), "file", file, clip), "");
    EXPECT_NE(rule.Refusal(const_cast<IBlock*>(senderBlock), "file", file, clip).find("rcf_server_allowed_folders"),
              std::string::npos);
}

TEST(RemoteNameRuleTest, ANameThroughADanglingLinkIsRefusedWhereverItLeads)
{
    tqc::testing::TestFolder folder;
    const fs::path patches = fs::path(folder.Path()) / "patches";
    fs::create_directories(patches / "sub");
    fs::create_symlink(fs::path(folder.Path()) / "outside" / "made-later.png", patches / "outward");
    fs::create_symlink(patches / "not-yet.png", patches / "inward");
    fs::create_symlink("sub", patches / "relative");
    fs::create_symlink("loop-b", patches / "loop-a");
    fs::create_symlink("loop-a", patches / "loop-b");
    AllowedFolders folders;
    folders.Add(patches.string());
    RemoteNameRule rule(folders, {});
    const std::uint32_t file = OpenedNameBit(OPENED_FILE);
    const struct {
        fs::path name;
        std::string refusal;  // a part of it; empty: taken
    } cases[] = {
        {patches / "outward", "leads through a symbolic link to nothing"},
        {patches / "inward", "leads through a symbolic link to nothing"},
        {patches / "relative" / "new.png", ""},  // a link to a folder that is there
        {patches / "relative" / ".." / ".." / "x", "lies outside"},
        {patches / "loop-a", "lies outside"},
        {patches / "plain-new.png", ""},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> refusal = rule.Refusal(file, c.name.string());
        if (c.refusal.empty()) {
            EXPECT_FALSE(refusal) << c.name << ": " << refusal.value_or("");
        } else {
            ASSERT_TRUE(refusal) << c.name;
            EXPECT_NE(refusal->find(c.refusal), std::string::npos) << *refusal;
            EXPECT_NE(refusal->find("rcf_server_allowed_folders"), std::string::npos) << *refusal;
        }
    }
}

}  // namespace remote_names_test
}  // namespace Qev::remote
