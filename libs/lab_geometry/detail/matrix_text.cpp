#include "libs/lab_geometry/detail/matrix_text.h"

#include <utility>

namespace KRLibs::detail {

void AppendMatrix(CTextWriter& text, const TransformationMatrix2D& m) {
  for (const auto& [a, b] : {std::pair{m.m11, m.m12}, {m.m21, m.m22}, {m.dx, m.dy}})
    text.Append("%s,%s\n", NumberText(a).c_str(), NumberText(b).c_str());
}

bool ScanMatrix(CTextScanner& text, TransformationMatrix2D& m) {
  double v[6];
  if (!text.Scan("%f,%f\n%f,%f\n%f,%f\n", v)) return false;
  m = {v[0], v[1], v[2], v[3], v[4], v[5]};
  return true;
}

void AppendMatrix(CTextWriter& text, const std::array<double, 16>& m) {
  for (int row = 0; row < 4; ++row)
    text.Append("%s,%s,%s,%s\n", NumberText(m[4 * row]).c_str(), NumberText(m[4 * row + 1]).c_str(),
                NumberText(m[4 * row + 2]).c_str(), NumberText(m[4 * row + 3]).c_str());
}

bool ScanMatrix(CTextScanner& text, std::array<double, 16>& m) {
  double v[16];
  if (!text.Scan("%f,%f,%f,%f\n%f,%f,%f,%f\n%f,%f,%f,%f\n%f,%f,%f,%f\n", v)) return false;
  for (int i = 0; i < 16; ++i) m[i] = v[i];
  return true;
}

}  // namespace KRLibs::detail
