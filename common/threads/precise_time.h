#pragma once
// Precise time: tqc::xtime, tqc::precise_now and xtime arithmetic.
//
// boost::xtime is deprecated in Boost 1.74: tqc::xtime is a struct of our own
// with Boost's two fields. precise_now is CLOCK_MONOTONIC (the
// "performance counter", 1 ns per count) calibrated once per process against the
// UTC time: it reads as UTC but never jumps when the system time is set, and it
// is not re-synchronised afterwards.
#include <cstdint>

#include "common/base/export.h"

namespace tqc {

struct xtime {
  std::int64_t sec = 0;   // seconds since 1970-01-01 00:00:00 UTC
  std::int32_t nsec = 0;  // −999,999,999 … 999,999,999, never of the opposite sign of sec
};

inline bool operator==(const xtime& a, const xtime& b) { return a.sec == b.sec && a.nsec == b.nsec; }
inline bool operator!=(const xtime& a, const xtime& b) { return !(a == b); }

// (a / c) * b + (a mod c) * b / c: a * b / c without 64-bit overflow for c < 1e9.
std::int64_t mul_div(std::int64_t a, std::int64_t b, std::int64_t c);

// The system's UTC time (CLOCK_REALTIME).
xtime system_utc_now();

// The current UTC time at the resolution of the monotonic counter.
xtime precise_now();
xtime deadline_after(double seconds);
xtime deadline_after(std::int64_t seconds, int milliseconds, int nanoseconds);
// Sums beyond the range of the seconds are held at its ends.
xtime add_duration(const xtime& t, std::int64_t seconds, int milliseconds, int nanoseconds);
// A NaN adds nothing; infinities and counts beyond the range hold the time at its ends.
xtime add_seconds(const xtime& t, double seconds);
bool time_less(const xtime& a, const xtime& b);
// (to − from) in ns / 1,000,000, truncated toward zero.
std::int64_t time_diff_ms(const xtime& from, const xtime& to);

// Kernel TIME (100-ns ticks) of an xtime and back.
inline std::int64_t xtime_to_ticks(const xtime& t) { return t.sec * 10000000LL + t.nsec / 100; }
inline xtime ticks_to_xtime(std::int64_t ticks) {
  xtime r;
  r.sec = ticks / 10000000LL;
  r.nsec = static_cast<std::int32_t>((ticks % 10000000LL) * 100);
  return r;
}

}  // namespace tqc
