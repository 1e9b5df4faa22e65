#include "kernel/engine/engine_reports.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>

#include "qev/IEventDispatcher.h"

namespace Qev {

namespace {

// The text without the line ends and blanks it ends with, cut to `most` bytes
// (never inside a UTF-8 sequence).
std::string Trimmed(const std::string& text, std::size_t most)
{
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r' || text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    if (end > most) {
        end = most;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        return text.substr(0, end) + "...";
    }
    return text.substr(0, end);
}

void Join(std::string& joined, const std::string& text)
{
    if (text.empty() || joined.find(text) != std::string::npos)
        return;
    joined += (joined.empty() ? "" : "; ") + text;
}

}  // namespace

bool CEngineReports::IsMethodErrorLine(const std::string& text)
{
    static constexpr std::string_view kMarker = ": error in method ";
    if (text.rfind("Block ", 0) != 0)
        return false;
    const std::size_t at = text.rfind(kMarker);
    if (at == std::string::npos)
        return false;
    const std::size_t name = at + kMarker.size();
    std::size_t end = name;
    while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end])))
        ++end;
    return end > name && text.find_first_not_of("\r\n ", end) == std::string::npos;
}

void CEngineReports::Begin(const IObject* patch, std::map<const IObject*, Named> blocks)
{
    const std::lock_guard lock(m_lock);
    m_patch = patch;
    m_blocks = std::move(blocks);
    m_phase = Phase::Init;
    m_reasons.clear();
    for (std::vector<std::string>& errors : m_patchErrors)
        errors.clear();
    m_running.clear();
    m_runningOrder.clear();
}

void CEngineReports::AddBlocks(const std::map<const IObject*, Named>& blocks)
{
    const std::lock_guard lock(m_lock);
    for (const auto& [block, named] : blocks)
        m_blocks[block] = named;
}

void CEngineReports::SetPhase(Phase phase)
{
    const std::lock_guard lock(m_lock);
    m_phase = phase;
}

void CEngineReports::End()
{
    const std::lock_guard lock(m_lock);
    m_phase = Phase::Idle;
}

// Under the lock, before the run: what may give the reason of the source's
// call of the phase.
void CEngineReports::Keep(const IObject* source, std::int32_t level, const std::string& text)
{
    const int phase = static_cast<int>(m_phase);
    if ((source == m_patch || source == nullptr) && level >= MESSAGE_LEVEL_ERROR) {
        std::vector<std::string>& errors = m_patchErrors[phase];
        if (errors.size() < MOST_TEXTS)
            errors.push_back(Trimmed(text, MOST_TEXT));
    }
    if (IsMethodErrorLine(text) || Trimmed(text, MOST_TEXT).empty())
        return;
    Reason& reason = m_reasons[source][phase];
    if (level < reason.level)
        return;
    if (level > reason.level) {
        reason.level = level;
        reason.texts.clear();
    }
    // Below Warning the last text is the reason; from Warning up, every one.
    if (level < MESSAGE_LEVEL_WARNING)
        reason.texts.clear();
    if (reason.texts.size() < MOST_TEXTS)
        reason.texts.push_back(Trimmed(text, MOST_TEXT));
}

