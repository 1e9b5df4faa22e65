// Precise time.
#include "common/threads/precise_time.h"

#include <time.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include "common/threads/platform/win32_api.h"

namespace tqc {

namespace {

struct Calibration {
  std::int64_t frequency = 0;
  std::int64_t offset = 0;
  bool usable = false;
};

// The frequency is 1e9 (CLOCK_MONOTONIC in ns) and the offset is the process
// hub's one calibration, so every module's precise_now reads the same time.
// Read from the hub once per module.
std::int64_t monotonic_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

Calibration Calibrate() {
  Calibration calibration;
  std::int64_t f = 0, offset = 0;
  if (!QueryPerformanceFrequency(&f) || f == 0) return calibration;
  if (!QevPreciseClockOffset(&offset)) return calibration;
  calibration.frequency = f;
  calibration.offset = offset;
  calibration.usable = true;
  return calibration;
}

}  // namespace

std::int64_t mul_div(std::int64_t a, std::int64_t b, std::int64_t c) { return (a / c) * b + (a % c) * b / c; }

xtime system_utc_now() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  xtime r;
  r.sec = ts.tv_sec;
  r.nsec = static_cast<std::int32_t>(ts.tv_nsec);
  return r;
}

xtime precise_now() {
  // Made once, by the first caller; later calls only test the guard (no
  // once-flag with its thread-local hand-over of the function to run).
  static const Calibration cal = Calibrate();
  if (!cal.usable) return system_utc_now();
  // The counter of the hub (QueryPerformanceCounter) is CLOCK_MONOTONIC in ns,
  // read here without the call into the hub.
  const std::int64_t v = monotonic_ns() + cal.offset;
  xtime r;
  r.sec = v / cal.frequency;
  const std::int64_t rem = v - r.sec * cal.frequency;
  r.nsec = static_cast<std::int32_t>(cal.frequency < 1000000000LL ? mul_div(rem, 1000000000LL, cal.frequency)
                                                                   : rem * 1000000000LL / cal.frequency);
  return r;
}

namespace {

// The time-stamp counter is used when it is invariant (CPUID 0x80000007,
// EDX bit 8) and the system clocks it (clocksource "tsc"): the system then
// keeps it in step on every processor.
bool cycle_counter_usable() {
#if defined(__x86_64__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  // (clang's cpuid.h answers the highest leaf as an int, gcc's as unsigned.)
  if (static_cast<unsigned>(__get_cpuid_max(0x80000000u, nullptr)) < 0x80000007u) return false;
  __cpuid(0x80000007u, a, b, c, d);
  if ((d & (1u << 8)) == 0) return false;
  std::ifstream source("/sys/devices/system/clocksource/clocksource0/current_clocksource");
  std::string name;
  return static_cast<bool>(source >> name) && name == "tsc";
#else
  return false;
#endif
}

fast_counter_scale calibrate_fast_counter() {
  fast_counter_scale scale;
#if defined(__x86_64__)
  if (!cycle_counter_usable()) return scale;
  // Counts and ns over two milliseconds of the monotonic clock. Each end is
  // the clock read between two counter readings, taken again until the two
  // are close (the thread was not interrupted between them), and stands for
  // their middle.
  const auto sample = [](std::int64_t& ns, std::uint64_t& counts) {
    std::uint64_t narrowest = ~std::uint64_t{0};
    for (int attempt = 0; attempt < 1000 && narrowest > 2000; ++attempt) {
      const std::uint64_t c1 = __rdtsc();
      const std::int64_t at = monotonic_ns();
      const std::uint64_t c2 = __rdtsc();
      if (c2 >= c1 && c2 - c1 < narrowest) {
        narrowest = c2 - c1;
        ns = at;
        counts = c1 + (c2 - c1) / 2;
      }
    }
  };
  std::int64_t ns0 = 0, ns1 = 0;
  std::uint64_t c0 = 0, c1 = 0;
  sample(ns0, c0);
  do sample(ns1, c1);
  while (ns1 - ns0 < 2000000);
  if (c1 <= c0) return scale;
  // ns per count as a 32.32 fixed-point factor.
  constexpr int kShift = 32;
  const auto mult = static_cast<std::uint64_t>(
      (static_cast<fast_counter_wide>(static_cast<std::uint64_t>(ns1 - ns0)) << kShift) / (c1 - c0));
  if (mult == 0) return scale;
  scale.cycles = true;
  scale.mult = mult;
  scale.shift = kShift;
#endif
  return scale;
}

}  // namespace

