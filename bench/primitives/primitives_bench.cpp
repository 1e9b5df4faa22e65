// Throughput of the primitives beside the same operation in OpenCV (and
// memcpy for copies). Every case first checks its output: against OpenCV where
// both compute the same thing, against a plain reference otherwise.
//
// Arguments of every case: frame width, height, threads (1 or all).

#include "common/primitives/alloc.h"
#include "common/primitives/arith.h"
#include "common/primitives/color.h"
#include "common/primitives/copy.h"
#include "common/primitives/filter.h"
#include "common/primitives/geometry.h"
#include "common/primitives/signal.h"
#include "common/primitives/threshold.h"
#include "common/primitives/vision.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace prim;

// An 8-bit frame in an aligned buffer, seen both ways.
struct Frame {
  int w, h, cn, step = 0;
  u8* data = nullptr;
  Frame(int w_, int h_, int cn_) : w(w_), h(h_), cn(cn_) { data = malloc_image<u8>(w, h, cn, &step); }
  ~Frame() { free_image(data); }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  View<u8> view(int x = 0, int y = 0) { return View<u8>{data, step}.at(x, y, cn); }
  cv::Mat mat() { return cv::Mat(h, w, CV_MAKETYPE(CV_8U, cn), data, std::size_t(step)); }
  void noise(unsigned seed) {
    cv::Mat m = mat();
    cv::RNG rng(seed);
    rng.fill(m, cv::RNG::UNIFORM, 0, 256);
  }
};

void set_threads(int t) {
  cv::setNumThreads(t);
  prim::set_num_threads(t);
}

int max_diff(const cv::Mat& a, const cv::Mat& b) {
  cv::Mat d;
  cv::absdiff(a, b, d);
  double mx = 0;
  cv::minMaxLoc(d.reshape(1), nullptr, &mx);
  return int(mx);
}

// Microseconds of real time, with the fastest repetition beside the median:
// on a shared machine other work only ever slows a run down, so the minimum is
// the steadiest figure.
benchmark::internal::Benchmark* timed(benchmark::internal::Benchmark* b) {
  return b->Unit(benchmark::kMicrosecond)->UseRealTime()->ComputeStatistics("min", [](const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
  });
}

using Run = std::function<void()>;
// A case: builds its data, checks the output (returning an error text or ""),
// and gives the call to time.
struct Case {
  std::string check;
  Run run;
};
using Maker = std::function<Case(int w, int h)>;

void add(const std::string& name, Maker make, double bytes_per_pixel) {
  for (auto wh : {std::pair{640, 480}, std::pair{1920, 1080}})
    for (int t : {1, int(std::thread::hardware_concurrency())}) {
      const std::string full = name + "/" + std::to_string(wh.first) + "x" + std::to_string(wh.second) + "/threads:" + std::to_string(t);
      timed(benchmark::RegisterBenchmark(full.c_str(), [=](benchmark::State& st) {
        set_threads(t);
        Case c = make(wh.first, wh.second);
        if (!c.check.empty()) {
          st.SkipWithError(c.check.c_str());
          return;
        }
        for (auto _ : st) c.run();
        st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(double(wh.first) * wh.second * bytes_per_pixel));
        st.counters["Mpix/s"] = benchmark::Counter(double(st.iterations()) * wh.first * wh.second / 1e6,
                                                   benchmark::Counter::kIsRate);
      }));
    }
}

std::string need(bool ok_, const char* what) { return ok_ ? "" : what; }

