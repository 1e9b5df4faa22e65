#pragma once
// What the blocks of one run said, as the engine keeps it for its host
// (IEngineReports): each message of the patch and its blocks is noted as it
// is posted, with the phase the run was in; the reason of a failed call and
// the errors of the running patch are read from them.
//
// While the patch initialises, checks and starts, what gives a call's reason
// is kept for each block and phase (its texts of the highest level it posted,
// a bounded number, each cut to a bounded length), so that every block keeps
// its own whatever the number of blocks; once it runs, only the first error
// of each block and its last message before it, so that a block that posts
// at every execution costs one comparison a message.
//
// The engines of subpatches report into the record of the engine that runs
// the outermost patch (AddBlocks): their blocks are named with the labels of
// the subpatch blocks that hold them, and a host that reads the outer run's
// errors reads theirs.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "qev/IObject.h"

namespace Qev {

class CEngineReports {
public:
    enum class Phase { Idle, Init, Check, Start, Running };

    // A block as the reports name it.
    struct Named {
        std::string label;
        std::string catalogID;
        std::string classID;
        // The labels of the subpatch blocks that hold the block, outermost
        // first, joined by "/"; empty for a block of the outer patch.
        std::string within;
        // Who notes the block's messages (the engine that runs it): the
        // notes of another are not its own.
        const void* noter = nullptr;
    };
    struct RunError {
        const IObject* block = nullptr;
        std::string method;  // the call it was in, empty: from a thread of its own
        std::string text;
        // Only the block base's line: the method returned false, and the
        // text is the block's last message before it (empty: none).
        bool methodFailed = false;
    };

    // A new run of the patch and its blocks, whose messages count from now
    // on; what the last run kept is forgotten.
    void Begin(const IObject* patch, std::map<const IObject*, Named> blocks);
    // The blocks of an inner patch of this run, from now on: each named with
    // the subpatch blocks that hold it and noted by its own engine.
    void AddBlocks(const std::map<const IObject*, Named>& blocks);
    void SetPhase(Phase phase);
    // Nothing more is noted; what was kept stays until the next Begin.
    void End();

    // On the posting thread. `method` is the block's call the engine is in,
    // when the source is that block (null otherwise). What the engine itself
    // says of a block (`fromEngine`: a pass a stop cut short) can give the
    // reason of a failed call but is no error of the block's run.
    // `noter`: who notes it (Named::noter), null for the outer patch's engine.
    void Note(const IObject* source, std::int32_t level, const std::string& text, const char* method,
              bool fromEngine = false, const void* noter = nullptr);
    // A block of the run lost what the run needs of it (IEngineRunReport):
    // its error of the run, whatever the phase, unless one is kept already.
    void NoteRunFailure(const IObject* block, const std::string& text, const char* method);

    // The block's own texts of the phase at the highest level it posted
    // (every one from Warning up, joined by "; ", the last one below), the
    // block base's line that only names the method left out; empty: none.
    std::string ReasonOf(const IObject* block, Phase phase) const;
    // The errors of the phase (Error level and above) that the patch or no
    // source posted, joined by "; ".
    std::string PatchErrorsOf(Phase phase) const;
    // The name of a block of the run, empty fields for another.
    Named NameOf(const IObject* block) const;
    // The blocks' first errors while the patch ran, in their order (and the
    // patch's own, its `block` the patch).
    std::vector<RunError> RunErrors() const;
    const IObject* Patch() const
    {
        const std::lock_guard lock(m_lock);
        return m_patch;
    }

    // Whether the text is the block base's line for a method that returned
    // false ("Block <name>: error in method <Method>").
    static bool IsMethodErrorLine(const std::string& text);

    // How the texts for a host name a block: `the block "label" (catalog,
    // class)`, followed by ` in the subpatch "within"` for an inner one.
    static std::string BlockNamed(const std::string& label, const std::string& catalogID, const std::string& classID,
                                  const std::string& within = {});
    // The text a host reads of an error of the run (IEngineReports::
    // GetRunError): `the block ... reported an error in Method: text`, or
    // `... failed in Method: reason` for a method that returned false, or
    // `the patch reported an error: text`. What the console puts on its
    // error stream, and what the walk of losses holds each class to.
    std::string RunErrorLine(const RunError& error) const;

private:
    // What gives the reason of a block's (or the patch's) call in one phase:
    // its texts at the highest level it posted (the block base's line left
    // out), at most MOST_TEXTS of them, or the last one below Warning.
    struct Reason {
        std::int32_t level = -1;
        std::vector<std::string> texts;
    };
    struct Running {
        std::string lastText;  // the block's last message before its first error
        std::string method;
        std::string firstError;
        bool baseLineOnly = false;
        bool done = false;
    };

    static constexpr std::size_t MOST_TEXTS = 8;
    static constexpr std::size_t MOST_TEXT = 1000;
    static constexpr int PHASES = 5;

    void Keep(const IObject* source, std::int32_t level, const std::string& text);

    mutable std::mutex m_lock;
    const IObject* m_patch = nullptr;
    std::map<const IObject*, Named> m_blocks;
    Phase m_phase = Phase::Idle;
    // By source: a reason for each phase before the run; the patch's own
    // errors (and those of no source) by phase.
    std::map<const IObject*, std::array<Reason, PHASES>> m_reasons;
    std::array<std::vector<std::string>, PHASES> m_patchErrors;
    std::map<const IObject*, Running> m_running;
    std::vector<const IObject*> m_runningOrder;
};

}  // namespace Qev
