#include "catalogs/opencv/opencv_messages.h"

#include "common/text/string_table.h"

namespace Qev::opencv {

namespace {

constexpr std::uint16_t kEnglish = 1033;

const tqc::StringTableEntry kMessages[] = {
    {IDS_FLOW_DX, kEnglish, "Dx"},
    {IDS_FLOW_DX_DESCRIPTION, kEnglish, "Output image with the horizontal component of the optical flow"},
    {IDS_FLOW_DY, kEnglish, "Dy"},
    {IDS_FLOW_DY_DESCRIPTION, kEnglish, "Output image with the vertical component of the optical flow"},
    {IDS_FLOW_TEMPLATE_SIZE, kEnglish, "[BM] Template Size"},
    {IDS_FLOW_TEMPLATE_SIZE_DESCRIPTION, kEnglish,
     "Size of the template (block) used by the Block Matching [BM] algorithm."},
    {IDS_FLOW_SEARCH_AREA, kEnglish, "[BM] Search Area Size"},
    {IDS_FLOW_SEARCH_AREA_DESCRIPTION, kEnglish,
     "Size of the search area used by the Block Matching [BM] algorithm. If a component of the size is zero, no "
     "search is performed along that direction; otherwise, the search is performed for at most the number of "
     "specified pixels around each block."},
    {IDS_FLOW_INPUT, kEnglish, "Input image"},
    {IDS_FLOW_INPUT_DESCRIPTION, kEnglish, "Input multichannel image"},
    {IDS_FLOW_ALGORITHM, kEnglish, "Algorithm"},
    {IDS_FLOW_ALGORITHM_DESCRIPTION, kEnglish,
     "Specifies which algorithm to use to compute the Optical Flow.\r\n"
     "Horn and Schunck: B. K. P. Horn, B. G. Schunck, \"Determining Optical Flow\", Artificial Intelligence 17 "
     "(1981), pp. 185-203.\r\n"
     "Block Matching: Calculates the optical flow for two images by using the block matching method\r\n"
     "Lucas and Kanade: B. D. Lucas, T. Kanade, \"An Iterative Image Registration Technique with an Application "
     "to Stereo Vision\", Proceedings of Imaging Understanding Workshop (1981), pp. 121-130."},
    {IDS_FLOW_WINDOW_DESCRIPTION, kEnglish,
     "Size of the averaging window used by the Lukas Kanade [LK] algorithm for grouping pixels"},
    {IDS_FLOW_WINDOW, kEnglish, "[LK] Window Size"},
    {IDS_FLOW_INPUT2, kEnglish, "Input image 2"},
    {IDS_FLOW_INPUT2_DESCRIPTION, kEnglish, "Input second multichannel image"},
};

}  // namespace

const char* LookUpOpenCVMessage(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kMessages, id, language);
}

}  // namespace Qev::opencv
