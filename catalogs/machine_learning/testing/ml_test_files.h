#pragma once
// For the tests of the machine-learning blocks: files read whole, and LIBSVM's
// own tools run as commands.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/files/programs.h"

namespace Qev::ml::testing {

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The words of a fixed text of options ("-s 0 -t 2"), separated by blanks.
inline std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// A program's standard output; a test failure when it does not end with 0.
inline std::string RunTool(std::vector<std::string> arguments)
{
    std::string line;
    for (const std::string& argument : arguments)
        line += " " + argument;
    const tqc::ProgramRun run = tqc::RunProgramForOutput(std::move(arguments));
    EXPECT_EQ(run.status, 0) << line << "\n" << run.output;
    return run.output;
}

}  // namespace Qev::ml::testing
