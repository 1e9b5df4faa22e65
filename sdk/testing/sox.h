#pragma once
// The sound file tool sox in tests: what it says of a file, and the numbers
// of its reports ("Channels : 1", "Maximum amplitude: 0.5").
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "common/files/test_process.h"

namespace Qev::testing {

// The program `sox` run with the arguments; its standard output and error (a
// test failure when it fails).
inline std::string SoxSays(const std::string& sox, const std::vector<std::string>& arguments,
                           const tqc::testing::TestFolder& folder)
{
    std::vector<std::string> command = {sox};
    command.insert(command.end(), arguments.begin(), arguments.end());
    tqc::testing::TestProcess run(command, folder / "sox.out", folder / "sox.err");
    EXPECT_TRUE(run.Started());
    EXPECT_EQ(run.Wait(), 0) << run.Err();
    return run.Out() + run.Err();
}

// The number after "<label>:" in sox's text, or NaN.
inline double SoxValue(const std::string& text, const std::string& label)
{
    std::smatch found;
    if (!std::regex_search(text, found, std::regex(label + R"(\s*:\s*([-0-9.e+]+))")))
        return std::nan("");
    return std::stod(found[1].str());
}

}  // namespace Qev::testing
