// Bands of rows on worker threads; see row_bands.h.
#include "d3d9/raster/row_bands.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tw::d3d::raster {
namespace {

// Single-thread cost of a pixel by plan, in tenths of a nanosecond (measured on the full-screen
// benchmarks at 640 x 480, where the target and textures no longer fit a core's cache; rounded up;
// Diffuse measured again on an AVX2 EPYC at 0.64 to 1.07 ns, where 0.3 left a full-screen Gouraud
// quad on four threads and a quarter slower than on eight).
constexpr int64_t kPixelCost[kPlanCount] = {
    80,  // General
    1,   // ConstantFill
    5,   // ConstantBlend
    20,  // ConstantMerge
    7,   // Diffuse
    1,   // Textured
    4,   // TexturedModulate
    5,   // TexturedBlend
    6,   // TexturedModulateBlend
    5,   // DepthTested
};
// Textured plans, not one to one: point sampled and scaled; linearly filtered along rows and
// columns (each texel row filtered once for the rows that read it); rotated or perspective.
constexpr int64_t kScaledTexelCost = 20, kAxisFilteredTexelCost = 5, kFilteredTexelCost = 35;

int64_t PixelCost(const PixelPipeline& p, const Primitive& prim) {
  const int64_t cost = kPixelCost[int(prim.plan)];
  const bool textured = prim.plan >= Plan::Textured && prim.plan <= Plan::TexturedModulateBlend;
  if (!textured || !p.state.textures[0]) return cost;
  if (p.linearFilter[prim.minify[0]] && !prim.pointSample[0])
    return std::max(cost, prim.u.dy == 0 && prim.v.dx == 0 ? kAxisFilteredTexelCost : kFilteredTexelCost);
  const bool oneToOne = prim.u.dx * p.state.textures[0]->width == 1 && prim.v.dx == 0;
  return oneToOne ? cost : std::max(cost, kScaledTexelCost);
}
// How a primitive is split, in single-thread time (tenths of a nanosecond): one that takes longer
// than kSplitCost (40 us) is split, over as many threads as give each about kThreadShare (10 us)
// of it, at most RasterThreads(). A hand-off to spinning workers costs about a microsecond, to
// sleeping ones tens; with shares much below 10 us the waiting for the last band outweighs what
// another thread adds, and on a shared machine each thread more is one more that can be
// descheduled while it holds a band. So each triangle of a full-screen quad at 640 x 480 takes
// seven or eight threads when it is Gouraud shaded, depth-tested, filtered or blended.
constexpr int64_t kSplitCost = 400000, kThreadShare = 100000;
constexpr int kMaxThreads = 8;
// The most a pixel costs by PixelCost.
constexpr int64_t kMostPixelCost = std::max({kPixelCost[0], kPixelCost[1], kPixelCost[2], kPixelCost[3], kPixelCost[4],
                                             kPixelCost[5], kPixelCost[6], kPixelCost[7], kPixelCost[8], kPixelCost[9],
                                             kScaledTexelCost, kAxisFilteredTexelCost, kFilteredTexelCost});
static_assert(kPlanCount == 10, "kMostPixelCost reads every plan's cost");
constexpr int kMinBandRows = 8;

// Persistent workers that run one job at a time: bands taken one after another from a counter.
// Waiting: a worker that finished a job spins (pausing) for kSpin, a few tens of microseconds, so
// that the job of the next primitive of a draw, set up right after this one, starts without a
// wake-up through the kernel; then it sleeps on the condition variable until a job comes, using no
// processor time between frames or while other work runs. The caller, done with its own bands,
// spins as briefly for the last ones and then sleeps on the count of bands left (a futex) until the
// worker that finishes the last band wakes it.
class Workers {
 public:
  // As many as the system gives, up to `count`: a thread it cannot make (no memory or address space
  // for its stack) only leaves more bands to the others and the caller.
  explicit Workers(int count) {
    for (int i = 0; i < count; ++i) {
      try {
        threads_.emplace_back([this] { Loop(); });
      } catch (const std::exception&) {
        break;
      }
    }
  }
  ~Workers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_.store(true);
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  int Count() const { return int(threads_.size()); }

  // Runs band(i) for i < bands, on this thread and up to `helpers` workers; returns when all are
  // done.
  void Run(int bands, int helpers, const std::function<void(int)>& band) {
    job_ = &band;
    pending_.store(bands);
    seats_.store(helpers);
    int sleeping = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const uint64_t generation = generation_.load() + 1;
      // A worker that takes a band of this ticket sees the job above.
      ticket_.store(generation << 32 | uint64_t(bands) << 16);
      generation_.store(generation);
      sleeping = sleeping_;
    }
    if (sleeping > 0) wake_.notify_all();
    Work();
    const auto start = std::chrono::steady_clock::now();
    for (int spins = 0;; ++spins) {
      const int left = pending_.load(std::memory_order_acquire);
      if (left == 0) break;
      if (spins % 64 == 63 && std::chrono::steady_clock::now() - start > kSpin)
        pending_.wait(left, std::memory_order_acquire);  // until a worker moves the count and wakes it
      else
        Pause();
    }
    job_ = nullptr;
  }

