// The name table: every row names a call, and the stateful vision calls of
// the table run on a small image under the names the table gives them.

#include "common/primitives/filter.h"
#include "common/primitives/vision.h"
#include "common/primitives/test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace prim {
namespace names_test {

using test::Buf;

struct Row {
  std::string name, call;
};

std::vector<Row> read_table() {
  std::ifstream in(QEV_PRIMITIVES_NAMES);
  std::vector<Row> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| `", 0) != 0) continue;
    const std::size_t a = line.find('`', 3), b = line.find('|', a);
    const std::size_t c = line.find('|', b + 1);
    if (a == std::string::npos || b == std::string::npos || c == std::string::npos) continue;
    std::string call = line.substr(b + 1, c - b - 1);
    call.erase(0, call.find_first_not_of(' '));
    call.erase(call.find_last_not_of(' ') + 1);
    rows.push_back({line.substr(3, a - 3), call});
  }
  return rows;
}

TEST(PrimNames, EveryRowNamesACall) {
  const auto rows = read_table();
  ASSERT_GT(rows.size(), 700u);
  for (const Row& r : rows) {
    EXPECT_FALSE(r.call.empty()) << r.name;
    EXPECT_EQ(r.call.find("not built"), std::string::npos) << r.name;
  }
}

// The fixed filters of every image kind: 8-bit, 16-bit (through the signed
// calls) and float, each with one, three and four channels (the alpha-keeping
// form for Roberts, Hipass and Lowpass). Each variant has its row, and the
// typed call the row names runs.
template <class T, Ch L>
Status run_fixed(Fixed kind, Mask mask) {
  Buf<T> src(12, 12, stride_of(L)), dst(8, 8, stride_of(L));
  src.random(5, 0, 100);
  return filter_fixed<T, L>(kind, mask, src.cview(2, 2), dst.view(), {8, 8});
}

TEST(PrimNames, EveryFixedFilterVariantIsListedAndItsTypedCallRuns) {
  const std::map<std::string, Fixed> kinds = {
      {"PrewittHoriz", Fixed::PrewittHoriz}, {"PrewittVert", Fixed::PrewittVert}, {"SobelHoriz", Fixed::SobelHoriz},
      {"SobelVert", Fixed::SobelVert},       {"RobertsDown", Fixed::RobertsDown}, {"RobertsUp", Fixed::RobertsUp},
      {"Laplace", Fixed::Laplace},           {"Gauss", Fixed::Gauss},             {"Hipass", Fixed::Hipass},
      {"Lowpass", Fixed::Lowpass},           {"Sharpen", Fixed::Sharpen}};
  const std::map<std::string, std::function<Status(Fixed, Mask)>> calls = {
      {"u8, C1", run_fixed<u8, C1>},   {"u8, C3", run_fixed<u8, C3>},   {"u8, C4", run_fixed<u8, C4>},
      {"u8, AC4", run_fixed<u8, AC4>}, {"s16, C1", run_fixed<s16, C1>}, {"s16, C3", run_fixed<s16, C3>},
      {"s16, C4", run_fixed<s16, C4>}, {"s16, AC4", run_fixed<s16, AC4>}, {"f32, C1", run_fixed<f32, C1>},
      {"f32, C3", run_fixed<f32, C3>}, {"f32, C4", run_fixed<f32, C4>}, {"f32, AC4", run_fixed<f32, AC4>}};
  std::map<std::string, std::string> listed;
  for (const Row& r : read_table()) listed[r.name] = r.call;
  int checked = 0;
  for (const auto& [kind, fixed] : kinds) {
    const bool keepsAlpha = kind == "RobertsDown" || kind == "RobertsUp" || kind == "Hipass" || kind == "Lowpass";
    const bool twoMasks = kind == "Laplace" || kind == "Gauss" || kind == "Hipass" || kind == "Lowpass";
    for (const char* type : {"8u", "16s", "32f"})
      for (const char* layout : {"C1", "C3", keepsAlpha ? "AC4" : "C4"}) {
        const std::string name = "ippiFilter" + kind + "_" + type + "_" + layout + "R";
        ASSERT_TRUE(listed.count(name)) << name << " has no row";
        const std::string& call = listed[name];
        const std::size_t open = call.find('<'), close = call.find('>');
        ASSERT_NE(close, std::string::npos) << name;
        const auto typed = calls.find(call.substr(open + 1, close - open - 1));
        ASSERT_NE(typed, calls.end()) << name << ": " << call;
        EXPECT_NE(call.find("Fixed::" + kind + ","), std::string::npos) << name << ": " << call;
        EXPECT_EQ(typed->second(fixed, Mask::M3x3), Status::Ok) << name;
        if (twoMasks) {
          EXPECT_EQ(typed->second(fixed, Mask::M5x5), Status::Ok) << name;
        }
        ++checked;
      }
  }
  EXPECT_EQ(checked, 11 * 3 * 3);
}

