#include "common/primitives/alloc.h"

#include <cstdlib>
#include <cstring>

namespace prim {

int aligned_step(int width, int channels, int sample_bytes) noexcept {
  const std::size_t row = std::size_t(width) * std::size_t(channels) * std::size_t(sample_bytes);
  const std::size_t step = (row + kAlignment - 1) / kAlignment * kAlignment;
  return step > std::size_t(std::numeric_limits<int>::max()) ? 0 : static_cast<int>(step);
}

void* malloc_bytes(std::size_t bytes) noexcept {
  if (bytes == 0) return nullptr;
  const std::size_t rounded = (bytes + kAlignment - 1) / kAlignment * kAlignment;
  void* p = std::aligned_alloc(kAlignment, rounded);
  if (p) std::memset(p, 0, rounded);
  return p;
}

void* malloc_image_bytes(int width, int height, int channels, int sample_bytes, int* step) noexcept {
  if (step) *step = 0;
  if (width <= 0 || height <= 0 || channels <= 0 || sample_bytes <= 0) return nullptr;
  const int s = aligned_step(width, channels, sample_bytes);
  if (s == 0) return nullptr;
  void* p = malloc_bytes(std::size_t(s) * std::size_t(height));
  if (p && step) *step = s;
  return p;
}

void free_image(void* p) noexcept { std::free(p); }
void free_vector(void* p) noexcept { std::free(p); }

}  // namespace prim