 private:
  static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  // Bands are taken from one word holding the job's generation, its band count and the next
  // band: a worker still in an earlier job cannot take a band of this one by its count.
  void Work() {
    for (;;) {
      const uint64_t ticket = ticket_.fetch_add(1);
      const int i = int(ticket & 0xFFFF), bands = int(ticket >> 16 & 0xFFFF);
      if (i >= bands) return;
      (*job_)(i);
      // The last band wakes the caller if it sleeps (without a waiter, notify makes no system call).
      if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) pending_.notify_all();
    }
  }
  void Loop() {
    uint64_t seen = 0;
    for (;;) {
      const auto start = std::chrono::steady_clock::now();
      for (int spins = 0; generation_.load() == seen && !quit_.load(); ++spins) {
        Pause();
        if (spins % 64 == 63 && std::chrono::steady_clock::now() - start > kSpin) {
          std::unique_lock<std::mutex> lock(mutex_);
          ++sleeping_;
          wake_.wait(lock, [&] { return quit_.load() || generation_.load() != seen; });
          --sleeping_;
        }
      }
      if (quit_.load()) return;
      seen = generation_.load();
      if (seats_.fetch_sub(1) > 0) Work();
    }
  }

  static constexpr std::chrono::microseconds kSpin{20};
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  const std::function<void(int)>* job_ = nullptr;
  int sleeping_ = 0;  // workers waiting on wake_ (under mutex_)
  std::atomic<int> pending_{0}, seats_{0};
  std::atomic<uint64_t> ticket_{0};  // generation << 32 | bands << 16 | next band
  std::atomic<uint64_t> generation_{0};
  std::atomic<bool> quit_{false};
};

std::atomic<int> requestedThreads{0};  // RequestRasterThreads; 0: the affinity's

// The CPUs this process may run on (its affinity, which a container or taskset narrows), at most
// kMaxThreads; the machine's count when the affinity cannot be read.
int AffinityThreads() {
  cpu_set_t set;
  CPU_ZERO(&set);
  int cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : int(std::thread::hardware_concurrency());
  return std::clamp(cpus, 1, kMaxThreads);
}

// The threads of the pool, fixed when it starts: the requested count, or the affinity's.
int ThreadCount() {
  static const int count = [] {
    const int requested = requestedThreads.load();
    return requested > 0 ? std::clamp(requested, 1, 64) : AffinityThreads();
  }();
  return count;
}

Workers& Pool() {
  static Workers workers(ThreadCount() - 1);
  return workers;
}

// One job at a time on the pool: a second rasterizer drawing on another thread meanwhile shades
// its primitive alone.
std::mutex poolInUse;

std::atomic<int> threadLimit{kMaxThreads * 8};

int Threads() { return std::min(ThreadCount(), threadLimit.load(std::memory_order_relaxed)); }

}  // namespace

int RasterThreads() { return Threads(); }
void LimitRasterThreads(int threads) { threadLimit.store(std::max(1, threads), std::memory_order_relaxed); }
void RequestRasterThreads(int threads) { requestedThreads.store(std::clamp(threads, 1, 64)); }
int ProcessCpuThreads() { return AffinityThreads(); }

void RunBands(int bands, const std::function<void(int)>& band) {
  std::unique_lock<std::mutex> lock(poolInUse, std::defer_lock);
  if (Threads() < 2 || !lock.try_lock()) {
    for (int i = 0; i < bands; ++i) band(i);
    return;
  }
  Pool().Run(bands, Threads() - 1, band);
}

bool SplitsIntoBands(const PixelPipeline& p, const Primitive& prim, int rows, int64_t pixels) {
  // Fewer pixels than the dearest plan needs to reach the split's cost (a glyph's, a sprite's)
  // stay on this thread without the pool's count read.
  if (pixels * kMostPixelCost < kSplitCost) return false;
  return Threads() > 1 && rows >= 2 * kMinBandRows && pixels * PixelCost(p, prim) >= kSplitCost;
}

void ShadeBands(const PixelPipeline& p, const Primitive& prim, int top, int bottom, int64_t pixels,
                const std::function<void(const PixelPipeline&, int, int)>& shade) {
  const int rows = bottom - top;
  const int threads = Threads();
  std::unique_lock<std::mutex> lock(poolInUse, std::defer_lock);
  if (!SplitsIntoBands(p, prim, rows, pixels) || !lock.try_lock()) {
    shade(p, top, bottom);
    return;
  }
  const int64_t cost = pixels * PixelCost(p, prim);
  const int used = int(std::clamp<int64_t>(cost / kThreadShare, 2, threads));
  const int bands = std::min(rows / kMinBandRows, used * 4);
  std::vector<PixelPipeline> copies(size_t(bands), p);
  for (PixelPipeline& c : copies) {
    std::fill(std::begin(c.drawn), std::end(c.drawn), 0);
    std::fill(std::begin(c.taken), std::end(c.taken), 0);
    c.shaded = 0;
  }
  Pool().Run(bands, used - 1, [&](int i) {
    const int from = top + int(int64_t(rows) * i / bands), to = top + int(int64_t(rows) * (i + 1) / bands);
    shade(copies[size_t(i)], from, to);
  });
  for (const PixelPipeline& c : copies) {
    for (int k = 0; k < kPlanCount; ++k) p.drawn[k] += c.drawn[k];
    for (int k = 0; k < kShortcutCount; ++k) p.taken[k] += c.taken[k];
  }
}

}  // namespace tw::d3d::raster
