#pragma once
// The table of differences between the image blocks and their references,
// as the docs print it: the rows of the table under "## Differences" of the
// CUDA catalog's page, each naming the images, the block, its case and the
// kinds where the block's output differs from OpenCV's, and how.
#include <string>
#include <utility>
#include <vector>

namespace Qev::walk {

struct DifferenceRow {
    int line = 0;                       // in the page
    std::vector<std::string> images;    // "host", "CUDA", "GPU"; empty: every one
    std::vector<std::pair<std::string, std::string>> blocks;  // (catalog, class)
    std::vector<std::string> cases;     // empty: every case
    std::vector<std::string> kinds;     // "8U BGRA", "16U *", "* YUV"; empty: every kind
    std::string difference;
};

// The rows of the page's table; a row that cannot be read is a test failure.
std::vector<DifferenceRow> ReadDifferences(const std::string& page);

bool Matches(const DifferenceRow& row, const std::string& image, const std::string& catalog,
             const std::string& classID, const std::string& caseName, const std::string& kind);

}  // namespace Qev::walk
