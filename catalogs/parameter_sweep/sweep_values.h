#pragma once
// The hostile values the parameter sweep gives a parameter: the ends of its
// domain and one step beyond them, zero, minus one, the largest 32- and 64-bit
// integers, not-a-number and the infinities for numbers; for texts the empty
// text, one of 64 KiB, bytes that are not UTF-8, and names of a FIFO, a
// folder, a device and a missing file.
#include <cstdint>
#include <string>
#include <vector>

namespace Qev::sweep {

// The kinds of parameter the sweep gives values to; the others keep their
// default (a trigger is fired while the block runs instead).
enum class ParameterKind { kInt, kDouble, kBool, kString, kTrigger, kOther };

// An interval domain as the block declares it.
template <class T>
struct Bounds {
    bool hasMin = false;
    bool minExclusive = false;
    T min{};
    bool hasMax = false;
    bool maxExclusive = false;
    T max{};
};

// The paths that stand for the hostile file names.
struct HostileFiles {
    std::string fifo;     // a FIFO nobody writes to or reads from
    std::string folder;   // an existing folder
    std::string device;   // a character device that never ends (/dev/zero)
    std::string missing;  // a name in a folder that does not exist
};

struct SweepValue {
    std::string label;  // what the report calls it: "max+1", "NaN", "FIFO" ...
    std::int64_t integer = 0;
    double real = 0.0;
    std::string text;
    // A value that no datatype of the kind holds (2^63-1 for a 32-bit
    // integer): only its stored text is tried, through a patch file.
    bool storedOnly = false;
};

std::vector<SweepValue> IntValues(const Bounds<std::int32_t>& bounds);
std::vector<SweepValue> DoubleValues(const Bounds<double>& bounds);
std::vector<SweepValue> BoolValues();
std::vector<SweepValue> StringValues(const HostileFiles& files);

}  // namespace Qev::sweep
