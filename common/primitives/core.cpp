#include "common/primitives/core.h"

#include "common/threads/worker_pool.h"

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

// The bands run on the common worker pool (of the thread count set: the
// calling thread and one worker fewer). The pool is made at the first split
// and follows the thread count set.
tqc::bunch_of_worker_threads& band_pool(unsigned threads) {
  static tqc::bunch_of_worker_threads pool(threads);
  if (pool.get_thread_count() != threads) pool.set_thread_count(threads);
  return pool;
}

// The pieces of one split, shared by the calling thread and the workers.
// Everyone takes pieces from one count until none is left; the caller
// returns once every piece taken has been done (the first failure of a
// piece is thrown again there). A worker that starts late finds no piece and
// leaves without touching the body, so the caller never waits for a worker
// to wake up, only for the pieces under way.
struct Split {
  const std::function<void(int, int)>* body;
  int height, pieces;
  std::atomic<int> next{0}, done{0};
  std::mutex lock;
  std::exception_ptr failure;  // the first, under lock

  void work() {
    for (int p = next.fetch_add(1, std::memory_order_relaxed); p < pieces;
         p = next.fetch_add(1, std::memory_order_relaxed)) {
      std::exception_ptr failed;
      try {
        const int y0 = static_cast<int>(static_cast<std::int64_t>(height) * p / pieces);
        const int y1 = static_cast<int>(static_cast<std::int64_t>(height) * (p + 1) / pieces);
        (*body)(y0, y1);
      } catch (...) {
        failed = std::current_exception();
      }
      if (failed) {
        const std::lock_guard<std::mutex> guard(lock);
        if (!failure) failure = failed;
      }
      done.fetch_add(1, std::memory_order_release);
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

void for_rows(int height, int min_rows, const std::function<void(int, int)>& body, std::int64_t row_pixels) {
  const int bands = band_count(height, min_rows, row_pixels);
  if (bands <= 1) {
    body(0, height);
    return;
  }
  // Pieces of about a quarter band: a thread the system holds up leaves its
  // share to the others instead of holding up the call.
  constexpr std::int64_t kPiecesPerBand = 4;
  auto split = std::make_shared<Split>();
  split->body = &body;
  split->height = height;
  split->pieces = static_cast<int>(
      std::max<std::int64_t>(bands, std::min<std::int64_t>(bands * kPiecesPerBand, height / std::max(min_rows, 1))));
  // One task a band: the pool hands all but the last to its free workers and
  // runs the last on the caller (the tasks it has no free worker for are
  // left: the caller's task takes their pieces).
  tqc::bunch_of_worker_threads::function_list functions;
  for (int b = 0; b < bands; ++b) functions.push_back([split] { split->work(); });
  std::vector<tqc::bunch_of_worker_threads::dispatched> records;
  band_pool(static_cast<unsigned>(num_threads())).dispatch(functions, records);
  // The last pieces are a fraction of a band away: the caller yields its
  // processor until they are done rather than sleeping (a sleeper waits to
  // be woken, which takes long on a loaded machine).
  while (split->done.load(std::memory_order_acquire) < split->pieces) std::this_thread::yield();
  const std::lock_guard<std::mutex> guard(split->lock);
  if (split->failure) std::rethrow_exception(split->failure);
}

}  // namespace prim
