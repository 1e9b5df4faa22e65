#pragma once
// The kernel's event dispatcher as the object model uses it.
#include <cstdint>

#include "qev/IObject.h"

namespace Qev {

enum MessageLevel : std::int32_t {
    MESSAGE_LEVEL_DEBUG = 0,
    MESSAGE_LEVEL_MESSAGE = 1,
    MESSAGE_LEVEL_WARNING = 2,
    MESSAGE_LEVEL_ERROR = 3,
    MESSAGE_LEVEL_CRITICAL_ERROR = 4,
};

class QEV_EXPORT IEventDispatcher : public tqc::I_ReferenceCountedClass {
public:
    // Raises the Message event with the source, the level and the text.
    virtual void FireMessage(IObject* source, std::int32_t level, const char* text) = 0;

protected:
    ~IEventDispatcher() = default;
};

}  // namespace Qev
