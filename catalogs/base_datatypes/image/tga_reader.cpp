#include "catalogs/base_datatypes/image/tga_reader.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "common/files/files.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IImageInitInfo.h"

namespace Qev::base {

namespace {

constexpr std::size_t kHeaderSize = 18;
constexpr std::uint8_t kUncompressedTrueColour = 2;
constexpr std::uint8_t kRunLengthTrueColour = 10;
constexpr std::uint8_t kRightToLeft = 0x10;
constexpr std::uint8_t kTopToBottom = 0x20;

struct Header {
    std::uint8_t idLength;
    std::uint8_t colourMapType;
    std::uint8_t imageType;
    std::uint16_t colourMapLength;
    std::uint8_t colourMapDepth;
    std::uint16_t width;
    std::uint16_t height;
    std::uint8_t pixelDepth;
    std::uint8_t descriptor;
};

std::uint16_t Word(const std::uint8_t* bytes) { return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8); }

// Places the pixels of the file, in the order the file stores them, into
// the region.
class RegionWriter {
public:
    RegionWriter(const Header& header, TgaRegion& out, int bytesPerPixel)
        : m_width(header.width),
          m_height(header.height),
          m_rightToLeft(header.descriptor & kRightToLeft),
          m_bottomUp(!(header.descriptor & kTopToBottom)),
          m_out(out),
          m_fileBytes(bytesPerPixel),
          m_outBytes(out.colorModel == COLOR_MODEL_BGRA ? 4 : 3)
    {
    }

    // The image column and row of the file's pixel number `index`.
    std::int64_t Column(std::int64_t index) const
    {
        const std::int64_t x = index % m_width;
        return m_rightToLeft ? m_width - 1 - x : x;
    }
    std::int64_t Row(std::int64_t index) const
    {
        const std::int64_t y = index / m_width;
        return m_bottomUp ? m_height - 1 - y : y;
    }
    bool InRegion(std::int64_t x, std::int64_t y) const
    {
        const ROI_2D_INT& r = m_out.region;
        return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
    }

    void Put(std::int64_t x, std::int64_t y, const std::uint8_t* pixel)
    {
        const ROI_2D_INT& r = m_out.region;
        std::uint8_t* target =
            m_out.pixels.data() + (y - r.y) * m_out.step + (x - r.x) * static_cast<std::int64_t>(m_outBytes);
        if (m_fileBytes == 2) {
            // A R R R R R G G | G G G B B B B B
            const std::uint8_t low = pixel[0], high = pixel[1];
            target[0] = static_cast<std::uint8_t>(low << 3);
            target[1] = static_cast<std::uint8_t>(((low >> 2) & 0x38) | (high << 6));
            target[2] = static_cast<std::uint8_t>((high & 0x7C) << 1);
        } else {
            std::copy(pixel, pixel + m_outBytes, target);
        }
    }

private:
    std::int64_t m_width;
    std::int64_t m_height;
    bool m_rightToLeft;
    bool m_bottomUp;
    TgaRegion& m_out;
    int m_fileBytes;
    int m_outBytes;
};

[[noreturn]] void EndOfFile(std::int64_t pixel)
{
    throw CLogicExceptionImpl("Unexpected end of file at pixel %d\n", static_cast<int>(pixel));
}

void ReadUncompressed(std::FILE* file, long dataStart, long fileSize, const Header& header, TgaRegion& out,
                      RegionWriter& writer, int bytesPerPixel)
{
    const ROI_2D_INT& r = out.region;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(r.width) * bytesPerPixel);
    const std::int64_t width = header.width;
    // The file's columns of the region, in the file's order.
    const std::int64_t firstFileColumn = (header.descriptor & kRightToLeft) ? width - (r.x + r.width) : r.x;
    for (std::int32_t y = r.y; y < r.y + r.height; ++y) {
        const std::int64_t fileRow = (header.descriptor & kTopToBottom) ? y : header.height - 1 - y;
        const std::int64_t firstPixel = fileRow * width + firstFileColumn;
        const std::int64_t offset = dataStart + firstPixel * bytesPerPixel;
        // Never read past what the file holds.
        if (offset + static_cast<std::int64_t>(row.size()) > fileSize)
            EndOfFile(std::max<std::int64_t>(0, (fileSize - dataStart) / bytesPerPixel));
        if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0 ||
            std::fread(row.data(), 1, row.size(), file) != row.size()) {
            if (std::feof(file))
                EndOfFile(firstPixel);
            throw CLogicExceptionImpl("Unexpected file read error at pixel %d\n", static_cast<int>(firstPixel));
        }
        for (std::int64_t i = 0; i < r.width; ++i) {
            const std::int64_t index = firstPixel + i;
            writer.Put(writer.Column(index), y, row.data() + i * bytesPerPixel);
        }
    }
}

void ReadRunLength(std::FILE* file, const Header& header, RegionWriter& writer, int bytesPerPixel)
{
    const std::int64_t total = static_cast<std::int64_t>(header.width) * header.height;
    std::uint8_t pixel[4];
    std::int64_t index = 0;
    const auto put = [&](const std::uint8_t* bytes) {
        const std::int64_t x = writer.Column(index), y = writer.Row(index);
        if (writer.InRegion(x, y))
            writer.Put(x, y, bytes);
        ++index;
    };
    while (index < total) {
        const int packet = std::fgetc(file);
        if (packet == EOF)
            EndOfFile(index);
        // Runs and raw packets are cut to the pixels the image still has.
        const std::int64_t count = std::min<std::int64_t>((packet & 0x7F) + 1, total - index);
        if (packet & 0x80) {
            if (std::fread(pixel, 1, bytesPerPixel, file) != static_cast<std::size_t>(bytesPerPixel))
                EndOfFile(index);
            for (std::int64_t i = 0; i < count; ++i)
                put(pixel);
        } else {
            for (std::int64_t i = 0; i < count; ++i) {
                if (std::fread(pixel, 1, bytesPerPixel, file) != static_cast<std::size_t>(bytesPerPixel))
                    EndOfFile(index);
                put(pixel);
            }
        }
    }
}

}  // namespace

