#pragma once
// A test fixture that draws into a frame buffer of its own in a context
// without a window (Mesa's software rasteriser), current on the test's
// thread while the test runs, and reads back pixels of the picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogs/3d/render/offscreen_target.h"

namespace Qev::testing {

struct Rgba {
    std::uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Rgba& c)
{
    return out << '(' << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ')';
}

class OffscreenFixture : public ::testing::Test {
protected:
    static constexpr std::int32_t kWidth = 64;
    static constexpr std::int32_t kHeight = 48;

    void SetUp() override
    {
        m_target = std::make_unique<gl3d::COffscreenTarget>(kWidth, kHeight);
        m_current = std::make_unique<gl3d::COffscreenTarget::Current>(*m_target);
    }
    void TearDown() override
    {
        OnTearDown();
        m_current.reset();
        m_target.reset();
    }
    // What a test made with the context current goes before it.
    virtual void OnTearDown() {}

    // The picture, its top row first.
    std::vector<std::uint8_t> Frame() const
    {
        std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
        gl3d::ReadFrameTopRowFirst(kWidth, kHeight, pixels.data(), kWidth * 4);
        return pixels;
    }
    // The picture as text, one character a pixel, for a failure's message.
    std::string Picture() const
    {
        const std::vector<std::uint8_t> pixels = Frame();
        std::string text;
        for (std::int32_t y = 0; y < kHeight; ++y) {
            for (std::int32_t x = 0; x < kWidth; ++x) {
                const std::uint8_t* p = &pixels[(std::size_t(y) * kWidth + x) * 4];
                text += p[0] > 128 && p[1] < 128 ? (p[2] > 128 ? 'm' : 'r') : p[1] > 128 ? 'g' : p[2] > 128 ? 'b' : p[0] == 20 ? '.' : p[0] == 0 ? ' ' : '?';
            }
            text += '\n';
        }
        return text;
    }
    // Pixel (x, y) counted from the top left.
    Rgba At(std::int32_t x, std::int32_t y) const
    {
        const std::vector<std::uint8_t> pixels = Frame();
        const std::uint8_t* p = &pixels[(std::size_t(y) * kWidth + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

private:
    std::unique_ptr<gl3d::COffscreenTarget> m_target;
    std::unique_ptr<gl3d::COffscreenTarget::Current> m_current;
};

}  // namespace Qev::testing