// --- cases ----------------------------------------------------------------------------
void copies() {
  for (int cn : {1, 3}) {
    const std::string sfx = cn == 1 ? "8u_C1" : "8u_C3";
    auto mk = [cn](int w, int h, int which) {
      auto s = std::make_shared<Frame>(w, h, cn);
      auto d = std::make_shared<Frame>(w, h, cn);
      s->noise(1);
      Case c;
      if (which == 0) {
        c.check = need(ok(copy<u8, C1>(s->view(), d->view(), {w * cn, h})) && max_diff(s->mat(), d->mat()) == 0, "copy differs");
        if (cn == 3) c.check = need(ok(copy<u8, C3>(s->view(), d->view(), {w, h})) && max_diff(s->mat(), d->mat()) == 0, "copy differs");
        c.run = [=] {
          if (cn == 1) (void)copy<u8, C1>(s->view(), d->view(), {w, h});
          else (void)copy<u8, C3>(s->view(), d->view(), {w, h});
        };
      } else if (which == 1) {
        c.run = [=] { s->mat().copyTo(d->mat()); };
      } else {
        c.run = [=] { std::memcpy(d->data, s->data, std::size_t(s->step) * std::size_t(h)); };
      }
      return c;
    };
    add("copy_" + sfx + "/prim", [=](int w, int h) { return mk(w, h, 0); }, cn);
    add("copy_" + sfx + "/opencv", [=](int w, int h) { return mk(w, h, 1); }, cn);
    add("copy_" + sfx + "/memcpy", [=](int w, int h) { return mk(w, h, 2); }, cn);
  }
}

