#pragma once
// The name of a table's case as a test name: its letters and digits, every
// other character an underscore.
#include <cctype>
#include <string>

namespace Qev::varlo::testing {

inline std::string CaseName(const std::string& name)
{
    std::string id;
    for (const char c : name)
        id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return id;
}

// For INSTANTIATE_TEST_SUITE_P: the case's own name.
struct NamedCase {
    template <class Info>
    std::string operator()(const Info& info) const
    {
        return CaseName(info.param.name);
    }
};

}  // namespace Qev::varlo::testing
