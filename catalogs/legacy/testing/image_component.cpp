// The test component of the legacy image: its shape comes from its init data
// (a 32-bit length, then width, height, depth, channels, colour model, alpha
// flag, origin, pixel order and 0), and its value is kept as those nine words
// and the pixels, rows of 4-byte aligned steps, top row first in memory.
#include <cstring>
#include <vector>

#include "catalogs/legacy/testing/component_support.h"
#include "catalogs/legacy/testing/test_components.h"

namespace Qev::legacy::testing {

namespace {

// More would be no test of ours.
constexpr std::uint64_t kMostBytes = 1u << 24;
constexpr std::size_t kWords = 9;

struct ImageBytes {
    std::uint32_t words[kWords] = {};
    std::vector<std::uint8_t> pixels;
    bool operator==(const ImageBytes&) const = default;
};

// Bytes of one channel of the depth word, 0 for a depth not known.
std::uint64_t ChannelBytes(std::uint32_t depth)
{
    switch (depth) {
    case com::kIplDepth8U: return 1;
    case com::kIplDepth16U:
    case com::kIplDepth16S: return 2;
    case com::kIplDepth32F: return 4;
    default: return 0;
    }
}

// The row step of the words' shape, 4-byte aligned.
std::uint64_t Step(const std::uint32_t (&words)[kWords])
{
    return (std::uint64_t{words[0]} * words[3] * ChannelBytes(words[2]) + 3) & ~std::uint64_t{3};
}

class ImageComponent;

class ImageInterface final : public ComponentPart<com::ILegacyCOMImage, ImageComponent> {
public:
    using ComponentPart::ComponentPart;

    HRESULT GetImageHeader(com::LegacyIplImage** header) override;

private:
    com::LegacyIplImage m_header{};
};

class ImageComponent final : public DatatypeComponent<ImageComponent, kImageClsid> {
public:
    HRESULT QueryInterface(const com::IID& iid, void** object) override
    {
        return QueryWithPart<com::ILegacyCOMImage>(iid, object, com::IID_ILegacyCOMImage, m_image);
    }

    static constexpr const void* kInitData = kImageInitData;
    static constexpr std::int32_t kInitDataSize = sizeof(kImageInitData);

    HRESULT Init(const void* initData) override
    {
        value = ImageBytes{};
        if (!initData)
            return S_OK;
        std::uint32_t length = 0;
        std::memcpy(&length, initData, 4);
        std::uint32_t words[kWords];
        if (length < sizeof words)
            return E_INVALIDARG;
        std::memcpy(words, static_cast<const std::uint8_t*>(initData) + 4, sizeof words);
        return Shape(words) ? S_OK : E_INVALIDARG;
    }
    HRESULT Serialize(void* destination) override
    {
        if (!destination)
            return E_POINTER;
        auto* out = static_cast<std::uint8_t*>(destination);
        std::memcpy(out, value.words, sizeof value.words);
        if (!value.pixels.empty())
            std::memcpy(out + sizeof value.words, value.pixels.data(), value.pixels.size());
        return S_OK;
    }
    HRESULT Unserialize(std::int32_t length, const void* data) override
    {
        std::uint32_t words[kWords];
        if (!data || length < static_cast<std::int32_t>(sizeof words))
            return E_INVALIDARG;
        std::memcpy(words, data, sizeof words);
        const ImageBytes kept = value;
        if (!Shape(words) || static_cast<std::size_t>(length) != sizeof words + value.pixels.size()) {
            value = kept;
            return E_INVALIDARG;
        }
        if (!value.pixels.empty())
            std::memcpy(value.pixels.data(), static_cast<const std::uint8_t*>(data) + sizeof words,
                        value.pixels.size());
        return S_OK;
    }
    HRESULT GetSerializedSize(std::int32_t* size) override
    {
        return Answer(size, static_cast<std::int32_t>(sizeof value.words + value.pixels.size()));
    }

    ImageBytes value;

private:
    bool Shape(const std::uint32_t (&words)[kWords])
    {
        if (!ChannelBytes(words[2]) || words[3] == 0 || words[3] > 4)
            return false;
        const std::uint64_t bytes = Step(words) * words[1];
        if (bytes > kMostBytes)
            return false;
        value = ImageBytes{};
        std::memcpy(value.words, words, sizeof words);
        value.pixels.assign(bytes, 0);
        return true;
    }

    ImageInterface m_image{*this};
};

HRESULT ImageInterface::GetImageHeader(com::LegacyIplImage** header)
{
    if (!header)
        return E_POINTER;
    const ImageBytes& value = m_owner.value;
    m_header = com::LegacyIplImage{};
    m_header.size = sizeof m_header;
    m_header.channels = static_cast<std::int32_t>(value.words[3]);
    m_header.alphaChannel = static_cast<std::int32_t>(value.words[5]);
    m_header.depth = static_cast<std::int32_t>(value.words[2]);
    m_header.origin = static_cast<std::int32_t>(value.words[6]);
    m_header.align = 4;
    m_header.width = static_cast<std::int32_t>(value.words[0]);
    m_header.height = static_cast<std::int32_t>(value.words[1]);
    m_header.imageSize = static_cast<std::int32_t>(value.pixels.size());
    m_header.imageData = reinterpret_cast<char*>(m_owner.value.pixels.data());
    m_header.widthStep = static_cast<std::int32_t>(Step(value.words));
    m_header.imageDataOrigin = m_header.imageData;
    *header = &m_header;
    return S_OK;
}

}  // namespace

}  // namespace Qev::legacy::testing

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const GUID& clsid, const GUID& iid,
                                                                             void** object)
{
    using namespace Qev::legacy::testing;
    return GetClassObject<ImageComponent>(kImageClsid, clsid, iid, object);
}
