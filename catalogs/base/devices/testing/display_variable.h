#pragma once
// The environment variable DISPLAY set, or unset, for the life of the object.
#include <cstdlib>
#include <optional>
#include <string>

namespace Qev::testing {

class DisplayVariable {
public:
    explicit DisplayVariable(const std::optional<std::string>& value)
    {
        if (const char* old = std::getenv("DISPLAY"))
            m_old = old;
        if (value)
            setenv("DISPLAY", value->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    ~DisplayVariable()
    {
        if (m_old)
            setenv("DISPLAY", m_old->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

private:
    std::optional<std::string> m_old;
};

}  // namespace Qev::testing
