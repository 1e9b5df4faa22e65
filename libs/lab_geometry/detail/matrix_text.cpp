#include "libs/lab_geometry/detail/matrix_text.h"

namespace KRLibs::detail {

void AppendMatrix(CTextWriter& text, const TransformationMatrix2D& m) {
  text.Append("%6.2f,%6.2f\n", Single(m.m11), Single(m.m12));
  text.Append("%6.2f,%6.2f\n", Single(m.m21), Single(m.m22));
  text.Append("%6.2f,%6.2f\n", Single(m.dx), Single(m.dy));
}

bool ScanMatrix(CTextScanner& text, TransformationMatrix2D& m) {
  float v[6];
  if (!text.Scan("%f,%f\n%f,%f\n%f,%f\n", v)) return false;
  m = {v[0], v[1], v[2], v[3], v[4], v[5]};
  return true;
}

void AppendMatrix(CTextWriter& text, const std::array<double, 16>& m) {
  for (int row = 0; row < 4; ++row)
    text.Append("%6.2f,%6.2f,%6.2f,%6.2f\n", Single(m[4 * row]), Single(m[4 * row + 1]), Single(m[4 * row + 2]),
                Single(m[4 * row + 3]));
}

bool ScanMatrix(CTextScanner& text, std::array<double, 16>& m) {
  float v[16];
  if (!text.Scan("%f,%f,%f,%f\n%f,%f,%f,%f\n%f,%f,%f,%f\n%f,%f,%f,%f\n", v)) return false;
  for (int i = 0; i < 16; ++i) m[i] = v[i];
  return true;
}

}  // namespace KRLibs::detail
