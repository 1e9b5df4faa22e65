#pragma once
// Aligned allocation of images and vectors. Image rows start on 64-byte
// boundaries; the buffer, row padding included, is zeroed so that two images
// with the same pixels compare equal byte for byte.

#include "common/primitives/core.h"

namespace prim {

inline constexpr std::size_t kAlignment = 64;

// Row step (bytes) used for an image of `width` pixels of `channels` samples of
// `sample_bytes` bytes: the row length rounded up to the alignment.
int aligned_step(int width, int channels, int sample_bytes) noexcept;

// Allocates width x height pixels; *step receives the row step. Null when the
// size is not positive or memory runs out. Release with free_image.
void* malloc_image_bytes(int width, int height, int channels, int sample_bytes, int* step) noexcept;
template <class T>
T* malloc_image(int width, int height, int channels, int* step) noexcept {
  return static_cast<T*>(malloc_image_bytes(width, height, channels, sizeof(T), step));
}
void free_image(void* p) noexcept;

// Aligned, zeroed vector of n elements (n > 0). Release with free_vector.
void* malloc_bytes(std::size_t bytes) noexcept;
template <class T>
T* malloc_vector(int n) noexcept {
  return n > 0 ? static_cast<T*>(malloc_bytes(std::size_t(n) * sizeof(T))) : nullptr;
}
void free_vector(void* p) noexcept;

}  // namespace prim
