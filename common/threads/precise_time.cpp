// Precise time.
#include "common/threads/precise_time.h"

#include <time.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <stdexcept>

#include "common/threads/platform/win32_api.h"

namespace tqc {

namespace {

struct Calibration {
  std::int64_t frequency = 0;
  std::int64_t offset = 0;
  bool usable = false;
};

Calibration g_calibration;  // read from the hub once per module
std::once_flag g_once;

// The frequency is 1e9 (CLOCK_MONOTONIC in ns) and the offset is the process
// hub's one calibration, so every module's precise_now reads the same time.
void Calibrate() {
  std::int64_t f = 0, offset = 0;
  if (!QueryPerformanceFrequency(&f) || f == 0) return;
  if (!QevPreciseClockOffset(&offset)) return;
  g_calibration.frequency = f;
  g_calibration.offset = offset;
  g_calibration.usable = true;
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
  std::call_once(g_once, Calibrate);
  const Calibration& cal = g_calibration;
  if (!cal.usable) return system_utc_now();
  std::int64_t c = 0;
  if (!QueryPerformanceCounter(&c)) throw std::runtime_error("QueryPerformanceCounter failed");
  const std::int64_t v = c + cal.offset;
  xtime r;
  r.sec = v / cal.frequency;
  const std::int64_t rem = v - r.sec * cal.frequency;
  r.nsec = static_cast<std::int32_t>(cal.frequency < 1000000000LL ? mul_div(rem, 1000000000LL, cal.frequency)
                                                                   : rem * 1000000000LL / cal.frequency);
  return r;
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
