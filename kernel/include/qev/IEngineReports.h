#pragma once
// What the blocks of a run said about it, kept by the engine for its host:
// the reason a block gave for the call that failed a phase, and the errors
// blocks reported while the patch ran. The kernel's engine implements it
// beside IEngine; reach it with dynamic_cast from the IEngine that
// IKernel::CreateEngine returns.
//
// The engine sees its blocks' messages as they are posted (whether their
// delivery to the message callbacks is deferred or not), so that a host reads
// them as soon as the phase has returned:
//
//   if (!engine->Initialize(patch, nullptr, RUN_LEVEL_PRODUCTION, 0)) {
//       auto* reports = dynamic_cast<IEngineReports*>(engine);
//       char text[2048];
//       reports->GetFailure(text, sizeof text);
//       // "the block "reader" (base, wave_reader) failed in Init: Cannot open ..."
//   }
//
// Every text is kept until the next Initialize.
#include <cstdint>

#include "common/base/export.h"
#include "qev/IEngineStop.h"

namespace Qev {

class QEV_EXPORT IEngineReports {
public:
    // After an Initialize, Check or Start that returned false: why, as
    // `the block "label" (catalog, class) failed in Method: reason` when a
    // block's call failed (see IEngineStop::GetFailedCall), the reason being
    // the block's own messages of that call: those of the highest level it
    // posted (all of them from Warning up, the last one below), without the
    // block base's line that only names the method; "it gave no reason" when
    // it posted none. Otherwise the errors the patch's run reported (a loop,
    // a patch of which nothing runs to its end); empty when there are none.
    // Copies at most size - 1 bytes and a terminating NUL; returns the whole
    // text's length. From any thread.
    virtual std::int32_t GetFailure(char* text, std::int32_t size) const = 0;
    // The blocks that reported an error (level Error or above) in a run that
    // started (an error in an Init, Check or Start that still succeeded
    // counts, and so do those to the end of the run, its Stop and
    // Deinitialize included), one for each block, in the order of their first
    // error; the patch's own error (nothing of it runs to its end: "the patch
    // reported an error: ...") counts as one more.
    virtual std::int32_t GetRunErrorCount() const = 0;
    // One of them: the block (its method: the call it was in when it first
    // reported, empty when it reported from a thread of its own) and its
    // first error, `the block "label" (catalog, class) reported in Method:
    // text` (Method left out when empty). The block's own text, or, when the
    // block base's line was its only error, the last message it posted
    // before it. Copies and returns as GetFailure does; -1 for an index out
    // of range.
    virtual std::int32_t GetRunError(std::int32_t index, SEngineCallInProgress* block, char* text,
                                     std::int32_t size) const = 0;

protected:
    ~IEngineReports() = default;
};

class IBlock;

// The block's side: what a block tells the engine running it about its run
// beside its messages. The engine services a block gets at Init implement it
// (dynamic_cast). A block that lost what the run needs of it (a file it
// reads or writes, a device, a peer) and goes on without it, saying so in the
// log at a level below Error as its own rules have it (a reader that plays
// nothing, a writer that writes nothing), reports it here too, so that the run
// counts it as an error of the block (IEngineReports::GetRunError) with the
// text given; the log keeps the block's own message and level.
class QEV_EXPORT IEngineRunReport {
public:
    // From any thread, while the engine runs the block (from its Init on).
    virtual void ReportRunFailure(const IBlock* block, const char* text) = 0;

protected:
    ~IEngineRunReport() = default;
};

}  // namespace Qev
