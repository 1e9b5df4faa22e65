#pragma once
// The report on the OpenGL of this process that the 3D display shows its
// user, one line of text each: the vendor, renderer and version, every
// extension, the texture scratch memory and the textures made, how blue-first
// pixels are turned (with the speeds of the swap's implementations when it is
// done in software), the texture method and the limits. Lines are as long as
// their texts (an extension list of any length included).
#include <cstddef>
#include <string>
#include <vector>

namespace Qev::gl3d {

// With a context current on this thread; detects the capabilities when no
// context did yet. `textures` is the number of textures the caller holds.
std::vector<std::string> GLReportLines(std::size_t textures);

}  // namespace Qev::gl3d
