#pragma once
// The exchange of the first and third byte of every four-byte pixel (blue,
// green, red, alpha to red, green, blue, alpha and back), for textures that
// arrive blue first on a GL that cannot take them so. Five implementations
// stand in a table; Benchmark measures each on this machine and selects the
// fastest:
//   0 "C++"       one pixel a step, byte by byte
//   1 "Assembly"  one 32-bit word a step, rebuilt from its bytes
//   2 "MMX"       two pixels a step in a 64-bit word (when the processor has MMX)
//   3 "SSE2"      four pixels a step with 128-bit shifts and masks (with SSE2)
//   4 "Ippi"      not implemented: always fails
// The wide ones finish a buffer that is not a whole number of their steps
// one pixel at a time, never touching a byte past it.
#include <array>
#include <cstddef>
#include <cstdint>

namespace Qev::gl3d {

// One implementation of an adaptive algorithm: its name, the time of its
// last measurement (milliseconds of processor time, -1 when it failed) and
// its speed then (kibibytes per second, 0 when it failed).
struct AlgorithmItem {
    const char* name;
    std::int32_t time;
    std::int32_t speed;
};

// Alternatives of one operation, measured and the fastest selected.
class CAdaptiveAlgorithm {
public:
    virtual ~CAdaptiveAlgorithm() = default;
    // The table lives in the object that derives from this one.
    CAdaptiveAlgorithm(const CAdaptiveAlgorithm&) = delete;
    CAdaptiveAlgorithm& operator=(const CAdaptiveAlgorithm&) = delete;

    std::int32_t Count() const { return m_count; }
    // Null (0) for an index outside 0 to Count() - 1.
    const char* Name(std::int32_t index) const;
    std::int32_t Speed(std::int32_t index) const;
    // -1 for an index outside the table.
    std::int32_t Time(std::int32_t index) const;
    // 0 until Benchmark ran.
    std::int32_t Selected() const { return m_selected; }
    // Measures every implementation in index order and selects the one of
    // the shortest time among those that succeeded (the first on ties; 0 when
    // none did).
    void Benchmark();

protected:
    CAdaptiveAlgorithm(AlgorithmItem* items, std::int32_t count) : m_items(items), m_count(count) {}
    // Runs implementation Selected() over a test buffer: the bytes it
    // processed, and whether it succeeded.
    virtual bool Measure(std::uint64_t& bytes) = 0;

    std::int32_t m_selected = 0;

private:
    AlgorithmItem* m_items;
    std::int32_t m_count;
};

// The instruction sets the wide implementations need.
struct ProcessorFeatures {
    bool mmx = false;
    bool sse = false;
    bool sse2 = false;
};
// This processor's, asked once.
const ProcessorFeatures& ThisProcessor();

class CColorSpaceConversion final : public CAdaptiveAlgorithm {
public:
    static constexpr std::int32_t kCpp = 0;
    static constexpr std::int32_t kWord = 1;
    static constexpr std::int32_t kMmx = 2;
    static constexpr std::int32_t kSse2 = 3;
    static constexpr std::int32_t kIppi = 4;
    // A measurement runs an implementation this many times over a buffer of
    // kMeasurementBytes.
    static constexpr std::int32_t kMeasurementRuns = 1000;
    static constexpr std::size_t kMeasurementBytes = 1 << 20;

    explicit CColorSpaceConversion(const ProcessorFeatures& features = ThisProcessor(),
                                   std::int32_t measurementRuns = kMeasurementRuns);

    // Swaps bytes 0 and 2 of each of the length / 4 pixels with the selected
    // implementation; false (nothing touched) when it is unavailable.
    bool Convert(std::uint8_t* buffer, std::size_t length) const { return ConvertWith(m_selected, buffer, length); }
    // The same with an implementation of the table (an index outside 1 to 4
    // is "C++").
    bool ConvertWith(std::int32_t index, std::uint8_t* buffer, std::size_t length) const;

    // The instance of the process, which the texture uploads use.
    static CColorSpaceConversion& Instance();

protected:
    bool Measure(std::uint64_t& bytes) override;

private:
    std::array<AlgorithmItem, 5> m_table;
    ProcessorFeatures m_features;
    std::int32_t m_runs;
};

}  // namespace Qev::gl3d
