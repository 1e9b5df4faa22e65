#pragma once
// The patch storage's own message table (English) and the exceptions made
// from it.
#include <string>

#include "kernel/objects/exception_impl.h"

namespace Qev::qevx {

enum StorageMessageID : unsigned {
    MSG_ITEM_NOT_FOUND = 101,
    MSG_NULL_DATATYPE = 102,
    MSG_NULL_PIN = 103,
    MSG_OUT_OF_MEMORY = 104,
    MSG_UNKNOWN_VERSION = 105,
    // printf form: the block's attributes, the error.
    MSG_BLOCK_INIT_FAILED = 106,
    // printf form: the parameter id, the block label, the refused text, the
    // value the parameter keeps instead.
    MSG_VALUE_REFUSED = 107,
    // printf form: the description of the two ends, with why.
    MSG_LINK_DROPPED = 108,
    // printf form: the block's description, the error text.
    MSG_BLOCK_PLACEHELD = 109,
    MSG_LOAD_CANCELLED = 110,
    // printf form: the parameter id, the block label, the stored value.
    MSG_VALUE_OUT_OF_DOMAIN = 111,
    MSG_NOT_A_PATCH = 112,
    // printf form: the id, the first block's description, the second's.
    MSG_DUPLICATE_BLOCK_ID = 113,
    // printf form: the kind of pin, its id, the block label, the class's
    // catalog id and class id, the error.
    MSG_PIN_CLASS_UNKNOWN = 114,
    // printf form: the parameter id, the block label, the stored value, the
    // ids of the block's parameters.
    MSG_PARAMETER_NOT_KEPT = 115,
    // printf form: the parameter id, the block label, the stored value, why
    // its declared bound does not keep it, the value used instead.
    MSG_VALUE_PAST_BOUND = 116,
    // printf form: the parameter id, the block label, the stored init info's
    // text, why it is not kept, the init info used instead.
    MSG_INIT_INFO_REFUSED = 117,
    // printf form: the block label, the kind of pin, its id, the class's
    // catalog id and class id, the simulation switch of that catalog, the
    // block's description, the error that the block could not be made with.
    MSG_BLOCK_NOT_PLACEHELD = 118,
};

// The text of a message; empty for an unknown id.
const char* StorageMessage(unsigned id);

// A logic exception whose text is the message, taken as it stands.
CLogicExceptionImpl StorageError(unsigned id);

}  // namespace Qev::qevx
