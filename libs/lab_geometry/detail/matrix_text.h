#pragma once
// The matrix lines that end every text form (library-internal).
#include <array>

#include "libs/lab_geometry/detail/text_form.h"
#include "libs/lab_geometry/geometric_object_2d.h"

namespace KRLibs::detail {

// "m11,m12\n", "m21,m22\n", "dx,dy\n", each number as NumberText prints it.
void AppendMatrix(CTextWriter& text, const TransformationMatrix2D& m);
// The three lines read with "%f,%f\n".
bool ScanMatrix(CTextScanner& text, TransformationMatrix2D& m);

// Four lines of four entries (0-3, 4-7, 8-11, 12-15) joined by ",", as NumberText prints them.
void AppendMatrix(CTextWriter& text, const std::array<double, 16>& m);
// The four lines read with "%f,%f,%f,%f\n".
bool ScanMatrix(CTextScanner& text, std::array<double, 16>& m);

// "(x;y)" and "(x;y;z)": a point's coordinates, each as NumberText prints it
// ("%6.2f" while two decimals hold it).
template <typename T>
void AppendCoordinates(CTextWriter& text, T x, T y) {
  text.Append("(%s;%s)", NumberText(x).c_str(), NumberText(y).c_str());
}
template <typename T>
void AppendCoordinates(CTextWriter& text, T x, T y, T z) {
  text.Append("(%s;%s;%s)", NumberText(x).c_str(), NumberText(y).c_str(), NumberText(z).c_str());
}

}  // namespace KRLibs::detail
