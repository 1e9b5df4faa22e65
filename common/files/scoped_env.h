#pragma once
// For tests: sets (or, with null, unsets) an environment variable for one
// scope and puts the old value back at its end.
#include <stdlib.h>

#include <optional>
#include <string>

namespace tqc::testing {

class ScopedEnv {
 public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = getenv(name))
            m_old = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() { m_old ? setenv(m_name.c_str(), m_old->c_str(), 1) : unsetenv(m_name.c_str()); }

 private:
    std::string m_name;
    std::optional<std::string> m_old;
};

}  // namespace tqc::testing
