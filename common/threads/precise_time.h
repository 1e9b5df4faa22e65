#pragma once
// Precise time: tqc::xtime, tqc::precise_now and xtime arithmetic.
//
// boost::xtime is deprecated in Boost 1.74: tqc::xtime is a struct of our own
// with Boost's two fields. precise_now is CLOCK_MONOTONIC (the
// "performance counter", 1 ns per count) calibrated once per process against the
// UTC time: it reads as UTC but never jumps when the system time is set, and it
// is not re-synchronised afterwards.
#include <cstdint>

#if defined(__x86_64__)
#include <x86intrin.h>
#endif
#include <time.h>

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

// A cheap counter for the durations of short stretches of code (profiling):
// the processor's time-stamp counter where it runs at a constant rate, keeps
// running in sleep states and drives the system's own clock (so that it is
// the same on every processor), calibrated once per process against
// CLOCK_MONOTONIC; CLOCK_MONOTONIC in ns elsewhere. Only differences of two
// readings mean something: fast_counter_ns turns one into nanoseconds.
__extension__ using fast_counter_wide = unsigned __int128;

struct fast_counter_scale {
  bool cycles = false;       // the time-stamp counter is read
  std::uint64_t mult = 1;    // ns = (counts * mult) >> shift
  int shift = 0;
};
// Decided and calibrated at the first call (about a millisecond).
const fast_counter_scale& fast_counter_calibration();

inline std::int64_t fast_counter() {
  static const fast_counter_scale& scale = fast_counter_calibration();
#if defined(__x86_64__)
  if (scale.cycles) return static_cast<std::int64_t>(__rdtsc());
#endif
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// A difference of two fast_counter readings in ns (negative stays negative).
inline std::int64_t fast_counter_ns(std::int64_t counts) {
  static const fast_counter_scale& scale = fast_counter_calibration();
  if (!scale.cycles) return counts;
  const bool negative = counts < 0;
  const auto magnitude = static_cast<fast_counter_wide>(negative ? -counts : counts);
  const auto ns = static_cast<std::int64_t>((magnitude * scale.mult) >> scale.shift);
  return negative ? -ns : ns;
}

// Kernel TIME (100-ns ticks) of an xtime and back.
inline std::int64_t xtime_to_ticks(const xtime& t) { return t.sec * 10000000LL + t.nsec / 100; }
inline xtime ticks_to_xtime(std::int64_t ticks) {
  xtime r;
  r.sec = ticks / 10000000LL;
  r.nsec = static_cast<std::int32_t>((ticks % 10000000LL) * 100);
  return r;
}

}  // namespace tqc
