// The endpoints' ids and the enumeration's rules, without a sound server:
// the name-based ids, the braced-GUID test, what the enumeration lists of
// each endpoint reported, and an empty listing where PortAudio finds no
// server and no card.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "catalogs/system_directx/sound/dsound_endpoints.h"

namespace {

using namespace Qev::directx;

TEST(SoundEndpoints, AnEndpointsIdIsTheBracedUpperCaseVersion5GuidOfItsHostAndDeviceNames)
{
    const std::string id = EndpointID("JACK Audio Connection Kit", "system");
    // The same in every run and on every machine: stored patches name it.
    EXPECT_EQ(id, EndpointID("JACK Audio Connection Kit", "system"));
    // As an independent version 5 generator makes it for that namespace and name.
    EXPECT_EQ(id, "{7A634B62-C4E1-5D0E-A068-8EFD5B0BE2B5}");
    ASSERT_EQ(id.size(), 38u);
    EXPECT_EQ(id.front(), '{');
    EXPECT_EQ(id.back(), '}');
    EXPECT_EQ(id[15], '5');  // version 5
    EXPECT_NE(std::string("89AB").find(id[20]), std::string::npos);  // RFC 4122 variant
    EXPECT_EQ(id.find_first_of("abcdef"), std::string::npos);
    EXPECT_TRUE(IsGuidText(id));
    EXPECT_NE(id, EndpointID("ALSA", "system"));
    EXPECT_NE(id, EndpointID("JACK Audio Connection Kit", "system2"));
    EXPECT_NE(EndpointID("a", "bc"), EndpointID("ab", "c"));
}

TEST(SoundEndpoints, OnlyABracedGuidTextIsAnEndpointId)
{
    const struct {
        const char* text;
        bool guid;
    } cases[] = {
        {"{0F3C2A9E-71B8-4D0F-A6E2-91F7C03B58D4}", true},
        {"{0f3c2a9e-71b8-4d0f-a6e2-91f7c03b58d4}", true},
        {"0F3C2A9E-71B8-4D0F-A6E2-91F7C03B58D4", false},
        {"{0F3C2A9E-71B8-4D0F-A6E2-91F7C03B58D4", false},
        {"{0F3C2A9E-71B8-4D0F-A6E2-91F7C03B58D4} ", false},
        {"{0F3C2A9E-71B8-4D0F-A6E2-91F7C03B58DG}", false},
        {"0", false},
        {"", false},
        {"system", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsGuidText(c.text), c.guid);
    }
}

TEST(SoundEndpoints, TheEnumerationListsEachReportedGuidWithItsDescriptionOrItsIdAndSkipsTheRest)
{
    GUID first{};
    ASSERT_TRUE(tqc::StringToGuid("{0F3C2A9E-71B8-4D0F-A6E2-91F7C03B58D4}", first));
    GUID second{};
    ASSERT_TRUE(tqc::StringToGuid("{00000000-0000-0000-0000-000000000001}", second));
    const GUID zero{};

    EndpointLists lists;
    EXPECT_TRUE(AddReportedEndpoint(&lists, &first, "Speakers"));
    EXPECT_TRUE(AddReportedEndpoint(&lists, nullptr, "primary"));  // no GUID
    EXPECT_TRUE(AddReportedEndpoint(&lists, &zero, "zero"));       // the all-zero GUID
    EXPECT_TRUE(AddReportedEndpoint(nullptr, &first, "no lists"));
    EXPECT_TRUE(AddReportedEndpoint(&lists, &second, nullptr));    // no description
    EXPECT_EQ(lists.ids, (std::vector<std::string>{"{0F3C2A9E-71B8-4D0F-A6E2-91F7C03B58D4}",
                                                   "{00000000-0000-0000-0000-000000000001}"}));
    EXPECT_EQ(lists.names, (std::vector<std::string>{"Speakers", "{00000000-0000-0000-0000-000000000001}"}));
}

TEST(SoundEndpoints, WithoutAServerOrACardThereIsNoEndpointOfEitherKind)
{
    // A server name that no server has, and none started for the look.
    setenv("JACK_DEFAULT_SERVER", "qev-directx-no-server", 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    if (std::filesystem::exists("/dev/snd"))
        GTEST_SKIP() << "the machine has sound devices (/dev/snd)";
    EXPECT_TRUE(ListEndpoints(EndpointKind::kCapture).empty());
    EXPECT_TRUE(ListEndpoints(EndpointKind::kRender).empty());
    EXPECT_FALSE(FindEndpoint(EndpointKind::kRender, EndpointID("ALSA", "default")));
}

}  // namespace
