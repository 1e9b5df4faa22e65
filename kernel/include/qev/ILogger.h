#pragma once
// The kernel's logger: texts with a message level, handed to every output.
#include <cstdint>

#include "qev/IObject.h"

namespace Qev {

class QEV_EXPORT ILogger : public IObject {
public:
    // No operation throws: failures give the documented neutral results.
    virtual bool IsEnabled() const = 0;                 // true when it cannot be read
    virtual void SetLogLevel(std::int32_t level) = 0;   // stored only
    virtual std::int32_t GetLogLevel() const = 0;       // 0 when it cannot be read
    // Continues the entry with that id.
    virtual void Log(std::int32_t entryID, std::int32_t level, const char* text) = 0;
    // A new entry; its id (ids start at 1), or 0 when logging failed.
    virtual std::int32_t Log(std::int32_t level, const char* text) = 0;

protected:
    ~ILogger() = default;
};

}  // namespace Qev
