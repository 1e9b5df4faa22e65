#pragma once
// Class bitmaps as PNG files beside a LaTeX document: the transparency key
// colour becomes white and a one-pixel black frame is drawn.
#include <iosfwd>
#include <string>

#include "tools/query/class_descriptor.h"

namespace Qev::query {

// The file a class bitmap is written to: the image file name when one is
// given, else "<catalog id>_<class id>.png", with every character that would
// break the LaTeX document (or a path) replaced by "_".
std::string BitmapFileName(const std::string& imageFileName, const class_descriptor& descriptor);

// Writes the descriptor's bitmap and returns the last component of the file
// name; empty when the class has no bitmap or the file cannot be written (the
// reason goes to err).
std::string export_block_bitmap(const std::string& imageFileName, const class_descriptor& descriptor, bool frame,
                                std::ostream& err);

}  // namespace Qev::query
