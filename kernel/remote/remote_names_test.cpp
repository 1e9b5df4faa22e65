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
    rule.KeepOriginal(OpenedNameBit(OPENED_DEVICE), "hw:1,0", false);
    rule.KeepOriginal(OpenedNameBit(OPENED_URL), "rtp://10.0.0.5:5004", false);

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
        {url, "rtp://10.0.0.5:5004", ""},  // as the patch held it
        // A file name that a media library would take as a URL.
        {file, "http://example.org/a.mp4", "the URL"},
        {file, clip, ""},
        {file, "relative.txt", "lies outside"},
        {device, "/dev/ttyUSB0", ""},
        {device, "/dev/ttyS0", "the device \"/dev/ttyS0\" is none that remote clients may open (kernel property "
                               "rcf_server_allowed_names)"},
        {device, "hw:1,0", ""},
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

TEST(RemoteNameRuleTest, ThePatchsOwnFilesLendTheirFolders)
{
    tqc::testing::TestFolder folder;
    const fs::path media = fs::path(folder.Path()) / "media";
    fs::create_directories(media);
    RemoteNameRule rule;
    rule.KeepOriginal(OpenedNameBit(OPENED_URL), "file:" + (media / "clip.ts").string(), true);
    rule.KeepOriginal(OpenedNameBit(OPENED_FOLDER), (fs::path(folder.Path()) / "work").string(), true);
    EXPECT_FALSE(rule.Refusal(OpenedNameBit(OPENED_FILE), (media / "other.ts").string()));
    EXPECT_FALSE(rule.Refusal(OpenedNameBit(OPENED_FILE), (fs::path(folder.Path()) / "work" / "a").string()));
    EXPECT_TRUE(rule.Refusal(OpenedNameBit(OPENED_FILE), (fs::path(folder.Path()) / "b").string()));
}

}  // namespace remote_names_test
}  // namespace Qev::remote
