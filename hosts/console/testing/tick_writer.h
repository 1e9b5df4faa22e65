#pragma once
// TickWriter ("tick_writer"): at every execution (its input changed) it takes
// execute_ms milliseconds, whatever the engine asks, then appends the number
// of its execution, one line, to its file and fires its output, so that the
// file of each writer of a pass says how many passes it took part in.
//
// Input:      in (kernel, trigger).
// Parameters: file (kernel, string; default empty: nothing written),
//             execute_ms (kernel, int; default kDefaultExecuteMs).
// Output:     bang (kernel, trigger).
#include <cstdint>
#include <fstream>

#include "hosts/console/testing/bang_source.h"

namespace Qev::console_test {

class CTickWriter final : public CBangSourceBlock {
public:
    static constexpr std::int32_t kDefaultExecuteMs = 0;

    explicit CTickWriter(const OBJECT_CREATIONCTX* context) : CBangSourceBlock(context) {}

protected:
    void InitSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    std::ofstream m_file;
    std::int64_t m_count = 0;
};

}  // namespace Qev::console_test