// Every library name a row quotes (prim::x, prim::Type::member) is declared in
// one of the library's headers, so the table cannot drift from the code.
TEST(PrimNames, EveryQuotedNameIsDeclared) {
  const std::filesystem::path folder = std::filesystem::path(QEV_PRIMITIVES_NAMES).parent_path();
  std::set<std::string> declared;
  const std::regex word("[A-Za-z_][A-Za-z_0-9]*");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().extension() != ".h") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    for (std::sregex_iterator it(s.begin(), s.end(), word), end; it != end; ++it) declared.insert(it->str());
  }
  const std::regex quoted("prim::([A-Za-z_0-9]+(::[A-Za-z_0-9]+)*)");
  int names = 0;
  for (const Row& r : read_table()) {
    for (std::sregex_iterator it(r.call.begin(), r.call.end(), quoted), end; it != end; ++it) {
      std::stringstream parts((*it)[1].str());
      for (std::string part; std::getline(parts, part, ':');) {
        if (part.empty()) continue;
        ++names;
        EXPECT_TRUE(declared.count(part)) << r.name << ": " << part << " is not declared in any header";
      }
    }
  }
  EXPECT_GT(names, 700);
}

// The calls of the vision rows on a 3 x 2 image (one or three channels).
using Call = std::function<Status()>;
std::map<std::string, Call> vision_calls() {
  static Buf<u8> c1(3, 2, 1), c3(3, 2, 3), mask(3, 2, 1), back1(3, 2, 1), back3(3, 2, 3);
  c1.random(5, 0, 255);
  c3.random(6, 0, 255);
  const Size roi{3, 2};
  std::map<std::string, Call> m;
  for (auto [suffix, boundLayout, boundImg, boundBack] :
       {std::tuple{"C1R", Ch::C1, &c1, &back1}, std::tuple{"C3R", Ch::C3, &c3, &back3}}) {
    // Plain variables for the lambdas: clang 14 lambdas capture no structured binding.
    const auto layout = boundLayout;
    const auto img = boundImg;
    const auto back = boundBack;
    const std::string s = std::string("_8u_") + suffix;
    auto hist = [layout, img, roi](const std::function<Status(ForegroundHistogram&)>& then) {
      std::unique_ptr<ForegroundHistogram> h;
      const Status st = ForegroundHistogram::create(layout, img->cview(), roi, {}, &h);
      return ok(st) ? then(*h) : st;
    };
    m["ippiForegroundHistogramInitAlloc" + s] = [=] { return hist([](ForegroundHistogram&) { return Status::Ok; }); };
    m["ippiForegroundHistogramFree" + s] = m["ippiForegroundHistogramInitAlloc" + s];
    m["ippiForegroundHistogram" + s] = [=] {
      return hist([&](ForegroundHistogram& h) { return h.classify(img->cview(), mask.view(), roi); });
    };
    m["ippiForegroundHistogramUpdate" + s] = [=] {
      return hist([&](ForegroundHistogram& h) { return h.update(img->cview(), mask.cview(), back->view(), roi); });
    };
    auto gauss = [=] {
      std::unique_ptr<ForegroundGaussian> g;
      const Status st = ForegroundGaussian::create(layout, img->cview(), roi, {}, &g);
      return ok(st) ? g->process(img->cview(), back->view(), mask.view(), roi) : st;
    };
    m["ippiForegroundGaussianInitAlloc" + s] = gauss;
    m["ippiForegroundGaussianFree" + s] = gauss;
    m["ippiForegroundGaussian" + s] = gauss;
  }
  auto flow = [roi] {
    static const s16 ones[5] = {1, 1, 1, 1, 1};
    std::unique_ptr<Pyramid> p;
    std::unique_ptr<PyramidLayerDown> down;
    std::unique_ptr<OpticalFlowPyrLK> lk;
    if (Status st = Pyramid::create(1, roi, 2.f, &p); !ok(st)) return st;
    if (Status st = PyramidLayerDown::create(roi, 2.f, ones, 5, Interp::Linear, &down); !ok(st)) return st;
    if (Status st = OpticalFlowPyrLK::create(roi, 3, Hint::Fast, &lk); !ok(st)) return st;
    Buf<u8> level(p->level[1].roi.width, p->level[1].roi.height, 1);
    p->level[0] = {&c1.at(0, 0), c1.step(), roi};
    p->level[1].ptr = &level.at(0, 0);
    p->level[1].step = level.step();
    if (Status st = down->run(c1.cview(), roi, level.view(), p->level[1].roi); !ok(st)) return st;
    const PointF from{1, 1};
    PointF to;
    s8 status = 0;
    f32 error = 0;
    return lk->track(*p, *p, &from, &to, &status, &error, 1, 3, 1, 3, 0.01f);
  };
  for (const char* n : {"ippiPyramidInitAlloc", "ippiPyramidFree", "ippiPyramidLayerDown_8u_C1R",
                        "ippiPyramidLayerDownInitAlloc_8u_C1R", "ippiPyramidLayerDownFree_8u_C1R",
                        "ippiOpticalFlowPyrLK_8u_C1R", "ippiOpticalFlowPyrLKInitAlloc_8u_C1R",
                        "ippiOpticalFlowPyrLKFree_8u_C1R"})
    m[n] = flow;
  return m;
}

TEST(PrimNames, VisionModelRowsRun) {
  const auto rows = read_table();
  const auto calls = vision_calls();
  int seen = 0;
  for (const Row& r : rows) {
    if (r.name.find("Foreground") == std::string::npos && r.name.find("Pyramid") == std::string::npos &&
        r.name.find("OpticalFlow") == std::string::npos)
      continue;
    ++seen;
    const auto it = calls.find(r.name);
    ASSERT_NE(it, calls.end()) << r.name << " has no call in the table";
    EXPECT_EQ(it->second(), Status::Ok) << r.name;
  }
  EXPECT_EQ(seen, int(calls.size()));
}

}  // namespace names_test
}  // namespace prim