void color() {
  add("rgb_to_gray_8u_C3C1/prim", [](int w, int h) {
    auto s = std::make_shared<Frame>(w, h, 3);
    auto d = std::make_shared<Frame>(w, h, 1);
    s->noise(2);
    Case c;
    cv::Mat ref;
    cv::cvtColor(s->mat(), ref, cv::COLOR_RGB2GRAY);
    c.check = need(ok(rgb_to_gray<u8, C3>(s->view(), d->view(), {w, h})) && max_diff(ref, d->mat()) <= 1, "grey differs");
    c.run = [=] { (void)rgb_to_gray<u8, C3>(s->view(), d->view(), {w, h}); };
    return c;
  }, 3);
  add("rgb_to_gray_8u_C3C1/opencv", [](int w, int h) {
    auto s = std::make_shared<Frame>(w, h, 3);
    auto d = std::make_shared<Frame>(w, h, 1);
    s->noise(2);
    return Case{"", [=] { cv::Mat o = d->mat(); cv::cvtColor(s->mat(), o, cv::COLOR_RGB2GRAY); }};
  }, 3);
  add("rgb_to_hsv_8u_C3/prim", [](int w, int h) {
    auto s = std::make_shared<Frame>(w, h, 3);
    auto d = std::make_shared<Frame>(w, h, 3);
    s->noise(3);
    Case c;
    // OpenCV's hue scale differs (256 steps): check against the definition instead
    bool good = ok(rgb_to_hsv<C3>(s->view(), d->view(), {w, h}));
    for (int y = 0; good && y < h; y += 7) {
      const u8* p = s->view().row(y);
      const u8* q = d->view().row(y);
      for (int x = 0; x < w; ++x) {
        const int r = p[3 * x], g = p[3 * x + 1], b = p[3 * x + 2];
        const int mx = std::max({r, g, b}), mn = std::min({r, g, b}), dl = mx - mn;
        double hh = 0;
        if (dl) hh = 60.0 * (mx == r ? double(g - b) / dl : mx == g ? double(b - r) / dl + 2 : double(r - g) / dl + 4);
        if (hh < 0) hh += 360;
        double e = std::fabs(q[3 * x] - hh * 255 / 360);
        e = std::min(e, 255 - e);
        good = good && e <= 0.51 && q[3 * x + 2] == mx && std::fabs(q[3 * x + 1] - (mx ? 255.0 * dl / mx : 0)) <= 0.51;
      }
    }
    c.check = need(good, "hsv differs from the definition");
    c.run = [=] { (void)rgb_to_hsv<C3>(s->view(), d->view(), {w, h}); };
    return c;
  }, 3);
  add("rgb_to_hsv_8u_C3/opencv", [](int w, int h) {
    auto s = std::make_shared<Frame>(w, h, 3);
    auto d = std::make_shared<Frame>(w, h, 3);
    s->noise(3);
    return Case{"", [=] { cv::Mat o = d->mat(); cv::cvtColor(s->mat(), o, cv::COLOR_RGB2HSV_FULL); }};
  }, 3);
  // Studio-range YCbCr, packed 4:2:2 and planar 4:2:0, to BGR. The bytes lie
  // from 16 up: OpenCV takes a luma below 16 as 16.
  const auto studio_noise = [](cv::Mat m, unsigned seed) {
    cv::RNG(seed).fill(m, cv::RNG::UNIFORM, 16, 256);
  };
  add("yuyv_to_bgr_8u_C2C3/prim", [=](int w, int h) {
    auto s = std::make_shared<Frame>(w, h, 2);
    auto d = std::make_shared<Frame>(w, h, 3);
    studio_noise(s->mat(), 6);
    Case c;
    cv::Mat ref;
    cv::cvtColor(s->mat(), ref, cv::COLOR_YUV2BGR_YUYV);
    c.check = need(ok(yuv422_to_bgr(s->view(), d->view(), {w, h})) && max_diff(ref, d->mat()) <= 1, "BGR differs");
    c.run = [=] { (void)yuv422_to_bgr(s->view(), d->view(), {w, h}); };
    return c;
  }, 2);
  add("yuyv_to_bgr_8u_C2C3/opencv", [=](int w, int h) {
    auto s = std::make_shared<Frame>(w, h, 2);
    auto d = std::make_shared<Frame>(w, h, 3);
    studio_noise(s->mat(), 6);
    return Case{"", [=] { cv::Mat o = d->mat(); cv::cvtColor(s->mat(), o, cv::COLOR_YUV2BGR_YUYV); }};
  }, 2);
  // The planes one after another, at a step of the width (the chroma: half).
  const auto planar = [=](int w, int h) {
    auto m = std::make_shared<cv::Mat>(h * 3 / 2, w, CV_8UC1);
    studio_noise(*m, 7);
    return m;
  };
  add("i420_to_bgr_8u_P3C3/prim", [=](int w, int h) {
    auto s = planar(w, h);
    auto d = std::make_shared<Frame>(w, h, 3);
    const u8* y = s->data;
    const std::array<const u8*, 3> planes{y, y + w * h, y + w * h + (w / 2) * (h / 2)};
    const std::array<int, 3> steps{w, w / 2, w / 2};
    Case c;
    cv::Mat ref;
    cv::cvtColor(*s, ref, cv::COLOR_YUV2BGR_I420);
    c.check = need(ok(yuv420_to_bgr(planes.data(), steps.data(), d->view(), {w, h})) && max_diff(ref, d->mat()) <= 1,
                   "BGR differs");
    // The planes' buffer lives as long as the call.
    c.run = [s, d, planes, steps, w, h] { (void)yuv420_to_bgr(planes.data(), steps.data(), d->view(), {w, h}); };
    return c;
  }, 1.5);
  add("i420_to_bgr_8u_P3C3/opencv", [=](int w, int h) {
    auto s = planar(w, h);
    auto d = std::make_shared<Frame>(w, h, 3);
    return Case{"", [=] { cv::Mat o = d->mat(); cv::cvtColor(*s, o, cv::COLOR_YUV2BGR_I420); }};
  }, 1.5);
}

using Prepare = std::function<void(Frame& src, Frame& dst)>;

template <class Ours, class Theirs, class Check>
void pair_8u(const std::string& name, int cn_in, int cn_out, Ours ours, Theirs theirs, Check check, double bpp,
             Prepare prepare = {}) {
  add(name + "/prim", [=](int w, int h) {
    auto s = std::make_shared<Frame>(w, h, cn_in);
    auto s2 = std::make_shared<Frame>(w, h, cn_in);
    auto d = std::make_shared<Frame>(w, h, cn_out);
    auto r = std::make_shared<Frame>(w, h, cn_out);
    s->noise(4);
    s2->noise(5);
    if (prepare) {
      prepare(*s, *d);
      prepare(*s, *r);
    }
    Case c;
    const bool st = ours(*s, *s2, *d);
    theirs(*s, *s2, *r);
    c.check = need(st && check(*d, *r), "output differs from OpenCV");
    c.run = [=] { ours(*s, *s2, *d); };
    return c;
  }, bpp);
  add(name + "/opencv", [=](int w, int h) {
    auto s = std::make_shared<Frame>(w, h, cn_in);
    auto s2 = std::make_shared<Frame>(w, h, cn_in);
    auto d = std::make_shared<Frame>(w, h, cn_out);
    s->noise(4);
    s2->noise(5);
    if (prepare) prepare(*s, *d);
    return Case{"", [=] { theirs(*s, *s2, *d); }};
  }, bpp);
}

