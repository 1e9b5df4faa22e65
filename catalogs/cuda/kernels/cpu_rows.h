#pragma once
// Hand-vectorised row paths of the CPU reference device for the hot cases
// that the compiler does not vectorise by itself (channels interleaved by
// three). Each does, lane by lane, the same arithmetic as the kernel's
// per-pixel code and returns how many leading pixels it did (a multiple of
// its width, 0 where the processor lacks the unit); the caller does the rest.
#include <cstdint>

#include "catalogs/cuda/kernels/pixel.h"

namespace [[gnu::visibility("default")]] cuda {
namespace cpu {

// 8-bit grey from three channels c0, c1, c2 with the one grey rule's fixed
// point weights: (w0 x c0 + w1 x c1 + w2 x c2 + 2^14) >> 15 (AVX2, 16 pixels
// at a time).
int GreyRows8(u8* dst, const u8* src, int pixels, int w0, int w1, int w2);

// Float grey from three channels: (w0 x c0 + w1 x c1) + w2 x c2 (SSE2, or
// AVX2 where present; 4 or 8 pixels at a time).
int GreyRows32f(float* dst, const float* src, int pixels, float w0, float w1, float w2);

// Round8 of each float, 16 at a time (AVX2).
int RoundRow8(u8* dst, const float* src, int count);

// One 8-bit row of pixels of `channels` (3 or 4) weighed along x into the
// 16-bit halves of the linear resize: out[x x channels + c] =
// (row[offset[x] + c] x w0[x] + row[offset[x] + channels + c] x w1[x]) >> 4,
// over the leading `count` pixels, whose 8 bytes from offset[x] lie in the
// row (AVX2 processors, a pixel a step; one element past the last pixel's is
// written, and written again by the caller or left in its spare element).
int AlongRow8(std::int16_t* out, const u8* row, const int* offset, const int* w0, const int* w1, int count,
              int channels);

// The two rows of 16-bit halves of the linear resize joined into bytes:
// dst[i] = min(255, (((upper[i] x w0) >> 16) + ((lower[i] x w1) >> 16) + 2)
// >> 2), halves of 0..32767 and weights of 0..2048 (SSE2, 8 at a time, or
// AVX2, 16).
int JoinRows8(u8* dst, const std::int16_t* upper, const std::int16_t* lower, int w0, int w1, int count);

// An 8-bit row of half the size of two source rows of pixels of `channels`
// (3 or 4): dst[x x channels + c] = (the sum of the 2 x 2 block's samples of
// c + 2) >> 2, the block at source columns 2x and 2x + 1 (AVX2, 4 pixels at
// a time, reading no byte past the 2 x `pixels` source pixels and writing
// none past the `pixels`; at least one pixel is left to the caller with three
// channels).
int HalfRow8(u8* dst, const u8* top, const u8* bottom, int pixels, int channels);

}  // namespace cpu
}  // namespace cuda
