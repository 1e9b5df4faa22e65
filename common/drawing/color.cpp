#include "common/drawing/color.h"

#include <cmath>

namespace tqc::draw::color {
namespace {

// Low 8 bits of trunc(v x 255); values that do not fit a 64-bit integer (and NaN) give 0.
uint8_t truncatedChannel(double v) {
  const double t = std::trunc(v * 255.0);
  if (!(std::fabs(t) < 9.0e18)) return 0;
  return static_cast<uint8_t>(static_cast<int64_t>(t) & 0xFF);
}

uint8_t roundedByte(double scaled) {
  if (!(scaled > 0.0)) return 0;  // also NaN
  if (scaled >= 255.0) return 255;
  return static_cast<uint8_t>(scaled);
}

}  // namespace

Rgba8 fromUnitTruncated(double r, double g, double b, double a) {
  return {truncatedChannel(r), truncatedChannel(g), truncatedChannel(b), truncatedChannel(a)};
}

Rgba8 fromUnitRounded(double r, double g, double b, double a) {
  return {roundedByte(r * 255.0 + 0.5), roundedByte(g * 255.0 + 0.5), roundedByte(b * 255.0 + 0.5),
          roundedByte(a * 255.0 + 0.5)};
}

uint8_t greyFromUnit(double r, double g, double b) {
  return roundedByte((0.299 * r + 0.587 * g + 0.114 * b) * 255.0 + 0.5);
}

}  // namespace tqc::draw::color
