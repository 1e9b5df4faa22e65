#include "catalogs/silicon_imaging/si1280_messages.h"

#include "common/text/string_table.h"

namespace Qev::silicon_imaging {

namespace {

constexpr std::uint16_t kEnglish = 1033;

const tqc::StringTableEntry kMessages[] = {
    {IDS_VIDEO_STREAM, kEnglish, "Acquired video"},
    {IDS_VIDEO_STREAM_DESCRIPTION, kEnglish, "This is the video stream coming from the camera"},
    {IDS_COMMAND_FAILED, kEnglish, "Silicon Imaging: invocation of command %s failed (%d).\n"},
    {IDS_SIZE, kEnglish, "Size"},
    {IDS_SIZE_DESCRIPTION, kEnglish, "The dimension of the acquired window"},
    {IDS_WINDOW_OFFSET, kEnglish, "Window offset"},
    {IDS_WINDOW_OFFSET_DESCRIPTION, kEnglish,
     "The location of the top left corner of the acquisition window, relative to the full 1280x1024 window."},
    {IDS_VERT_MIRROR, kEnglish, "Vertical mirror"},
    {IDS_HORIZ_MIRROR, kEnglish, "Horizontal mirror"},
    {IDS_HORIZ_MIRROR_DESCRIPTION, kEnglish, "Specifies whether the image must be swapped horizontally"},
    {IDS_VERT_MIRROR_DESCRIPTION, kEnglish, "Specifies whether the image must be swapped vertically"},
    {IDS_NOT_SI1280, kEnglish, "Silicon Imaging: The camera is not a SI-1280 (%s)\n"},
    {IDS_NO_SUBMODEL, kEnglish, "Silicon Imaging: Cannot detect the submodel of the camera (1280M or 1280C)\n"},
    {IDS_CLOCK, kEnglish, "Clock"},
    {IDS_CLOCK_DESCRIPTION, kEnglish,
     "Acquisition clock; frame rate is given by the formula clock/((columns+150)*rows)"},
    {IDS_SUBSAMPLE, kEnglish, "Subsample"},
    {IDS_SUBSAMPLE_DESCRIPTION, kEnglish,
     "Determine if the specified acquisition window should be subsampled by a factor of 2.\nE.g. an acquisition "
     "window of 1280x1024 with subsampling on will generate a frame of 640x512 covering the entire window"},
    {IDS_CAMERA_ID, kEnglish, "Camera ID"},
    {IDS_CAMERA_ID_DESCRIPTION, kEnglish, "The number of the camera (0-7)"},
    {IDS_COLOR_MODE, kEnglish, "Color Mode"},
    {IDS_COLOR_MODE_DESCRIPTION, kEnglish, "The color mode of the acquired video; it can be black & white or color"},
    {IDS_GAIN, kEnglish, "Gain"},
    {IDS_GAIN_DESCRIPTION, kEnglish, "The global gain of the camera"},
    {IDS_BLACK_OFFSET, kEnglish, "Black offset"},
    {IDS_BLACK_OFFSET_DESCRIPTION, kEnglish, "Specifies the offset (in the range 0,127) of the black color"},
    {IDS_COLUMN_OFFSET, kEnglish, "Column offset"},
    {IDS_COLUMN_OFFSET_DESCRIPTION, kEnglish, "Specifies the column balance"},
    {IDS_SHUTTER_TYPE, kEnglish, "Shutter type"},
    {IDS_SHUTTER_TYPE_DESCRIPTION, kEnglish,
     "Specifies if the camera will use a full frame (aka progressive scan) shutter, or a \"rolling\" shutter.\nThe "
     "dual slope mode allows to compensate for bright and dark areas in the same picture. The number of clocks in "
     "the full-frame mode are multiplied by the exposure time to obtain the acquisition window."},
    {IDS_ROLLING_WINDOW, kEnglish, "Rolling shutter window"},
    {IDS_ROLLING_WINDOW_DESCRIPTION, kEnglish,
     "Specifies the number of rows that will be acquired at the same time; it must be less than the total number of "
     "rows."},
    {IDS_EXPOSURE, kEnglish, "Exposure"},
    {IDS_EXPOSURE_DESCRIPTION, kEnglish,
     "When the camera is in full-frame mode, specifies the number of cycles that each exposure will take"},
    {IDS_BIT_RESOLUTION, kEnglish, "Color resolution"},
    {IDS_BIT_RESOLUTION_DESCRIPTION, kEnglish,
     "Specifies the number of bits (8 or 12) used by each pixel in the resulting image"},
    {IDS_PARTIAL_IMAGE, kEnglish, "Ignoring partial image\n"},
    {IDS_MAX_QUEUE_SIZE, kEnglish, "Max queue size"},
    // "interna", "loosing", "costant", "mmory" and "n limit" as the module has always shown them.
    {IDS_MAX_QUEUE_SIZE_DESCRIPTION, kEnglish,
     "Specifies the maximum size of the interna queue of images. Having a queue of size greater than zero may help "
     "to avoid loosing frames. However, a limit is needed to avoid a costant grow of the mmory requirements. Use -1 "
     "to mean n limit"},
};

}  // namespace

const char* LookUpSiliconImagingMessage(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kMessages, id, language);
}

}  // namespace Qev::silicon_imaging
