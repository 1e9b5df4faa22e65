#pragma once
// What a property row says when it refuses a typed value: the value, the row's
// caption and the rule of the row (the form its text takes and the bounds its
// property keeps), so that the user learns why the row kept its value.
#include "common/base/export.h"
#include "common/text/tq_string.h"
#include "hosts/controls/model/property.h"
#include "hosts/controls/model/value.h"

namespace tqc {

// "Threshold: \"abc\" is refused: the row takes a whole number in [ 0, 255 ]".
QEV_EXPORT CTQString RefusalText(const CTQProperty& property, const char* typed);

// Whether the text of a whole-number row names a number its type holds: the
// value readers keep a number beyond the range at its end, which a typed value
// must not be.
QEV_EXPORT bool IntegerTextInRange(const char* text, CTQValue::EValueType type);

}  // namespace tqc
