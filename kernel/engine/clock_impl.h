#pragma once
// The part that every clock shares: its object identity and its callback. The
// other operations do nothing or answer 0 until a clock class gives them a
// meaning.
#include "kernel/objects/object_impl.h"
#include "qev/IClock.h"
#include "qev/IObjectClass.h"

namespace Qev {

template <class I = IClock>
class CClockImpl : public CSignedObjectImpl<I, ISignedObjectClass> {
public:
    using CSignedObjectImpl<I, ISignedObjectClass>::CSignedObjectImpl;

    void SetClockCallback(IClockCallback* callback) override { m_callback = callback; }
    IClockCallback* GetClockCallback() override { return m_callback; }
    const IClockCallback* GetClockCallback() const override { return m_callback; }
    void SetPeriod(TIME) override {}
    TIME GetPeriod() const override { return 0; }
    void SetTickOrigin(TIME) override {}
    TIME GetTickOrigin() const override { return 0; }
    std::uint32_t AddAlarm(TIME, std::int64_t, std::int64_t) override { return 0; }
    std::uint32_t AddPeriodicAlarm(TIME, TIME, std::int64_t, std::int64_t) override { return 0; }
    void RemoveAlarm(std::uint32_t) override {}
    void RemoveAllAlarms() override {}
    void Start() override {}
    TIME GetTime() override { return 0; }
    void SetReservedTime1(TIME) override {}
    void Stop() override {}
    TIME GetReservedTime() override { return 0; }
    void SetReservedTime2(TIME) override {}

private:
    IClockCallback* m_callback = nullptr;
};

// The base of the kernel's own clocks.
template <class I = IClock>
using CKernelClockImpl = CClockImpl<I>;

}  // namespace Qev
