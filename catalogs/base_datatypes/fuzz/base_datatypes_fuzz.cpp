// Feeds arbitrary bytes to the readers of the base datatypes: the module's
// targa reader, the image init info's text and binary forms, and the image's
// binary and text forms, followed by ROI and sample operations on what was
// read. The first byte picks the reader; the next bytes pick a layout or a
// region; the rest is the input. Checks beside memory safety: the init-info
// readers never raise and a failed read leaves the value as it was, a value
// that was read writes a text that reads back to an equal value, and an image
// that read a block stores the same block again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "catalogs/base_datatypes/fuzz/fuzz_input.h"
#include "catalogs/base_datatypes/testing/image_fixture.h"
#include "catalogs/base_datatypes/image/tga_reader.h"
#include "kernel/objects/serialize_impl.h"
#include "qev/IException.h"

namespace {

using namespace Qev;
using fuzz::Block;
using fuzz::Fail;
using fuzz::Input;
using fuzz::Text;

testing::ImageServices& Services()
{
    static auto* services = new testing::ImageServices();
    return *services;
}

void FuzzTga(Input& input)
{
    const ROI_2D_INT region{input.Int() % 70000, input.Int() % 70000, input.Int() % 70000, input.Int() % 70000};
    std::string bytes = input.Rest();
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        bytes.empty() ? nullptr : ::fmemopen(bytes.data(), bytes.size(), "rb"), &std::fclose);
    if (!file)
        return;
    try {
        const base::TgaRegion read = base::ReadTga(file.get(), region);
        const std::size_t pixelBytes = read.colorModel == COLOR_MODEL_BGRA ? 4 : 3;
        if (read.pixels.size() != static_cast<std::size_t>(read.region.width) * read.region.height * pixelBytes ||
            read.step != static_cast<std::int32_t>(read.region.width * pixelBytes) ||
            read.region.x < 0 || read.region.y < 0 || read.region.x + read.region.width > read.imageWidth ||
            read.region.y + read.region.height > read.imageHeight)
            Fail("the region read does not match its layout");
    } catch (const IException&) {
    }
}

void FuzzInitInfo(Input& input, bool text)
{
    counted<CImageInitInfoImpl> info = Services().NewInitInfo(COLOR_MODEL_RGB, PIXEL_MODEL_16U, 7, 5, 40);
    const std::string before = Text(*info);
    const std::string rest = input.Rest();
    bool read = false;
    try {
        if (text) {
            read = info->UnserializeFromText(rest.c_str());
        } else {
            SERIALIZATION_BUFFER* block = Block(rest);
            read = info->Unserialize(block);
            FreeSerializationBuffer(&block);
        }
    } catch (...) {
        Fail("an init-info reader raised");
    }
    if (!read) {
        if (Text(*info) != before)
            Fail("a failed read changed the init info");
        return;
    }
    // The text names the known models only.
    if (info->GetColorModel() < 0 || info->GetColorModel() > COLOR_MODEL_NONE || info->GetPixelModel() < 0 ||
        info->GetPixelModel() > PIXEL_MODEL_32F)
        return;
    counted<CImageInitInfoImpl> copy = Services().NewInitInfo(COLOR_MODEL_NONE, 0, 0, 0);
    if (!copy->UnserializeFromText(Text(*info).c_str()) || !copy->IsEqual(info.get()) ||
        Text(*copy) != Text(*info))
        Fail("the text of a value read does not read back");
}

void FuzzImage(Input& input, bool text)
{
    const std::int32_t colorModel = input.Byte() % COLOR_MODEL_NONE;
    const std::int32_t pixelModel = input.Byte() % PIXEL_MODEL_NONE;
    const std::int32_t width = 1 + input.Byte() % 9;
    const std::int32_t height = 2 + input.Byte() % 8;
    const ROI_2D_INT roi{input.Int(), input.Int(), input.Int(), input.Int()};
    const std::int32_t row = input.Int(), column = input.Int(), channel = input.Int();
    counted<CImageImpl> image = Services().NewImage(colorModel, pixelModel, width, height);
    const std::string rest = input.Rest();
    bool read = false;
    try {
        if (text) {
            read = image->UnserializeFromText(rest.c_str());
        } else {
            SERIALIZATION_BUFFER* block = Block(rest);
            read = image->Unserialize(block);
            if (read) {
                SERIALIZATION_BUFFER* again = image->Serialize();
                if (!again || again->size != block->size ||
                    std::memcmp(SerializationBufferData(again), SerializationBufferData(block), block->size) != 0)
                    Fail("an image does not store what it read");
                image->FreeSerializeBuffer(again);
            }
            FreeSerializationBuffer(&block);
        }
    } catch (const IException&) {
        Fail("an initialised image raised while reading");
    }
    // The ROI and samples of what was read, whatever the rectangle asked.
    try {
        image->SetRoi(roi);
        counted<CImageImpl> copy = Services().NewImage(colorModel, pixelModel, width, height);
        copy->CopyFrom(image.get());
        image->SetDouble(0.25);
        image->GetPixel(row, column, channel);
        image->SetPixel(row, column, channel, 0.5);
    } catch (const IException&) {
    } catch (const std::logic_error&) {
        // Operations of later families.
    }
    static_cast<void>(read);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input input(data, size);
    switch (input.Byte() % 5) {
    case 0: FuzzTga(input); break;
    case 1: FuzzInitInfo(input, true); break;
    case 2: FuzzInitInfo(input, false); break;
    case 3: FuzzImage(input, true); break;
    default: FuzzImage(input, false); break;
    }
    return 0;
}