bool exact(Frame& a, Frame& b) { return max_diff(a.mat(), b.mat()) == 0; }

// Interior region of a frame, with the border a filter of radius r reads.
cv::Mat interior(Frame& f, int r) { return f.mat()(cv::Rect(r, r, f.w - 2 * r, f.h - 2 * r)); }
Size inner(Frame& f, int r) { return {f.w - 2 * r, f.h - 2 * r}; }

void pointwise() {
  for (int cn : {1, 3}) {
    const std::string sfx = cn == 1 ? "8u_C1" : "8u_C3";
    pair_8u("threshold_gt_" + sfx + (cn == 1 ? "IR" : "IR"), cn, cn,
            [cn](Frame& s, Frame&, Frame& d) {
              const u8 t[3] = {128, 128, 128};
              return ok(cn == 1 ? threshold_gt<u8, C1>(t, d.view(), {s.w, s.h}) : threshold_gt<u8, C3>(t, d.view(), {s.w, s.h}));
            },
            [](Frame&, Frame&, Frame& d) { cv::Mat o = d.mat(); cv::threshold(o, o, 128, 255, cv::THRESH_TRUNC); },
            exact, cn,
            // in place on both sides: the source is copied in once; thresholding
            // again does the same work
            [cn](Frame& s, Frame& d) { (void)copy<u8, C1>(s.view(), d.view(), {s.w * cn, s.h}); });
    pair_8u("add_sat_" + sfx + "RSfs", cn, cn,
            [cn](Frame& a, Frame& b, Frame& d) {
              return ok(cn == 1 ? add<u8, C1>(a.view(), b.view(), d.view(), {a.w, a.h}, 0)
                                : add<u8, C3>(a.view(), b.view(), d.view(), {a.w, a.h}, 0));
            },
            [](Frame& a, Frame& b, Frame& d) { cv::Mat o = d.mat(); cv::add(a.mat(), b.mat(), o); }, exact, 2 * cn);
  }
}