void CEngineReports::Note(const IObject* source, std::int32_t level, const std::string& text, const char* method,
                          bool fromEngine, const void* noter)
{
    const std::lock_guard lock(m_lock);
    if (m_phase == Phase::Idle)
        return;
    const auto found = source ? m_blocks.find(source) : m_blocks.end();
    const bool isBlock = found != m_blocks.end();
    // A block of an inner patch is noted by its own engine, which knows the
    // call it is in; the outer engine sees the same message too.
    if (isBlock ? found->second.noter != noter : (noter != nullptr || (source != m_patch && source != nullptr)))
        return;
    // The start pass executes the blocks once they all started: as they run.
    const bool executing = method && std::strcmp(method, "Execute") == 0;
    if (m_phase != Phase::Running && !(m_phase == Phase::Start && executing)) {
        Keep(source, level, text);
        // An error of a block whose Init, Check or Start still succeeds is
        // one of the run (a reader that found no file plays nothing): it
        // counts as those of the running patch do; so does the patch's own.
        if ((!isBlock && source != m_patch) || level < MESSAGE_LEVEL_ERROR || IsMethodErrorLine(text))
            return;
    }
    // The patch's own error while it runs (nothing of it runs to its end) is
    // one of the run, whoever says it.
    const bool patchError = source && source == m_patch && level >= MESSAGE_LEVEL_ERROR;
    if (!patchError && (!isBlock || fromEngine))
        return;
    Running& running = m_running[source];
    if (running.done)
        return;
    const bool baseLine = IsMethodErrorLine(text);
    if (level < MESSAGE_LEVEL_ERROR || (baseLine && running.baseLineOnly)) {
        if (!baseLine && !running.baseLineOnly)
            running.lastText = Trimmed(text, MOST_TEXT);
        return;
    }
    if (!running.baseLineOnly && running.firstError.empty())
        m_runningOrder.push_back(source);
    running.method = method ? method : "";
    if (baseLine) {
        // Only the method so far: the block's own error, when it comes, says why.
        running.baseLineOnly = true;
        running.firstError = running.lastText;
        return;
    }
    running.baseLineOnly = false;
    running.firstError = Trimmed(text, MOST_TEXT);
    running.done = true;
}

void CEngineReports::NoteRunFailure(const IObject* block, const std::string& text, const char* method)
{
    const std::lock_guard lock(m_lock);
    if (m_phase == Phase::Idle || m_blocks.count(block) == 0)
        return;
    Running& running = m_running[block];
    if (running.done)
        return;
    if (!running.baseLineOnly && running.firstError.empty())
        m_runningOrder.push_back(block);
    running.method = method ? method : "";
    running.baseLineOnly = false;
    running.firstError = Trimmed(text, MOST_TEXT);
    running.done = true;
}

std::string CEngineReports::ReasonOf(const IObject* block, Phase phase) const
{
    const std::lock_guard lock(m_lock);
    const auto found = m_reasons.find(block);
    std::string reason;
    if (found != m_reasons.end())
        for (const std::string& text : found->second[static_cast<int>(phase)].texts)
            Join(reason, text);
    return reason;
}

std::string CEngineReports::PatchErrorsOf(Phase phase) const
{
    const std::lock_guard lock(m_lock);
    std::string errors;
    for (const std::string& text : m_patchErrors[static_cast<int>(phase)])
        Join(errors, text);
    return errors;
}

std::string CEngineReports::BlockNamed(const std::string& label, const std::string& catalogID,
                                       const std::string& classID, const std::string& within)
{
    return "the block \"" + label + "\" (" + catalogID + ", " + classID + ")" +
           (within.empty() ? "" : " in the subpatch \"" + within + "\"");
}

std::string CEngineReports::RunErrorLine(const RunError& error) const
{
    if (error.block == Patch())
        return "the patch reported an error: " + error.text;
    const Named named = NameOf(error.block);
    const std::string block = BlockNamed(named.label, named.catalogID, named.classID, named.within);
    const std::string in = error.method.empty() ? std::string() : " in " + error.method;
    if (error.methodFailed)
        return block + " failed" + in + ": " + (error.text.empty() ? "it gave no reason" : error.text);
    return block + " reported an error" + in + ": " + error.text;
}

CEngineReports::Named CEngineReports::NameOf(const IObject* block) const
{
    const std::lock_guard lock(m_lock);
    const auto found = m_blocks.find(block);
    return found == m_blocks.end() ? Named{} : found->second;
}

std::vector<CEngineReports::RunError> CEngineReports::RunErrors() const
{
    const std::lock_guard lock(m_lock);
    std::vector<RunError> errors;
    for (const IObject* block : m_runningOrder) {
        const Running& running = m_running.at(block);
        errors.push_back({block, running.method, running.firstError, running.baseLineOnly});
    }
    return errors;
}

}  // namespace Qev
