#pragma once
// The media buffer the audio source's output is processed into: storage of
// kMediaBufferBytes inside its owner, handed to the source through the
// media-buffer interface of the source's component model (its slots in
// order below). It is never counted nor freed through that interface: its
// owner holds it for as long as the source may write it.
#include <array>
#include <cstdint>
#include <string_view>

namespace Qev::kinect {

inline constexpr std::int32_t kMediaBufferBytes = 32000;
inline constexpr std::int32_t kMediaOk = 0;
inline constexpr std::int32_t kMediaNoInterface = static_cast<std::int32_t>(0x80004002);
// The interface ids the buffer answers to.
inline constexpr std::string_view kUnknownIid = "{00000000-0000-0000-C000-000000000046}";
inline constexpr std::string_view kMediaBufferIid = "{59EFF8B9-938C-4A26-82F2-95CB84CDC837}";

class CStaticMediaBuffer {
public:
    // Slot 0: the buffer itself for the unknown and media-buffer ids.
    std::int32_t QueryInterface(std::string_view iid, void** object);
    // Slots 1 and 2: no counting.
    std::uint32_t AddRef() { return 2; }
    std::uint32_t Release() { return 1; }
    // Slots 3 to 5.
    std::int32_t SetLength(std::uint32_t length);
    std::int32_t GetMaxLength(std::uint32_t* length) const;
    // Either pointer may be null.
    std::int32_t GetBufferAndLength(std::uint8_t** data, std::uint32_t* length);

    std::uint32_t Length() const { return m_length; }

private:
    std::array<std::uint8_t, kMediaBufferBytes> m_storage{};
    std::uint32_t m_length = 0;
};

}  // namespace Qev::kinect
