#pragma once
// Counter ("Counter"): counts the new values of its input, whatever their
// datatype, as an integer or a real number from Begin by Step, unbounded,
// bounded by End (it stops) or circular (it wraps between Begin and End).
// The Start, Stop and Reset triggers switch counting while the patch runs.
//
// Input:      Input (any datatype): each new value is one count
// Output:     Output (int or double, as Type says)
// Parameters: Type (combo Integer, Real; design time only)
//             Step, Begin, End, CustomReset (int 1, 1, 100, 1 or double 0.1,
//             0.1, 1.0, 0.1)
//             Start, Stop, Reset (triggers; while running only)
//             StartMode (combo Auto, Manual; design time only)
//             ResetMode (combo Begin, Custom value)
//             TypeCounter (combo Unbounded, Bounded, Circular counter)
//             ActivateOnSpecialEvents (bool, design time only): the patch
//             start and each Reset activate the block too, and the count is
//             advanced before it is written
//             ActivateOnPatchStart (combo NO, YES; default YES): Begin is
//             written at Init
#include <cstdint>

#include "catalogs/base/base_block.h"

namespace Qev {

namespace base {

enum Bounding : std::int32_t { kUnbounded = 0, kBounded = 1, kCircular = 2 };

// The values of a counter of one type.
template <class T>
struct CounterValues {
    T step;
    T begin;
    T end;
    T custom;
    T current;
};

// The bounding rule: may move `current` and says whether it is written.
template <class T>
bool ApplyBounds(std::int32_t bounding, CounterValues<T>& v);

}  // namespace base

class CCounter final : public base::CBaseBlock {
public:
    explicit CCounter(const OBJECT_CREATIONCTX* context);

    enum Type : std::int32_t { kInteger = 0, kReal = 1 };
    static constexpr base::CounterValues<std::int32_t> kIntegerDefaults{1, 1, 100, 1, 1};
    static constexpr base::CounterValues<double> kRealDefaults{0.1, 0.1, 1.0, 0.1, 0.1};

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareTypedPins();
    template <class T>
    void DeclareTypedPins(const char* classID, base::CounterValues<T>& values);
    template <class T>
    bool Count(base::CounterValues<T>& values);
    template <class T>
    bool CountOnSpecialEvents(base::CounterValues<T>& values);
    template <class T>
    void Write(T value);
    template <class T>
    void InitCounter(base::CounterValues<T>& values);
    std::int32_t Bounding() const;

    IInt* m_type = nullptr;
    IInt* m_startMode = nullptr;
    IInt* m_resetMode = nullptr;
    IInt* m_bounding = nullptr;
    IBool* m_specialEventsParameter = nullptr;
    IInt* m_onPatchStart = nullptr;
    IDatatype* m_output = nullptr;

    std::int32_t m_counterType = kInteger;
    base::CounterValues<std::int32_t> m_int = kIntegerDefaults;
    base::CounterValues<double> m_real = kRealDefaults;
    bool m_counting = false;
    bool m_resetPending = false;
    bool m_specialEvents = false;
    // What InitSignature gives StartMode and ActivateOnSpecialEvents: a stored
    // signature of an older version is declared again as Manual, with special events.
    std::int32_t m_legacyStartMode = 0;
    bool m_legacySpecialEvents = false;
};

}  // namespace Qev