void filters() {
  for (int cn : {1, 3}) {
    const std::string sfx = cn == 1 ? "8u_C1R" : "8u_C3R";
    for (int k : {3, 5}) {
      const int r = k / 2;
      const std::string ks = std::to_string(k) + "x" + std::to_string(k);
      pair_8u("box_" + ks + "_" + sfx, cn, cn,
              [=](Frame& s, Frame&, Frame& d) {
                return ok(cn == 1 ? filter_box<u8, C1>(s.view(r, r), d.view(r, r), inner(s, r), {k, k}, {r, r})
                                  : filter_box<u8, C3>(s.view(r, r), d.view(r, r), inner(s, r), {k, k}, {r, r}));
              },
              [=](Frame& s, Frame&, Frame& d) {
                cv::Mat o = interior(d, r);
                cv::blur(interior(s, r), o, {k, k}, {-1, -1}, cv::BORDER_REPLICATE);
              },
              [=](Frame& a, Frame& b) { return max_diff(interior(a, r), interior(b, r)) == 0; }, cn);
      // 3x3: the same binomial kernel as OpenCV's sigma-0 Gaussian; ties round to even here, up there.
      // 5x5: the fixed filter's own weights, not a sampled Gaussian, through filter2D on the OpenCV side.
      const cv::Mat gauss5 = cv::Mat(5, 5, CV_32F, std::vector<float>{2, 7, 12, 7, 2, 7, 31, 52, 31, 7, 12, 52, 127, 52, 12,
                                                                      7, 31, 52, 31, 7, 2, 7, 12, 7, 2}.data()) /
                             571.0;
      pair_8u("gauss_" + ks + "_" + sfx, cn, cn,
              [=](Frame& s, Frame&, Frame& d) {
                const Mask m = k == 3 ? Mask::M3x3 : Mask::M5x5;
                return ok(cn == 1 ? filter_fixed<u8, C1>(Fixed::Gauss, m, s.view(r, r), d.view(r, r), inner(s, r))
                                  : filter_fixed<u8, C3>(Fixed::Gauss, m, s.view(r, r), d.view(r, r), inner(s, r)));
              },
              [=](Frame& s, Frame&, Frame& d) {
                cv::Mat o = interior(d, r);
                if (k == 3)
                  cv::GaussianBlur(interior(s, r), o, {k, k}, 0, 0, cv::BORDER_REPLICATE);
                else
                  cv::filter2D(interior(s, r), o, -1, gauss5, {-1, -1}, 0, cv::BORDER_REPLICATE);
              },
              [=](Frame& a, Frame& b) { return max_diff(interior(a, r), interior(b, r)) <= 1; }, cn);
      // medianBlur replicates the edge of the region instead of reading its neighbours: compare inside.
      pair_8u("median_" + ks + "_" + sfx, cn, cn,
              [=](Frame& s, Frame&, Frame& d) {
                return ok(cn == 1 ? filter_median<u8, C1>(s.view(r, r), d.view(r, r), inner(s, r), {k, k}, {r, r})
                                  : filter_median<u8, C3>(s.view(r, r), d.view(r, r), inner(s, r), {k, k}, {r, r}));
              },
              [=](Frame& s, Frame&, Frame& d) {
                cv::Mat o = interior(d, r);
                cv::medianBlur(interior(s, r), o, k);
              },
              [=](Frame& a, Frame& b) { return max_diff(interior(a, 2 * r), interior(b, 2 * r)) == 0; }, cn);
    }
  }
  add("sobel_x_3x3_8u16s_C1R/prim", [](int w, int h) {
    auto s = std::make_shared<Frame>(w, h, 1);
    s->noise(6);
    auto d = std::make_shared<cv::Mat>(h, w, CV_16S);
    Case c;
    cv::Mat ref;
    cv::Sobel(s->mat(), ref, CV_16S, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
    const bool st = ok(sobel_neg_vert_border(s->view(), {d->ptr<s16>(), int(d->step)}, {w, h}));
    c.check = need(st && max_diff(ref, *d) == 0, "sobel differs");
    c.run = [=] { (void)sobel_neg_vert_border(s->view(), {d->ptr<s16>(), int(d->step)}, {w, h}); };
    return c;
  }, 3);
  add("sobel_x_3x3_8u16s_C1R/opencv", [](int w, int h) {
    auto s = std::make_shared<Frame>(w, h, 1);
    s->noise(6);
    auto d = std::make_shared<cv::Mat>(h, w, CV_16S);
    return Case{"", [=] { cv::Sobel(s->mat(), *d, CV_16S, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE); }};
  }, 3);
}

void geometry() {
  for (int cn : {1, 3}) {
    const std::string sfx = cn == 1 ? "8u_C1R" : "8u_C3R";
    for (double f : {0.5, 2.0}) {
      const std::string fs = f < 1 ? "half" : "double";
      auto mk = [=](int w, int h, bool ours) {
        auto s = std::make_shared<Frame>(w, h, cn);
        s->noise(7);
        const int dw = int(std::lround(w * f)), dh = int(std::lround(h * f));
        auto d = std::make_shared<Frame>(dw, dh, cn);
        auto run_ours = [=] {
          return cn == 1 ? resize<u8, 1>(s->view(), {w, h}, {0, 0, w, h}, d->view(), {0, 0, dw, dh}, f, f, Interp::Linear)
                         : resize<u8, 3>(s->view(), {w, h}, {0, 0, w, h}, d->view(), {0, 0, dw, dh}, f, f, Interp::Linear);
        };
        auto run_cv = [=] { cv::Mat o = d->mat(); cv::resize(s->mat(), o, o.size(), 0, 0, cv::INTER_LINEAR); };
        Case c;
        if (ours) {
          cv::Mat ref;
          cv::resize(s->mat(), ref, {dw, dh}, 0, 0, cv::INTER_LINEAR);
          c.check = need(ok(run_ours()) && max_diff(ref, d->mat()) == 0, "resize differs");
          c.run = [=] { (void)run_ours(); };
        } else {
          c.run = run_cv;
        }
        return c;
      };
      add("resize_linear_" + fs + "_" + sfx + "/prim", [=](int w, int h) { return mk(w, h, true); }, cn);
      add("resize_linear_" + fs + "_" + sfx + "/opencv", [=](int w, int h) { return mk(w, h, false); }, cn);
    }
  }
}

void vision() {
  // blobs: thresholded smoothed noise
  auto blobs = [](int w, int h) {
    auto f = std::make_shared<Frame>(w, h, 1);
    f->noise(8);
    cv::Mat m = f->mat();
    cv::GaussianBlur(m, m, {9, 9}, 0);
    cv::threshold(m, m, 128, 255, cv::THRESH_BINARY);
    return f;
  };
  add("label_markers_8u_C1IR/prim", [=](int w, int h) {
    auto src = blobs(w, h);
    auto work = std::make_shared<Frame>(w, h, 1);
    cv::Mat labels;
    const int ref = cv::connectedComponents(src->mat(), labels, 8, CV_32S) - 1;
    int n = 0;
    (void)copy<u8, C1>(src->view(), work->view(), {w, h});
    const bool st = ok(label_markers(work->view(), {w, h}, 1, 255, Connectivity::Eight, &n));
    Case c;
    c.check = need(st && n == ref, "label count differs");
    c.run = [=] {
      int k = 0;
      (void)copy<u8, C1>(src->view(), work->view(), {w, h});
      (void)label_markers(work->view(), {w, h}, 1, 255, Connectivity::Eight, &k);
    };
    return c;
  }, 1);
  add("label_markers_8u_C1IR/opencv", [=](int w, int h) {
    auto src = blobs(w, h);
    auto work = std::make_shared<Frame>(w, h, 1);
    auto labels = std::make_shared<cv::Mat>(h, w, CV_32S);
    return Case{"", [=] {
                  (void)copy<u8, C1>(src->view(), work->view(), {w, h});
                  cv::connectedComponents(work->mat(), *labels, 8, CV_32S);
                }};
  }, 1);
}

void fft() {
  for (bool ours : {true, false}) {
    const std::string name = std::string("fft_fwd_4096_64f/") + (ours ? "prim" : "opencv");
    for (int t : {1, int(std::thread::hardware_concurrency())}) {
      timed(benchmark::RegisterBenchmark((name + "/threads:" + std::to_string(t)).c_str(), [=](benchmark::State& st) {
        set_threads(t);
        std::vector<f64> x(4096), y(4096);
        std::mt19937 g(9);
        for (auto& v : x) v = std::uniform_real_distribution<double>(-1, 1)(g);
        cv::Mat in(1, 4096, CV_64F, x.data()), out(1, 4096, CV_64F, y.data());
        std::unique_ptr<RealFft> f;
        if (!ok(RealFft::create(12, FftNorm::DivInvByN, Hint::Accurate, &f))) {
          st.SkipWithError("fft create");
          return;
        }
        if (ours) {
          std::vector<f64> ref(4096);
          cv::Mat r(1, 4096, CV_64F, ref.data());
          cv::dft(in, r);
          (void)f->forward(x.data(), y.data());
          for (int i = 0; i < 4096; ++i)
            if (std::fabs(y[std::size_t(i)] - ref[std::size_t(i)]) > 1e-9) {
              st.SkipWithError("fft differs");
              return;
            }
          for (auto _ : st) (void)f->forward(x.data(), y.data());
        } else {
          for (auto _ : st) cv::dft(in, out);
        }
        st.SetItemsProcessed(int64_t(st.iterations()) * 4096);
      }));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  copies();
  color();
  pointwise();
  filters();
  geometry();
  vision();
  fft();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
