// The test component of the legacy audio buffer: its shape comes from its
// init data (a 32-bit length, then samples, channels and rate), and its value
// is kept as those three words and the samples, channel after channel.
#include <cstring>
#include <vector>

#include "catalogs/legacy/testing/component_support.h"
#include "catalogs/legacy/testing/test_components.h"

namespace Qev::legacy::testing {

namespace {

// More would be no test of ours.
constexpr std::uint64_t kMostSamples = 1u << 22;

struct AudioBytes {
    std::uint32_t samples = 0;
    std::uint32_t channels = 0;
    std::uint32_t rate = 0;
    std::vector<double> data;
    bool operator==(const AudioBytes&) const = default;
};

class AudioComponent;

class AudioInterface final : public ComponentPart<com::ILegacyCOMAudio, AudioComponent> {
public:
    using ComponentPart::ComponentPart;

    HRESULT GetChannel(std::int32_t channel, double** samples) override;
    HRESULT GetNumChannels(std::int32_t* channels) override;
    HRESULT GetNumSamples(std::int32_t* samples) override;
};

class AudioComponent final : public DatatypeComponent<AudioComponent, kAudioClsid> {
public:
    HRESULT QueryInterface(const com::IID& iid, void** object) override
    {
        return QueryWithPart<com::ILegacyCOMAudio>(iid, object, com::IID_ILegacyCOMAudio, m_audio);
    }

    static constexpr const void* kInitData = kAudioInitData;
    static constexpr std::int32_t kInitDataSize = sizeof(kAudioInitData);

    HRESULT Init(const void* initData) override
    {
        value = AudioBytes{};
        if (!initData)
            return S_OK;
        std::uint32_t words[3];
        if (!ReadThreeInitWords(initData, words) || std::uint64_t{words[0]} * words[1] > kMostSamples)
            return E_INVALIDARG;
        value.samples = words[0];
        value.channels = words[1];
        value.rate = words[2];
        value.data.assign(std::size_t{words[0]} * words[1], 0.0);
        return S_OK;
    }
    HRESULT Serialize(void* destination) override
    {
        if (!destination)
            return E_POINTER;
        auto* out = static_cast<std::uint8_t*>(destination);
        const std::uint32_t words[3] = {value.samples, value.channels, value.rate};
        std::memcpy(out, words, sizeof words);
        if (!value.data.empty())
            std::memcpy(out + sizeof words, value.data.data(), value.data.size() * sizeof(double));
        return S_OK;
    }
    HRESULT Unserialize(std::int32_t length, const void* data) override
    {
        std::uint32_t words[3];
        if (!data || length < static_cast<std::int32_t>(sizeof words))
            return E_INVALIDARG;
        std::memcpy(words, data, sizeof words);
        const std::uint64_t count = std::uint64_t{words[0]} * words[1];
        if (count > kMostSamples || static_cast<std::uint64_t>(length) != sizeof words + count * sizeof(double))
            return E_INVALIDARG;
        value.samples = words[0];
        value.channels = words[1];
        value.rate = words[2];
        value.data.resize(count);
        if (count)
            std::memcpy(value.data.data(), static_cast<const std::uint8_t*>(data) + sizeof words,
                        count * sizeof(double));
        return S_OK;
    }
    HRESULT GetSerializedSize(std::int32_t* size) override
    {
        if (!size)
            return E_POINTER;
        *size = static_cast<std::int32_t>(12 + value.data.size() * sizeof(double));
        return S_OK;
    }

    AudioBytes value;

private:
    AudioInterface m_audio{*this};
};

HRESULT AudioInterface::GetChannel(std::int32_t channel, double** samples)
{
    if (!samples)
        return E_POINTER;
    if (channel < 0 || static_cast<std::uint32_t>(channel) >= m_owner.value.channels)
        return E_INVALIDARG;
    *samples = m_owner.value.data.data() + std::size_t{m_owner.value.samples} * static_cast<std::size_t>(channel);
    return S_OK;
}
HRESULT AudioInterface::GetNumChannels(std::int32_t* channels)
{
    return Answer(channels, static_cast<std::int32_t>(m_owner.value.channels));
}
HRESULT AudioInterface::GetNumSamples(std::int32_t* samples)
{
    return Answer(samples, static_cast<std::int32_t>(m_owner.value.samples));
}

}  // namespace

}  // namespace Qev::legacy::testing

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const GUID& clsid, const GUID& iid,
                                                                             void** object)
{
    using namespace Qev::legacy::testing;
    return GetClassObject<AudioComponent>(kAudioClsid, clsid, iid, object);
}
