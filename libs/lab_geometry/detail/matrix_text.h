#pragma once
// The matrix lines that end every text form (library-internal).
#include <array>

#include "libs/lab_geometry/detail/text_form.h"
#include "libs/lab_geometry/geometric_object_2d.h"

namespace KRLibs::detail {

// "%6.2f,%6.2f\n" with (m11, m12), (m21, m22), (dx, dy).
void AppendMatrix(CTextWriter& text, const TransformationMatrix2D& m);
// The three lines read with "%f,%f\n".
bool ScanMatrix(CTextScanner& text, TransformationMatrix2D& m);

// "%6.2f,%6.2f,%6.2f,%6.2f\n" with entries 0-3, 4-7, 8-11, 12-15.
void AppendMatrix(CTextWriter& text, const std::array<double, 16>& m);
// The four lines read with "%f,%f,%f,%f\n".
bool ScanMatrix(CTextScanner& text, std::array<double, 16>& m);

// "(%6.2f;%6.2f)" and "(%6.2f;%6.2f;%6.2f)": a point's coordinates.
template <typename T>
void AppendCoordinates(CTextWriter& text, T x, T y) {
  text.Append("(%6.2f;%6.2f)", Single(x), Single(y));
}
template <typename T>
void AppendCoordinates(CTextWriter& text, T x, T y, T z) {
  text.Append("(%6.2f;%6.2f;%6.2f)", Single(x), Single(y), Single(z));
}

}  // namespace KRLibs::detail
