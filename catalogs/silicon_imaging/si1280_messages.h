#pragma once
// The string table of the module QevSiliconImaging (English alone), ids 100
// to 137: the names and descriptions of the SI-1280 block's pins and the
// texts of its messages.
#include <cstdint>

namespace Qev::silicon_imaging {

enum StringID : int {
    IDS_VIDEO_STREAM = 100,
    IDS_VIDEO_STREAM_DESCRIPTION = 101,
    IDS_COMMAND_FAILED = 102,
    IDS_SIZE = 103,
    IDS_SIZE_DESCRIPTION = 104,
    IDS_WINDOW_OFFSET = 105,
    IDS_WINDOW_OFFSET_DESCRIPTION = 106,
    IDS_VERT_MIRROR = 107,
    IDS_HORIZ_MIRROR = 108,
    IDS_HORIZ_MIRROR_DESCRIPTION = 109,
    IDS_VERT_MIRROR_DESCRIPTION = 110,
    IDS_NOT_SI1280 = 111,
    IDS_NO_SUBMODEL = 112,
    IDS_CLOCK = 113,
    IDS_CLOCK_DESCRIPTION = 114,
    IDS_SUBSAMPLE = 115,
    IDS_SUBSAMPLE_DESCRIPTION = 116,
    IDS_CAMERA_ID = 117,
    IDS_CAMERA_ID_DESCRIPTION = 118,
    IDS_COLOR_MODE = 119,
    IDS_COLOR_MODE_DESCRIPTION = 120,
    IDS_GAIN = 121,
    IDS_GAIN_DESCRIPTION = 122,
    IDS_BLACK_OFFSET = 123,
    IDS_BLACK_OFFSET_DESCRIPTION = 124,
    IDS_COLUMN_OFFSET = 125,
    IDS_COLUMN_OFFSET_DESCRIPTION = 126,
    IDS_SHUTTER_TYPE = 127,
    IDS_SHUTTER_TYPE_DESCRIPTION = 128,
    IDS_ROLLING_WINDOW = 129,
    IDS_ROLLING_WINDOW_DESCRIPTION = 130,
    IDS_EXPOSURE = 131,
    IDS_EXPOSURE_DESCRIPTION = 132,
    IDS_BIT_RESOLUTION = 133,
    IDS_BIT_RESOLUTION_DESCRIPTION = 134,
    IDS_PARTIAL_IMAGE = 135,
    IDS_MAX_QUEUE_SIZE = 136,
    IDS_MAX_QUEUE_SIZE_DESCRIPTION = 137,
};

// The lookup the module registers as its string table.
const char* LookUpSiliconImagingMessage(unsigned id, std::uint16_t language);

}  // namespace Qev::silicon_imaging
