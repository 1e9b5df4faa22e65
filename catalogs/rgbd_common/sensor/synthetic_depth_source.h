#pragma once
// The depth, user map and colour of the OpenNI 2 user tracker's simulation: a
// plane at kBackgroundDepthMm with a box-shaped person at kPersonDepthMm
// standing in it, and the person's user map (the skeleton is the synthetic
// scene's person's, synthetic_person.h). Frame n moves the person n pixels to
// the right (round the image), so that frames differ and a reader can tell
// which it got.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Qev::rgbd {

inline constexpr std::uint16_t kBackgroundDepthMm = 2000;
inline constexpr std::uint16_t kPersonDepthMm = 1500;

struct SyntheticBox {
    std::int32_t left, top, width, height;
};

class CSyntheticDepthSource {
public:
    CSyntheticDepthSource(std::int32_t width, std::int32_t height);

    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }

    // The person's box in frame n, before it wraps round the image.
    SyntheticBox PersonBox(std::int64_t frame) const;
    // Whether the pixel shows the person in frame n.
    bool IsPerson(std::int64_t frame, std::int32_t x, std::int32_t y) const;

    // Frame n's depth in millimetres, rows rowStep bytes apart.
    void FillDepth(std::int64_t frame, std::uint16_t* depth, std::size_t rowStep) const;
    // Frame n's user map: userID on the person, 0 elsewhere.
    void FillUserMap(std::int64_t frame, std::uint16_t userID, std::uint16_t* map, std::size_t rowStep) const;
    // Frame n's colour image, RGB 24 bits: the person red, the plane grey.
    void FillColour(std::int64_t frame, std::uint8_t* rgb, std::size_t rowStep) const;

private:
    std::int32_t m_width;
    std::int32_t m_height;
};

}  // namespace Qev::rgbd
