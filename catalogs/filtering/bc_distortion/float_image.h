#pragma once
// An owned float image of one or three interleaved channels, with rows aligned
// as the primitives library allocates them (zeroed, 64-byte aligned rows).
// The model images of the brightness/chromaticity background model are of
// this kind: colour images of three channels, grey images of one.
#include <cstddef>
#include <utility>

#include "common/primitives/alloc.h"
#include "common/primitives/core.h"

namespace Qev::filtering {

class FloatImage {
public:
    FloatImage() = default;
    // Zeroed; throws std::bad_alloc when the memory cannot be had.
    FloatImage(int width, int height, int channels);
    FloatImage(const FloatImage& other);
    FloatImage& operator=(const FloatImage& other);
    FloatImage(FloatImage&& other) noexcept { Swap(other); }
    FloatImage& operator=(FloatImage&& other) noexcept
    {
        FloatImage moved(std::move(other));
        Swap(moved);
        return *this;
    }
    ~FloatImage() { prim::free_image(m_pixels); }

    void Swap(FloatImage& other) noexcept
    {
        std::swap(m_pixels, other.m_pixels);
        std::swap(m_width, other.m_width);
        std::swap(m_height, other.m_height);
        std::swap(m_channels, other.m_channels);
        std::swap(m_step, other.m_step);
    }

    bool Empty() const noexcept { return m_pixels == nullptr; }
    int Width() const noexcept { return m_width; }
    int Height() const noexcept { return m_height; }
    int Channels() const noexcept { return m_channels; }
    int Step() const noexcept { return m_step; }
    prim::Size Size() const noexcept { return {m_width, m_height}; }
    float* Row(int y) noexcept { return View().row(y); }
    const float* Row(int y) const noexcept { return CView().row(y); }
    prim::View<float> View() noexcept { return {m_pixels, m_step}; }
    prim::CView<float> CView() const noexcept { return {m_pixels, m_step}; }
    // Every sample of the image set to the value.
    void Fill(float value) noexcept;

private:
    float* m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_channels = 0;
    int m_step = 0;
};

}  // namespace Qev::filtering
