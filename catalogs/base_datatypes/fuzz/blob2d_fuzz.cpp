// Feeds arbitrary bytes to the blob's binary form. The first four bytes pick
// the origin size (two 16-bit sides, 0 meaning no init info), the rest is the
// block. Checks beside memory safety: a refused block leaves the blob as it
// was; a block that was read stores again to a block that reads back to an
// equal blob, with the same property block and a mask of only 0 and 255, and
// the derived values and drawing run on it. Masks past 1 MiB are left out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogs/base_datatypes/geometry_2d/blob2d.h"
#include "catalogs/base_datatypes/geometry_2d/blob2d_init_info.h"
#include "kernel/datatypes/fake_kernel_services.h"
#include "kernel/patch/counted.h"

namespace {

using namespace Qev;

testing::FakeDatatypeServices& Services()
{
    static auto* services = [] {
        auto* created = new testing::FakeDatatypeServices();
        created->Register<CBlob2DImpl>("base", "blob2d");
        created->RegisterInitInfo<CBlob2DInitInfoImpl>("base", "blob2d");
        return created;
    }();
    return *services;
}

counted<CBlob2DImpl> NewBlob(std::int32_t width, std::int32_t height)
{
    counted<CBlob2DImpl> blob(dynamic_cast<CBlob2DImpl*>(Services().CreateDatatype("base", "blob2d")));
    if (width > 0 && height > 0) {
        counted<CBlob2DInitInfoImpl> info(
            dynamic_cast<CBlob2DInitInfoImpl*>(Services().CreateDatatypeInitInfo("base", "blob2d")));
        info->SetImageWidth(width);
        info->SetImageHeight(height);
        blob->Init(info.get());
    }
    return blob;
}

std::string Bytes(CBlob2DImpl& blob)
{
    SERIALIZATION_BUFFER* buffer = blob.Serialize();
    if (!buffer)
        return "<none>";
    std::string bytes(reinterpret_cast<const char*>(SerializationBufferData(buffer)), buffer->size);
    blob.FreeSerializeBuffer(buffer);
    return bytes;
}

SERIALIZATION_BUFFER* Block(const std::uint8_t* data, std::size_t size)
{
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(static_cast<std::uint32_t>(size));
    if (buffer && size)
        std::memcpy(SerializationBufferData(buffer), data, size);
    return buffer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const std::int32_t width = data[0] | (data[1] << 8);
    const std::int32_t height = data[2] | (data[3] << 8);
    // Sides from the input, stretched so that every number width is reached.
    const std::int32_t originWidth = width >= 0x8000 ? (width - 0x8000) * 4 : width;
    counted<CBlob2DImpl> blob = NewBlob(originWidth, height);
    // Masks past 1 MiB are legal up to 1 GiB but slow the run down; the unit
    // tests cover their limits.
    if (size >= 4 + 8) {
        std::int32_t maskWidth = 0, maskHeight = 0;
        std::memcpy(&maskWidth, data + 4, 4);
        std::memcpy(&maskHeight, data + 8, 4);
        if (std::int64_t{maskWidth} * maskHeight > (std::int64_t{1} << 20))
            return 0;
    }
    const std::string before = Bytes(*blob);
    SERIALIZATION_BUFFER* block = Block(data + 4, size - 4);
    const bool read = blob->Unserialize(block);
    std::free(block);
    if (!read) {
        if (Bytes(*blob) != before)
            std::abort();
        return 0;
    }
    for (std::int32_t i = 0; i < blob->GetWidth() * blob->GetHeight(); ++i)
        if (blob->GetData()[i] != 0 && blob->GetData()[i] != 255)
            std::abort();
    const std::string stored = Bytes(*blob);
    if (stored.compare(0, CBlob2DImpl::kPropertyBlockSize,
                       std::string(reinterpret_cast<const char*>(data + 4), CBlob2DImpl::kPropertyBlockSize)) != 0)
        std::abort();
    counted<CBlob2DImpl> copy = NewBlob(originWidth, height);
    SERIALIZATION_BUFFER* again = Block(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size());
    const bool readAgain = copy->Unserialize(again);
    std::free(again);
    if (!readAgain || !copy->IsEqual(blob.get()))
        std::abort();

    double x = 0, y = 0;
    std::int32_t ix = 0, iy = 0;
    blob->GetCentroid(&ix, &iy);
    blob->GetBarycenter(&ix, &iy);
    blob->GetEllipseAxes(&x, &y);
    blob->GetOrientation();
    blob->GetContractionIndex();
    std::vector<std::uint8_t> pixels(32 * 16 * 3);
    blob->Draw(pixels.data(), 32, 16, 32 * 3, DRAWING_FORMAT_BGR, 0);
    return 0;
}
