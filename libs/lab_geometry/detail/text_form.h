#pragma once
// Building and reading the text forms of the lab library's objects (library-internal).
//
// Texts are printed and read in the C locale whatever locale the program set.
// Reading follows scanf's rules without scanf's cost on long texts.
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/graphics/truncation.h"
#include "common/text/c_locale.h"

namespace KRLibs::detail {

// A newly allocated C copy of `text` (release with free); null when no memory is left.
char* NewCText(std::string_view text) noexcept;

// The value in single precision, as the drawing of the int instances takes it.
// Values beyond the single-precision range become infinities.
inline double Single(double v) {
  if (std::isnan(v)) return v;
  constexpr double kMax = std::numeric_limits<float>::max();
  if (!(std::fabs(v) <= kMax)) return std::copysign(std::numeric_limits<double>::infinity(), v);
  return static_cast<double>(static_cast<float>(v));
}

// A number of a text form ("%6.2f" when two decimals hold it exactly, as they
// hold every int coordinate; otherwise the fewest significant digits, up to 17,
// that read back as the same double), so that a value comes back from its
// text as it went: "  8.00", "  0.25", "0.123456789".
std::string NumberText(double v);

// A number read from a text stored into a coordinate: the int instance truncates
// toward zero (NaN gives 0, the int range is kept).
template <typename T>
T FromRead(double v) {
  if constexpr (std::is_same_v<T, int>)
    return Qev::detail::TruncateToInt32(v);
  else
    return static_cast<T>(v);
}

// A text form built piece by piece.
class CTextWriter {
 public:
  // Appends the piece that printf makes of the format and the arguments.
  void Append(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The text, newly allocated (release with free); null when no memory is left.
  char* Release() const noexcept { return NewCText(m_text); }
  const std::string& Text() const { return m_text; }

 private:
  tqc::detail::CLocaleScope m_locale;
  std::string m_text;
};

// Reads a text form from its start, piece by piece.
class CTextScanner {
 public:
  explicit CTextScanner(const char* text) : m_position(text) {}

  // Matches `format` at the current position as scanf matches it: a white-space
  // character matches any run of white space, none included; "%f" skips white
  // space and reads a number (in double precision) into the next element of
  // `numbers`, "%d" an integer into the next element of `ints`; any other
  // character must stand in the text. Returns false at the first mismatch or
  // when the spans run short; the position is then undefined.
  bool Scan(const char* format, std::span<double> numbers = {}, std::span<int> ints = {});
  // Scan, but on a mismatch the position stays where it was.
  bool TryScan(const char* format, std::span<double> numbers = {}, std::span<int> ints = {});

 private:
  const char* m_position;
};

// True for the empty text, which every ReadText accepts without change.
inline bool IsEmptyText(const char* text) { return text != nullptr && *text == '\0'; }

}  // namespace KRLibs::detail
