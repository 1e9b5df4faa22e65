// The texts of status and pixel-format codes, the time that starts the error
// texts, and the pixel formats that the format parameters select.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "catalogs/rgbd_openni2/openni2_texts.h"

namespace openni2_texts_test {

using namespace Qev::openni2;

TEST(OpenNI2Texts, StatusCodesHaveTheirTextsAndAnyOtherIsUnknown)
{
    const std::pair<int, const char*> table[] = {
        {0, "Unknown"},     {1, "Unknown"},     {2, "Not Implemented"}, {3, "Not Supported"}, {4, "Bad Parameter"},
        {5, "Out Of Flow"}, {6, "No Device"},   {7, "Time Out"},        {8, "Unknown"},       {102, "Unknown"},
        {-1, "Unknown"}};
    for (const auto& [status, text] : table)
        EXPECT_STREQ(StatusText(status), text) << status;
}

TEST(OpenNI2Texts, PixelFormatsHaveTheirNamesAndAnyOtherNone)
{
    const std::pair<int, const char*> table[] = {
        {100, "1 mm"},       {101, "100 UM"}, {102, "shift 9-2"},  {103, "shift 9-3"},   {200, "rgb 24bits"},
        {201, "YUV422"},     {202, "Gray 8bits"}, {203, "Gray 16bits"}, {204, "Jpeg"}, {0, ""}, {104, ""},
        {205, ""},           {199, ""}};
    for (const auto& [format, name] : table)
        EXPECT_STREQ(PixelFormatName(format), name) << format;
}

TEST(OpenNI2Texts, TheFormatItemsSelectTheirPixelFormats)
{
    const int depth[] = {0, kPixelFormatDepth100um, kPixelFormatDepth1mm, kPixelFormatShift92, kPixelFormatShift93, 0};
    for (int item = 0; item < 6; ++item)
        EXPECT_EQ(DepthPixelFormat(item), depth[item]) << item;
    const int image[] = {0, kPixelFormatGray16, kPixelFormatGray8, kPixelFormatJpeg, kPixelFormatRgb888,
                         kPixelFormatYuv422, 0};
    for (int item = 0; item < 7; ++item)
        EXPECT_EQ(ImagePixelFormat(item), image[item]) << item;
}

TEST(OpenNI2Texts, TheTimeIsTheDateAFullStopAndTheTimeOfDay)
{
    const std::string text = CurrentTimeText();
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{4}-\d{2}-\d{2}\..+)"))) << text;
    EXPECT_LT(text.size(), 80u);
}

}  // namespace openni2_texts_test
