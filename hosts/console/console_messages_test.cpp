#include "hosts/console/console_messages.h"

#include <fstream>

#include <boost/filesystem/path.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/system/module_path.h"

namespace Qev::console {
namespace console_messages_test {

// The numbers every console text is fetched by.
const int kMessageNumbers[] = {1,   101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115,
                                116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131,
                                132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144};

tqc::string_table_messages<char>::Messages CatalogFile(const char* suffix)
{
    std::ifstream in((tqc::GetExecutableFolder() / (std::string(CONSOLE_CATALOG) + "." + suffix)).string());
    EXPECT_TRUE(in.good()) << suffix;
    return ConsoleMessages().facet().ReadMessages(in);
}

TEST(ConsoleMessages, BothLanguagesHoldEveryMessage)
{
    for (const char* suffix : {"en", "it"}) {
        const auto messages = CatalogFile(suffix);
        for (const int number : kMessageNumbers) {
            const auto found = messages.find({number, CONSOLE_MESSAGE_SET});
            ASSERT_NE(found, messages.end()) << suffix << " " << number;
            EXPECT_FALSE(found->second.empty()) << suffix << " " << number;
        }
        // The version line takes the program, the version, the revision and the description.
        const std::string version = messages.at({IDS_VERSION_INFO, CONSOLE_MESSAGE_SET});
        EXPECT_EQ((boost::format(version) % "p" % "v" % "r" % "d").str().find_first_of("%"), std::string::npos)
            << suffix;
    }
}

TEST(ConsoleMessages, TextsComeFromTheOpenCatalogOnly)
{
    EXPECT_EQ(GetMessageText(IDS_SERVICE_NAME), "");
    // Without its text the version line is empty, whatever values it is given.
    EXPECT_EQ((GetMessageFormat(IDS_VERSION_INFO) % "p" % "v" % "r" % "d").str(), "");
    {
        const ConsoleCatalog catalog(std::locale::classic());
        ASSERT_TRUE(catalog.IsOpen());
        EXPECT_EQ(GetMessageText(IDS_SERVICE_NAME), "QevConsole");
        EXPECT_EQ((GetMessageFormat(IDS_VERSION_INFO) % "p" % "1.0" % "7" % "text").str(),
                  "p: kernel version 1.0, revision 7\ntext");
    }
    EXPECT_EQ(GetMessageText(IDS_SERVICE_NAME), "");
}

}  // namespace console_messages_test
}  // namespace Qev::console
