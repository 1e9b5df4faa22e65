#pragma once
// What a number parameter bounds: the memory a block takes, a queue, a
// history, a count of items or a repetition that its value sizes. It is
// declared where the parameter is (pin_info::bounds), with the largest value
// the block keeps and, for a parameter whose "no limit" value (0 or less)
// the block once took as unbounded, the finite value that one becomes. It is
// held by the block's signature, which implements IParameterBounds beside
// its own interface (dynamic_cast).
//
// The block base and the patch reader apply it as a value reaches the
// parameter: a "no limit" value is replaced by its finite value, said in a
// warning that names the block, the parameter, the value and what is used
// instead; a value past the largest is refused, as the domain refuses it
// (a stored time, which has no domain, is kept at the largest, said). A
// number parameter that sizes nothing (a threshold, a gain) needs none.
#include <cstdint>

#include "common/base/export.h"

namespace Qev {

enum EBoundedQuantity : std::int32_t {
    BOUNDED_NOTHING = 0,
    BOUNDED_MEMORY = 1,      // the size of a buffer, an image, a table
    BOUNDED_QUEUE = 2,       // the items a queue between two threads holds
    BOUNDED_HISTORY = 3,     // the past values or frames a block keeps
    BOUNDED_COUNT = 4,       // the items, pins or groups a block makes
    BOUNDED_REPETITION = 5,  // the times a block repeats an operation a call
};

struct ParameterBound {
    std::int32_t quantity = BOUNDED_NOTHING;
    // The largest value kept.
    double largest = 0;
    // What a "no limit" value (0 or less) becomes; 0: the parameter has no
    // such value, and a value of 0 or less is the domain's to admit.
    double unlimited = 0;

    bool HasNoLimitValue() const { return unlimited > 0; }
    bool IsNoLimit(double value) const { return HasNoLimitValue() && value <= 0; }
    // The value the block keeps for a value given (itself when it is kept).
    double Kept(double value) const
    {
        if (IsNoLimit(value))
            return unlimited;
        return value > largest ? largest : value;
    }
};

// The word of a quantity ("memory", "queue", ...), "nothing" for another.
inline const char* BoundedQuantityName(std::int32_t quantity)
{
    switch (quantity) {
    case BOUNDED_MEMORY:
        return "memory";
    case BOUNDED_QUEUE:
        return "queue";
    case BOUNDED_HISTORY:
        return "history";
    case BOUNDED_COUNT:
        return "count";
    case BOUNDED_REPETITION:
        return "repetition";
    default:
        return "nothing";
    }
}

class QEV_EXPORT IParameterBounds {
public:
    // The bound replaces what the parameter declared before (a quantity of
    // BOUNDED_NOTHING removes it). An unknown parameter id is ignored.
    virtual void SetParameterBound(const char* parameterID, const ParameterBound& bound) = 0;
    // False for a parameter that declares none, or for an unknown id.
    virtual bool GetParameterBound(const char* parameterID, ParameterBound* bound) const = 0;

protected:
    ~IParameterBounds() = default;
};

}  // namespace Qev
