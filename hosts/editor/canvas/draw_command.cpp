#include "hosts/editor/canvas/draw_command.h"

#include <algorithm>

#include "common/base/exceptions.h"
#include "hosts/controls/model/shared_strings.h"

// ---- Command set ------------------------------------------------------------------------------

void CTQDrawCommandSet::Add(CTQDrawCommand* command)
{
    if (IndexOf(command->GetId()) >= 0)
        throw CTQLogicException("Command already in the set");
    const auto at = std::upper_bound(m_commands.begin(), m_commands.end(), command->GetGroup(),
                                     [](unsigned group, const CTQDrawCommand* c) { return group < c->GetGroup(); });
    m_commands.insert(at, command);
}

CTQDrawCommand* CTQDrawCommandSet::Find(int id, bool recursive) const noexcept
{
    for (CTQDrawCommand* command : m_commands) {
        if (command->GetId() == id)
            return command;
        if (recursive)
            if (CTQDrawCommand* found = command->GetSubCommands().Find(id, true))
                return found;
    }
    return nullptr;
}

int CTQDrawCommandSet::IndexOf(int id) const noexcept
{
    for (std::size_t i = 0; i < m_commands.size(); ++i)
        if (m_commands[i]->GetId() == id)
            return static_cast<int>(i);
    return -1;
}

void CTQDrawCommandSet::RemoveAt(int index)
{
    if (index < 0 || index >= Count())
        throw CTQIndexException(index, 0, Count() - 1);
    m_commands.erase(m_commands.begin() + index);
}

void CTQDrawCommandSet::Remove(int id)
{
    const int index = IndexOf(id);
    if (index < 0)
        throw CTQLogicException("Command not in the set");
    RemoveAt(index);
}

void DeleteCommands(CTQDrawCommandSet& set)
{
    for (CTQDrawCommand* command : set.GetCommands()) {
        DeleteCommands(command->GetSubCommands());
        delete command;
    }
    set.Clear();
}

// ---- Command ----------------------------------------------------------------------------------

CTQDrawCommand::CTQDrawCommand(int id, unsigned group, int textId, int descriptionId, int bitmapId, const char* accel,
                               unsigned flags)
    : m_id(id), m_group(group), m_textId(textId), m_descriptionId(descriptionId), m_bitmapId(bitmapId), m_flags(flags)
{
    if (accel != nullptr) {
        m_accel = tqc::ParseAcceleratorText(accel);
        m_accel->cmd = static_cast<WORD>(id);
    }
}

CTQDrawCommand CTQDrawCommand::FromTexts(int id, unsigned group, const char* text, const char* description,
                                         int bitmapId, const char* accel, unsigned flags)
{
    CTQDrawCommand command(id, group, 0, 0, bitmapId, accel, flags);
    command.m_text = text;
    command.m_description = description;
    return command;
}

CTQDrawCommand::CTQDrawCommand(const CTQDrawCommand& other)
    : m_id(other.m_id),
      m_group(other.m_group),
      m_textId(other.m_textId),
      m_text(other.m_text),
      m_descriptionId(other.m_descriptionId),
      m_description(other.m_description),
      m_bitmapId(other.m_bitmapId),
      m_flags(other.m_flags),
      m_accel(other.m_accel)
{
}

namespace {

void LoadOnce(CTQString& text, int id)
{
    if (id == 0 || !text.IsEmpty())
        return;
    try {
        tqc::LoadSharedString(text, static_cast<unsigned>(id));
    } catch (const CTQLogicException&) {
        text = "";
    }
}

}  // namespace

const CTQString& CTQDrawCommand::GetText() const
{
    LoadOnce(m_text, m_textId);
    return m_text;
}

const CTQString& CTQDrawCommand::GetDescription() const
{
    LoadOnce(m_description, m_descriptionId);
    return m_description;
}

// ---- Merging ----------------------------------------------------------------------------------

CTQOwnedCommandSet MergeCommandSets(const CTQDrawCommandSet& first, const std::vector<const CTQDrawCommandSet*>& others)
{
    CTQOwnedCommandSet result(new CTQDrawCommandSet);
    for (const CTQDrawCommand* c : first.GetCommands()) {
        bool enabled = c->IsEnabled();
        bool marked = c->IsChecked();
        std::vector<const CTQDrawCommandSet*> subSets;
        bool offeredByAll = true;
        if (!c->HasFlag(CTQDrawCommand::kClickedOnly)) {
            for (const CTQDrawCommandSet* other : others) {
                const CTQDrawCommand* found = other->Find(c->GetId(), false);
                if (found == nullptr) {
                    offeredByAll = false;
                    break;
                }
                enabled = enabled || found->IsEnabled();
                marked = marked && found->IsChecked();
                subSets.push_back(&found->GetSubCommands());
            }
        }
        if (!offeredByAll)
            continue;
        auto* copy = new CTQDrawCommand(*c);
        copy->Enable(enabled);
        copy->SetCheck(marked);
        result->Add(copy);
        CTQOwnedCommandSet subs = MergeCommandSets(c->GetSubCommands(), subSets);
        for (CTQDrawCommand* sub : subs->GetCommands())
            copy->GetSubCommands().Add(sub);
        subs->Clear();
    }
    return result;
}

// ---- Standard commands ------------------------------------------------------------------------

const CTQDrawCommand& StandardCommand(EStandardCommand which)
{
    static const CTQDrawCommand commands[kStdCount] = {
        {kCmdEditUndo, kGroupUndo, 7000, 7001, 142, "Ctrl+Z", 1},
        {kCmdEditRedo, kGroupUndo, 7002, 7003, 143, "Ctrl+Y", 1},
        {kCmdEditCut, kGroupClipboard, 7008, 7009, 146, "Ctrl+X", 1},
        {kCmdEditCopy, kGroupClipboard, 7004, 7005, 144, "Ctrl+C", 1},
        {kCmdEditPaste, kGroupClipboard, 7006, 7007, 145, "Ctrl+V", 3},
        {kCmdEditClear, kGroupClipboard, 7010, 7011, 147, "Delete", 1},
        {kCmdEditSelectAll, kGroupSelect, 7012, 7013, 0, "Ctrl+A", 3},
    };
    return commands[which];
}
