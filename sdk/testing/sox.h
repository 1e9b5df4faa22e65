#pragma once
// The sound file tool sox in tests: what it says of a file, and the numbers
// of its reports ("Channels : 1", "Maximum amplitude: 0.5").
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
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

// The samples of a sound file as sox reads them (its "dat" text: a time and
// a value per channel on each line, full scale 1), one list per channel.
inline std::vector<std::vector<double>> SoxSamples(const std::string& sox, const std::string& file, int channels,
                                                   const tqc::testing::TestFolder& folder)
{
    const std::string text = folder / "samples.dat";
    SoxSays(sox, {file, "-t", "dat", text}, folder);
    std::istringstream lines(tqc::testing::ReadAll(text));
    std::vector<std::vector<double>> samples(static_cast<std::size_t>(channels));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == ';')
            continue;
        std::istringstream fields(line);
        double time = 0.0;
        fields >> time;
        for (auto& channel : samples) {
            double value = 0.0;
            if (fields >> value)
                channel.push_back(value);
        }
    }
    return samples;
}

}  // namespace Qev::testing
