#pragma once
// The module's own message table (English) and the exceptions made from it.
// Numbers 8001 to 8021 are the image's, except 8003, which the geometric
// datatypes use; 8002 is unused.
#include <string>

#include "common/text/string_table.h"
#include "kernel/objects/exception_impl.h"

namespace Qev::base {

enum BaseMessageID : int {
    // printf form: library name, version text, four version numbers, status text.
    MSG_IPP_ERROR = 8001,
    MSG_GEOMETRIC_NO_INIT_INFO = 8003,
    MSG_DIVISION_BY_ZERO = 8004,
    MSG_INVALID_PIXEL_MODEL = 8005,
    MSG_INVALID_COLOR_MODEL = 8006,
    MSG_NO_ALPHA_CHANNEL = 8007,
    MSG_NOT_IMPLEMENTED = 8008,
    MSG_COLOR_MODEL_MISMATCH = 8009,
    MSG_ALREADY_INITIALIZED = 8010,
    MSG_INVALID_WIDTH = 8011,
    MSG_INVALID_HEIGHT = 8012,
    MSG_NOT_COMPATIBLE = 8013,
    MSG_NULL_IMAGE = 8014,
    MSG_ALLOCATION_FAILED = 8015,
    MSG_WIDTH_MISMATCH = 8016,
    MSG_HEIGHT_MISMATCH = 8017,
    MSG_PIXEL_MODEL_MISMATCH = 8018,
    MSG_NOT_INITIALIZED = 8019,
    MSG_NULL_POINTER = 8020,
    MSG_INVALID_CHANNEL = 8021,
};

// The lookup of the table, for the module's start-up to register.
const char* LookUpBaseMessage(unsigned id, std::uint16_t language);

// The text of a message in the module's language (empty for an unknown id).
std::string BaseMessage(int id);

// A logic exception whose text is the message, taken as it stands.
CLogicExceptionImpl BaseError(int id);

}  // namespace Qev::base
