#include "common/primitives/core.h"

#include "common/threads/worker_team.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace prim {

const char* status_text(Status s) noexcept {
  switch (s) {
    case Status::Ok: return "No errors";
    case Status::DivByZero: return "Division by zero";
    case Status::SqrtNegArg: return "Square root of a negative value";
    case Status::LnZeroArg: return "Logarithm of zero";
    case Status::Singularity: return "Singularity: logarithm of zero";
    case Status::NullPtrErr: return "Null pointer";
    case Status::SizeErr: return "Wrong size (zero or negative)";
    case Status::StepErr: return "Wrong step (zero, negative or smaller than a row)";
    case Status::MaskSizeErr: return "Wrong mask size";
    case Status::AnchorErr: return "Anchor outside the mask";
    case Status::DivisorErr: return "Divisor is zero";
    case Status::DivByZeroErr: return "Division by zero constant";
    case Status::BadArgErr: return "Bad argument";
    case Status::InterpolationErr: return "Unsupported interpolation";
    case Status::ChannelErr: return "Wrong channel of interest";
    case Status::MomentOrderErr: return "Moment order out of range";
    case Status::SingularErr: return "Matrix is singular";
    case Status::FftOrderErr: return "Wrong FFT order";
    case Status::FftFlagErr: return "Wrong FFT flag";
    case Status::MemAllocErr: return "Not enough memory";
    case Status::NotSupportedErr: return "Operation not supported";
    case Status::RangeErr: return "Argument out of range";
  }
  return "Unknown status";
}
const char* status_text(int code) noexcept { return status_text(static_cast<Status>(code)); }

namespace {
bool has_avx2() noexcept { return __builtin_cpu_supports("avx2"); }
}  // namespace

const LibraryInfo& library_info() noexcept {
  static const LibraryInfo info{1, 0, 0, 1, "qevprim", "1.0.0", has_avx2() ? "avx2" : "x86-64"};
  return info;
}

int cpu_type() noexcept {
  if (__builtin_cpu_supports("avx2")) return 96;
  if (__builtin_cpu_supports("sse4.2")) return 66;
  if (__builtin_cpu_supports("sse4.1")) return 65;
  if (__builtin_cpu_supports("ssse3")) return 17;
  if (__builtin_cpu_supports("sse3")) return 16;
  return 6;  // SSE2
}

int threads_from_setting(const char* text) noexcept {
  if (!text || !*text) return 1;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (*end != '\0' || n < 0) return 1;
  if (n == 0) return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  return static_cast<int>(std::min<long>(n, kMaxThreads));
}

namespace {
std::atomic<int> g_threads{threads_from_setting(std::getenv(kThreadsVariable))};

// The bands run on the common worker team (of the thread count set: the
// calling thread and one worker fewer). The team is made at the first split
// and follows the thread count set.
tqc::worker_team& band_team(unsigned threads) {
  static tqc::worker_team team(threads);
  if (team.get_thread_count() != threads) team.set_thread_count(threads);
  return team;
}

// The slices of one split, shared by the calling thread and the workers.
// Every band has a count of its own slices, and every thread starts on the
// band of its place in the team: threads that run alike take the same rows
// at every call of a frame size, whose lines their caches still hold from
// the call before (a frame read or written by the last call of another
// thread is read from memory, or from another core's cache). A thread that
// has finished its band takes slices from the next ones until none is left;
// the team returns once every thread has left (the first failure of a slice
// is thrown again there). A worker that starts late finds no slice and
// leaves without touching the body, so the caller never waits for a worker
// to wake up, only for the slices under way.
struct Split {
  const std::function<void(int, int)>* body;
  int height, bands, per_band;
  int next[kMaxThreads];  // of each band, the first of its slices not yet taken (bands of them)
  std::mutex lock;
  std::exception_ptr failure;  // the first, under lock

  void operator()(unsigned place) {
    const int slices = bands * per_band;
    for (int k = 0, band = static_cast<int>(place % static_cast<unsigned>(bands)); k < bands;
         ++k, band = band + 1 == bands ? 0 : band + 1) {
      std::atomic_ref<int> taken(next[band]);
      for (int p = taken.fetch_add(1, std::memory_order_relaxed); p < per_band;
           p = taken.fetch_add(1, std::memory_order_relaxed)) {
        const int slice = band * per_band + p;
        try {
          const int y0 = static_cast<int>(static_cast<std::int64_t>(height) * slice / slices);
          const int y1 = static_cast<int>(static_cast<std::int64_t>(height) * (slice + 1) / slices);
          (*body)(y0, y1);
        } catch (...) {
          const std::lock_guard<std::mutex> guard(lock);
          if (!failure) failure = std::current_exception();
        }
      }
    }
  }
};
}  // namespace

void set_num_threads(int n) noexcept {
  if (n <= 0) n = static_cast<int>(std::thread::hardware_concurrency());
  g_threads.store(n < 1 ? 1 : n, std::memory_order_relaxed);
}
int num_threads() noexcept { return g_threads.load(std::memory_order_relaxed); }

int band_count(int height, int min_rows, std::int64_t row_pixels) noexcept {
  const int threads = num_threads();
  if (threads <= 1 || height <= 1) return 1;
  if (min_rows < 1) min_rows = 1;
  std::int64_t bands = std::min<std::int64_t>(threads, height / min_rows);
  // The count of kMinBandPixels in the region, rounded to the nearest: a
  // 1920 x 1080 frame (7.9 of them) takes eight bands, a 640 x 480 one (1.2)
  // stays whole.
  if (row_pixels > 0)
    bands = std::min<std::int64_t>(bands, (row_pixels * height + kMinBandPixels / 2) / kMinBandPixels);
  return bands < 1 ? 1 : static_cast<int>(bands);
}

constexpr std::int64_t kSlicesPerBand = 8;

void for_rows(int height, int min_rows, const std::function<void(int, int)>& body, std::int64_t row_pixels) {
  const int bands = std::min(band_count(height, min_rows, row_pixels), kMaxThreads);
  if (bands <= 1) {
    body(0, height);
    return;
  }
  // Small slices, the same count for every band: a thread the system holds
  // up leaves the rest of its band to the others, and threads that run alike
  // each take their own band and end within a small slice of each other.
  Split split;
  split.body = &body;
  split.height = height;
  split.bands = bands;
  split.per_band = static_cast<int>(
      std::clamp<std::int64_t>(height / (std::int64_t(bands) * std::max(min_rows / 2, 1)), 1, kSlicesPerBand));
  std::fill_n(split.next, bands, 0);
  band_team(static_cast<unsigned>(num_threads())).run(split, static_cast<unsigned>(bands));
  if (split.failure) std::rethrow_exception(split.failure);
}

}  // namespace prim