const fast_counter_scale& fast_counter_calibration() {
  static const fast_counter_scale scale = calibrate_fast_counter();
  return scale;
}

namespace {

// a + b held at the ends of the 64-bit range.
std::int64_t saturated_add(std::int64_t a, std::int64_t b) {
  std::int64_t sum;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

}  // namespace

xtime add_duration(const xtime& t, std::int64_t s, int ms, int ns) {
  const std::int64_t n = static_cast<std::int64_t>(ns) + static_cast<std::int64_t>(ms % 1000) * 1000000LL;
  // Seconds are held at the ends of the range rather than wrapped: a deadline
  // beyond it stays the farthest one.
  std::int64_t seconds = saturated_add(saturated_add(t.sec, s), ms / 1000 + n / 1000000000LL);
  std::int64_t nanos = static_cast<std::int64_t>(t.nsec) + n % 1000000000LL;
  seconds = saturated_add(seconds, nanos / 1000000000LL);
  nanos %= 1000000000LL;
  if (nanos < 0 && seconds > 0) {
    seconds -= 1;
    nanos += 1000000000LL;
  } else if (nanos > 0 && seconds < 0) {
    seconds += 1;
    nanos -= 1000000000LL;
  }
  xtime r;
  r.sec = seconds;
  r.nsec = static_cast<std::int32_t>(nanos);
  return r;
}

xtime add_seconds(const xtime& t, double x) {
  // Not a number of seconds: nothing to add. Beyond the range of the seconds
  // (infinities included) the time is held at its end.
  if (std::isnan(x)) return t;
  constexpr double kFarthest = 9.2e18;
  if (std::fabs(x) >= kFarthest)
    return xtime{x < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max(), 0};
  // x is split into seconds, milliseconds and nanoseconds from x rounded to
  // whole nanoseconds: fmod(x, 0.001) would give 0.000999999… for 1.5, since
  // 0.001 has no exact binary form, and 1.5 s would add 1.500999999 s. Beyond
  // ±9.2e9 s (no 64-bit nanosecond count) the fmod split is used.
  if (std::fabs(x) < 9.2e9) {
    const std::int64_t ns = std::llround(x * 1e9);
    return add_duration(t, ns / 1000000000LL, static_cast<int>((ns % 1000000000LL) / 1000000LL),
                        static_cast<int>(ns % 1000000LL));
  }
  return add_duration(t, static_cast<std::int64_t>(x), static_cast<int>(std::fmod(x, 1.0) * 1000.0),
                      static_cast<int>(std::fmod(x, 0.001) * 1000000000.0));
}

xtime deadline_after(double seconds) { return add_seconds(precise_now(), seconds); }

xtime deadline_after(std::int64_t seconds, int milliseconds, int nanoseconds) {
  return add_duration(precise_now(), seconds, milliseconds, nanoseconds);
}

bool time_less(const xtime& a, const xtime& b) { return a.sec != b.sec ? a.sec < b.sec : a.nsec < b.nsec; }

std::int64_t time_diff_ms(const xtime& from, const xtime& to) {
  const std::int64_t ns = (to.sec - from.sec) * 1000000000LL + (static_cast<std::int64_t>(to.nsec) - from.nsec);
  return ns / 1000000LL;
}

}  // namespace tqc
