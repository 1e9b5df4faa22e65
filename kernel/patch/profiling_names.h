#pragma once
// The names under which blocks and engines keep their profiling infos: two
// profiling-info classes, the whole phase with the kernel's work ("all") and
// the block's own hook ("user"), and one info per phase.
#include <cstdint>

namespace Qev::profiling {

inline constexpr const char* kAll = "profiler::all";
inline constexpr const char* kUser = "profiler::user";
inline constexpr const char* kClasses[] = {kAll, kUser};

enum Phase : std::int32_t { kInit, kCheck, kStart, kExecute, kStop, kDone, kLoopsSolver, kPhaseCount };
// The six phases of a block, then the engine's compilation.
inline constexpr const char* kPhaseNames[kPhaseCount] = {"object::init",    "object::check", "object::start",
                                                         "object::execute", "object::stop",  "object::done",
                                                         "object::loops_solver"};
inline constexpr std::int32_t kBlockPhaseCount = kLoopsSolver;

}  // namespace Qev::profiling
