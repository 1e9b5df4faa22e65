// JPEG bytes of an image output decoded through FreeImage.
#include "hosts/mobile/views/item_handlers.h"

#include <gtest/gtest.h>

namespace Qev::mobile {
namespace image_decoding_test {

juce::MemoryBlock jpegOf(const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat format;
    format.setQuality(0.95f);
    EXPECT_TRUE(format.writeImageToStream(image, out));
    return out.getMemoryBlock();
}

TEST(ImageDecoding, AJpegBecomesAnUprightImageAndOtherBytesNone)
{
    juce::Image picture(juce::Image::RGB, 40, 30, true);
    picture.clear({0, 0, 40, 10}, juce::Colours::red);  // the top band
    picture.clear({0, 10, 40, 20}, juce::Colours::blue);
    const auto bytes = jpegOf(picture);
    const juce::Image decoded = decodeJpeg(bytes.getData(), bytes.getSize());
    ASSERT_TRUE(decoded.isValid());
    EXPECT_EQ(decoded.getWidth(), 40);
    EXPECT_EQ(decoded.getHeight(), 30);
    EXPECT_GT(decoded.getPixelAt(20, 3).getRed(), 200);  // not upside down
    EXPECT_LT(decoded.getPixelAt(20, 3).getBlue(), 60);
    EXPECT_GT(decoded.getPixelAt(20, 25).getBlue(), 200);

    const char notAnImage[] = "not a picture at all";
    EXPECT_FALSE(decodeJpeg(notAnImage, sizeof notAnImage).isValid());

    // The image format the handler owns: it knows a JPEG, and decodes from a stream.
    FreeImageImageFileFormat format;
    juce::MemoryInputStream jpeg(bytes, false);
    EXPECT_TRUE(format.canUnderstand(jpeg));
    jpeg.setPosition(0);
    EXPECT_EQ(format.decodeImage(jpeg).getWidth(), 40);
    juce::MemoryInputStream text(notAnImage, sizeof notAnImage, false);
    EXPECT_FALSE(format.canUnderstand(text));
}

}  // namespace image_decoding_test
}  // namespace Qev::mobile