TgaRegion ReadTga(std::FILE* file, const ROI_2D_INT& region)
{
    std::uint8_t bytes[kHeaderSize];
    if (std::fread(bytes, 1, kHeaderSize, file) != kHeaderSize)
        throw CLogicExceptionImpl("Error reading TGA file header");
    Header header;
    header.idLength = bytes[0];
    header.colourMapType = bytes[1];
    header.imageType = bytes[2];
    header.colourMapLength = Word(bytes + 5);
    header.colourMapDepth = bytes[7];
    header.width = Word(bytes + 12);
    header.height = Word(bytes + 14);
    header.pixelDepth = bytes[16];
    header.descriptor = bytes[17];
    if (header.imageType != kUncompressedTrueColour && header.imageType != kRunLengthTrueColour)
        throw CLogicExceptionImpl("Can only handle image type 2 and 10");
    if (header.pixelDepth != 16 && header.pixelDepth != 24 && header.pixelDepth != 32)
        throw CLogicExceptionImpl("Can only handle pixel depths of 16, 24, and 32");
    if (header.colourMapType != 0 && header.colourMapType != 1)
        throw CLogicExceptionImpl("Can only handle colour map types of 0 and 1");

    const long skip = header.idLength + (header.colourMapType == 1
                                             ? static_cast<long>(header.colourMapLength) * ((header.colourMapDepth + 7) / 8)
                                             : 0);
    if (std::fseek(file, 0, SEEK_END) != 0)
        throw CLogicExceptionImpl("Unexpected file read error at pixel %d\n", 0);
    const long fileSize = std::ftell(file);
    const long dataStart = static_cast<long>(kHeaderSize) + skip;
    if (fileSize < dataStart || std::fseek(file, dataStart, SEEK_SET) != 0)
        EndOfFile(0);

    TgaRegion out;
    out.imageWidth = header.width;
    out.imageHeight = header.height;
    out.colorModel = header.pixelDepth == 32 ? COLOR_MODEL_BGRA : COLOR_MODEL_BGR;
    // The region, cut to the image.
    std::int64_t x0 = 0, y0 = 0, x1 = header.width, y1 = header.height;
    if (region.width > 0 && region.height > 0) {
        x0 = std::clamp<std::int64_t>(region.x, 0, header.width);
        y0 = std::clamp<std::int64_t>(region.y, 0, header.height);
        x1 = std::clamp<std::int64_t>(std::int64_t{region.x} + region.width, 0, header.width);
        y1 = std::clamp<std::int64_t>(std::int64_t{region.y} + region.height, 0, header.height);
        if (x1 <= x0 || y1 <= y0)
            throw CLogicExceptionImpl("The region (%d, %d, %d, %d) lies outside the TGA image of %d x %d",
                                      static_cast<int>(region.x), static_cast<int>(region.y),
                                      static_cast<int>(region.width), static_cast<int>(region.height),
                                      static_cast<int>(header.width), static_cast<int>(header.height));
    }
    out.region = {static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), static_cast<std::int32_t>(x1 - x0),
                  static_cast<std::int32_t>(y1 - y0)};
    const int outBytes = out.colorModel == COLOR_MODEL_BGRA ? 4 : 3;
    const std::uint64_t size = static_cast<std::uint64_t>(out.region.width) * out.region.height * outBytes;
    if (size > kMaxTgaRegionBytes)
        throw CLogicExceptionImpl("The TGA region of %d x %d pixels is too large", static_cast<int>(out.region.width),
                                  static_cast<int>(out.region.height));
    out.step = out.region.width * outBytes;
    const int bytesPerPixel = header.pixelDepth / 8;
    if (size == 0)
        return out;
    // Nothing is allocated for pixels the file cannot hold.
    if (header.imageType == kUncompressedTrueColour) {
        const std::int64_t lastFileRow = (header.descriptor & kTopToBottom) ? y1 - 1 : header.height - 1 - y0;
        const std::int64_t fileColumnEnd = (header.descriptor & kRightToLeft) ? header.width - x0 : x1;
        if (dataStart + (lastFileRow * header.width + fileColumnEnd) * bytesPerPixel > fileSize)
            EndOfFile((fileSize - dataStart) / bytesPerPixel);
    } else {
        // A packet of 1 + bytesPerPixel bytes gives at most 128 pixels.
        const std::int64_t most = 128 * ((fileSize - dataStart) / (1 + bytesPerPixel));
        if (static_cast<std::int64_t>(header.width) * header.height > most)
            EndOfFile(most);
    }
    out.pixels.assign(size, 0);
    RegionWriter writer(header, out, bytesPerPixel);
    if (header.imageType == kUncompressedTrueColour)
        ReadUncompressed(file, dataStart, fileSize, header, out, writer, bytesPerPixel);
    else
        ReadRunLength(file, header, writer, bytesPerPixel);
    return out;
}

TgaRegion ReadTgaFile(const char* fileName, const ROI_2D_INT& region)
{
    // A regular file only: a FIFO would hold the reading thread.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(tqc::OpenRegularFileStream(fileName ? fileName : ""),
                                                                &std::fclose);
    if (!file)
        throw CLogicExceptionImpl("File open failed %d", errno);
    return ReadTga(file.get(), region);
}

}  // namespace Qev::base
