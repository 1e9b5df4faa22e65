// Pictures of every graphic shape in every quality, written as PNG files into the
// build folder (lab_geometry_snapshots/<shape>_q<quality>.png) to be looked at.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "common/drawing/bitmap.h"
#include "common/drawing/test_frames.h"
#include "libs/lab_geometry/graphic_ellipse_2d.h"
#include "libs/lab_geometry/graphic_line_2d.h"
#include "libs/lab_geometry/graphic_point_2d.h"
#include "libs/lab_geometry/graphic_polygon_2d.h"
#include "libs/lab_geometry/graphic_polyline_2d.h"
#include "libs/lab_geometry/graphic_rectangle_2d.h"

#ifndef QEV_LAB_SNAPSHOT_DIR
#define QEV_LAB_SNAPSHOT_DIR "lab_geometry_snapshots"
#endif

namespace KRLibs {
namespace graphic_snapshots_test {

using std::numbers::pi;
using tqc::draw::PixelFormat;
using tqc::draw::Rgba8;
using tqc::draw::test::Frame;

constexpr int kWidth = 200, kHeight = 150;
constexpr Rgba8 kPaper{235, 235, 225, 255};

using Objects = std::vector<std::unique_ptr<CKRGraphicObject2D>>;

template <typename Object>
Object& Add(Objects& objects, double r, double g, double b, double width) {
  auto o = std::make_unique<Object>();
  o->CKRGraphicObject2D::SetColor(r, g, b, 1);
  o->CKRGraphicObject2D::SetWidth(width);
  Object& ref = *o;
  objects.push_back(std::move(o));
  return ref;
}

template <typename Object>
Object& AddShape(Objects& objects, double r, double g, double b, double width, double fr, double fg, double fb,
                 double fa = 1) {
  Object& o = Add<Object>(objects, r, g, b, width);
  o.Fill().SetColor(fr, fg, fb, fa);
  o.SetFilled(true);
  return o;
}

template <typename Polyline, typename T>
void Vertices(Polyline& p, std::initializer_list<std::pair<T, T>> vertices) {
  for (auto [x, y] : vertices) p.AddVertex({x, y});
  p.SetNumberOfVertices(static_cast<int>(vertices.size()));
}

struct Scene {
  const char* name;
  std::function<Objects()> make;
};

const Scene kScenes[] = {
    {"point",
     [] {
       Objects o;
       for (int i = 0; i < 5; ++i) Add<CKRGraphicPoint2D<int>>(o, 0.8, 0.1, 0.1, 2.0 + 3 * i).SetVertex(1, 20 + 35 * i, 35);
       for (int i = 0; i < 5; ++i)
         Add<CKRGraphicPoint2D<double>>(o, 0.1, 0.3, 0.9, 2.0 + 3 * i).SetVertex(1, 0.1 + 0.175 * i, 0.65);
       auto& squeezed = Add<CKRGraphicPoint2D<int>>(o, 0.1, 0.6, 0.2, 10);
       squeezed.SetVertex(1, 100, 125);
       // High quality squeezes it about the point, medium and low about the origin (y 50).
       squeezed.SetTransformationMatrix({1, 0, 0, 0.4, 0, 0});
       return o;
     }},
    {"line",
     [] {
       Objects o;
       for (int i = 0; i < 4; ++i) Add<CKRGraphicLine2D<int>>(o, 0.1, 0.1, 0.1, 1 + 2 * i).SetLine(15, 15 + 14 * i, 95, 20 + 14 * i);
       auto& turned = Add<CKRGraphicLine2D<int>>(o, 0.8, 0.1, 0.1, 4);
       turned.SetLine(110, 40, 190, 40);
       turned.Rotate(pi / 6);  // high: about its midpoint; medium and low: about the origin
       auto& relative = Add<CKRGraphicLine2D<double>>(o, 0.1, 0.3, 0.9, 3);
       relative.SetLine(0.05, 0.95, 0.95, 0.7);
       return o;
     }},
    {"polyline",
     [] {
       Objects o;
       auto& zigzag = Add<CKRGraphicPolyline2D<int>>(o, 0.8, 0.1, 0.1, 5);
       Vertices<CKRGraphicPolyline2D<int>, int>(zigzag, {{15, 60}, {45, 15}, {75, 60}, {105, 15}, {135, 60}, {180, 20}});
       auto& relative = Add<CKRGraphicPolyline2D<double>>(o, 0.1, 0.3, 0.9, 2);
       Vertices<CKRGraphicPolyline2D<double>, double>(
           relative, {{0.05, 0.9}, {0.3, 0.55}, {0.55, 0.9}, {0.8, 0.55}, {0.95, 0.95}});
       return o;
     }},
    {"rectangle",
     [] {
       Objects o;
       AddShape<CKRGraphicRectangle2D<int>>(o, 0.1, 0.1, 0.1, 4, 0.95, 0.75, 0.2).SetCorners(15, 15, 75, 60);
       auto& turned = AddShape<CKRGraphicRectangle2D<int>>(o, 0.8, 0.1, 0.1, 2, 0.3, 0.7, 0.9);
       turned.SetCorners(110, 20, 180, 55);
       turned.Rotate(0.3);  // high: about its centre; medium and low: about the origin
       auto& relative = AddShape<CKRGraphicRectangle2D<double>>(o, 0.1, 0.3, 0.9, 3, 0.2, 0.8, 0.3, 0.5);
       relative.SetCorners(0.1, 0.5, 0.6, 0.9);
       Add<CKRGraphicRectangle2D<int>>(o, 0.5, 0.1, 0.6, 1).SetCorners(140, 90, 185, 135);  // outline only
       return o;
     }},
    {"ellipse",
     [] {
       Objects o;
       auto& big = AddShape<CKRGraphicEllipse2D<int>>(o, 0.1, 0.1, 0.1, 6, 0.95, 0.75, 0.2);
       big.SetCentre(55, 45);
       big.SetRX(40);
       big.SetRY(25);
       auto& thin = Add<CKRGraphicEllipse2D<int>>(o, 0.8, 0.1, 0.1, 6);
       thin.SetCentre(150, 35);
       thin.SetRX(35);
       thin.SetRY(2);  // the pen is wider than the ellipse
       auto& turned = AddShape<CKRGraphicEllipse2D<int>>(o, 0.1, 0.5, 0.2, 2, 0.6, 0.9, 0.6);
       turned.SetCentre(150, 100);
       turned.SetRX(35);
       turned.SetRY(15);
       turned.Rotate(0.6);  // about its centre in every quality
       auto& relative = AddShape<CKRGraphicEllipse2D<double>>(o, 0.1, 0.3, 0.9, 3, 0.7, 0.8, 1.0, 0.6);
       relative.SetCentre(0.3, 0.72);
       relative.SetRX(0.2);
       relative.SetRY(0.18);
       return o;
     }},
    {"polygon",
     [] {
       Objects o;
       auto& star = AddShape<CKRGraphicPolygon2D<double>>(o, 0.1, 0.1, 0.1, 2, 0.95, 0.75, 0.2);
       for (int i = 0; i < 5; ++i) {
         const double a = -pi / 2 + i * 4 * pi / 5;
         star.AddVertex({0.27 + 0.22 * std::cos(a), 0.48 + 0.29 * std::sin(a)});
       }
       star.SetNumberOfVertices(5);  // even-odd: the middle stays empty
       auto& clamped = AddShape<CKRGraphicPolygon2D<int>>(o, 0.8, 0.1, 0.1, 3, 0.3, 0.7, 0.9);
       Vertices<CKRGraphicPolygon2D<int>, int>(clamped, {{150, 15}, {230, 75}, {150, 135}, {110, 75}});
       return o;
     }},
};

std::string SnapshotPath(const char* shape, unsigned quality) {
  return std::string(QEV_LAB_SNAPSHOT_DIR) + "/" + shape + "_q" + std::to_string(quality) + ".png";
}

TEST(GraphicSnapshots, EveryShapeInEveryQuality) {
  std::filesystem::create_directories(QEV_LAB_SNAPSHOT_DIR);
  for (const Scene& scene : kScenes) {
    const Objects objects = scene.make();
    for (unsigned quality : {0u, 1u, 2u}) {
      Frame frame(kWidth, kHeight, PixelFormat::Bgr24, kPaper);
      for (const auto& object : objects)
        object->Draw(frame.memory.data(), kWidth, kHeight, static_cast<int>(frame.view.stride), 1, quality);
      EXPECT_GT(frame.countPainted(kPaper), 500) << scene.name << " " << quality;
      std::string error;
      const std::string path = SnapshotPath(scene.name, quality);
      EXPECT_TRUE(tqc::draw::CTQBitmap::copyOf(frame.view).savePng(path, &error)) << path << ": " << error;
    }
  }
}

}  // namespace graphic_snapshots_test
}  // namespace KRLibs
