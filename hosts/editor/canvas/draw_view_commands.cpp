// The drawing view's commands: the merged command sets of the selection, the
// Edit menu, the command handlers and their menu states, undo and redo with
// their repeat counts, and the posted queue.
#include <exception>
#include <string>

#include "common/base/exceptions.h"
#include "hosts/editor/canvas/draw_action.h"
#include "hosts/editor/canvas/draw_view.h"

// ---- Posted queue -----------------------------------------------------------------------------

CTQPostedQueue& CTQPostedQueue::Instance()
{
    static CTQPostedQueue queue;
    return queue;
}

void CTQPostedQueue::Post(std::function<void()> call)
{
    const bool wasEmpty = m_calls.empty();
    m_calls.push_back(std::move(call));
    if (wasEmpty && m_wakeUp)
        m_wakeUp();
}

void CTQPostedQueue::Hold(bool held)
{
    m_held = held;
    if (!held && !m_calls.empty() && m_wakeUp)
        m_wakeUp();
}

void CTQPostedQueue::RunPending()
{
    while (!m_held && !m_calls.empty()) {
        std::function<void()> call = std::move(m_calls.front());
        m_calls.pop_front();
        call();
    }
}

// ---- Document ---------------------------------------------------------------------------------

void CTQDrawView::SetModifiedFlag(bool modified)
{
    const bool changed = modified != m_modified;
    m_modified = modified;
    OnModifiedFlag(modified);
    if (changed && m_host != nullptr)
        m_host->OnModifiedChanged(*this, modified);
}

void CTQDrawView::OnInitialUpdate()
{
    UpdateScrollSizes();
    m_history->MarkSaved();
}

void CTQDrawView::PostCommand(int id)
{
    IPostedQueue& queue = m_postedQueue != nullptr ? *m_postedQueue : CTQPostedQueue::Instance();
    queue.Post([this, id, alive = std::weak_ptr<int>(m_alive)] {
        if (!alive.expired())
            OnCommand(id);
    });
}

void CTQDrawView::Beep()
{
    if (m_host != nullptr)
        m_host->Beep();
}

void CTQDrawView::ReportCurrentError()
{
    std::string message;
    try {
        throw;
    } catch (const CTQException& e) {
        message = e.GetDescription();
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown error";
    }
    if (m_host != nullptr)
        m_host->ReportError(*this, message);
}

bool CTQDrawView::OnPropertyValueChanged(CTQProperty* property, const CTQValue& value)
{
    if (!m_editMode)
        return false;
    m_history->AddAction(new CTQDrawAction_PropChange(this, property, value), true);
    return true;
}

// ---- Command sets -----------------------------------------------------------------------------

void CTQDrawView::GetViewCommands(CTQDrawCommandSet& set)
{
    for (CTQDrawCommand& command : m_commands)
        set.Add(&command);
}

CTQOwnedCommandSet CTQDrawView::BuildCommandSet(CTQPointReal point, CTQDrawObject* clicked, int hitCode, int part)
{
    CTQDrawCommandSet first;
    CTQOwnedCommandSet result;
    if (!m_selection.empty()) {
        if (clicked == nullptr) {
            clicked = m_selection.back();
            hitCode = kHitBody;
        }
        clicked->GetCommands(point, hitCode, part, first);
        std::vector<CTQDrawCommandSet> own;
        own.reserve(m_selection.size());
        for (CTQDrawObject* object : m_selection)
            if (object != clicked)
                object->GetCommands(point, hitCode, part, own.emplace_back());
        std::vector<const CTQDrawCommandSet*> others;
        for (const CTQDrawCommandSet& set : own)
            others.push_back(&set);
        result = MergeCommandSets(first, others);
    } else {
        GetViewCommands(first);
        result = MergeCommandSets(first, {});
    }
    SyncCommandStates(*result);
    return result;
}

void CTQDrawView::SyncCommandStates(CTQDrawCommandSet& set)
{
    for (CTQDrawCommand* command : set.GetCommands()) {
        if (command->GetId() < kCmdObjectFirst || command->GetId() > kCmdObjectLast) {
            for (const CTQDrawCommand& own : m_commands)
                if (own.GetId() == command->GetId()) {
                    command->Enable(own.IsEnabled());
                    command->SetCheck(own.IsChecked());
                }
        }
        SyncCommandStates(command->GetSubCommands());
    }
}

void CTQDrawView::SyncCommandState(const CTQDrawCommand& command)
{
    if (!m_menuCommands)
        return;
    if (CTQDrawCommand* shown = m_menuCommands->Find(command.GetId(), true)) {
        shown->Enable(command.IsEnabled());
        shown->SetCheck(command.IsChecked());
    }
}

void CTQDrawView::OnEditClear()
{
    if (m_editMode)
        DeleteSelection();
    else
        Beep();
}

void CTQDrawView::UpdateCommand(CTQDrawCommand& command)
{
    const int id = command.GetId();
    if ((id >= kCmdAlignLeft && id <= kCmdAlignBottom) || (id >= 40975 && id <= 40977))
        command.Enable(m_selection.size() > 1 && m_editMode);
}

namespace {

void MapCommands(const CTQDrawCommandSet& set, std::map<int, CTQDrawCommand*>& map)
{
    for (CTQDrawCommand* command : set.GetCommands()) {
        map[command->GetId()] = command;
        MapCommands(command->GetSubCommands(), map);
    }
}

}  // namespace

void CTQDrawView::RebuildEditMenu()
{
    if (m_host == nullptr)
        return;
    m_menuCommands = BuildCommandSet({0, 0}, nullptr, 0, 0);
    m_menuCommandMap.clear();
    MapCommands(*m_menuCommands, m_menuCommandMap);
    m_host->RebuildEditMenu(*this, *m_menuCommands);
}

void CTQDrawView::BuildMenu(CTQDrawCommandSet& set, IMenuBuilder& menu, bool contextMenu,
                            std::map<int, CTQDrawCommand*>* map, std::vector<ACCEL>* accelerators)
{
    bool first = true;
    unsigned previousGroup = 0;
    for (CTQDrawCommand* command : set.GetCommands()) {
        if (!command->HasFlag(contextMenu ? CTQDrawCommand::kContextMenu : CTQDrawCommand::kEditMenu))
            continue;
        UpdateCommand(*command);
        if (!first && command->GetGroup() != previousGroup && menu.ItemCount() > 0)
            menu.AddSeparator();
        first = false;
        previousGroup = command->GetGroup();
        if (command->HasSubCommands())
            BuildMenu(command->GetSubCommands(), menu.AddSubMenu(*command), contextMenu, map, accelerators);
        else
            menu.AddItem(*command);
        if (accelerators != nullptr && command->GetAccel())
            accelerators->push_back(*command->GetAccel());
        if (map != nullptr)
            (*map)[command->GetId()] = command;
    }
}

CTQDrawCommand* CTQDrawView::FindCommand(int id) const
{
    if (const auto it = m_menuCommandMap.find(id); it != m_menuCommandMap.end())
        return it->second;
    if (const auto it = m_contextCommandMap.find(id); it != m_contextCommandMap.end())
        return it->second;
    return nullptr;
}

bool CTQDrawView::GetCommandPrompt(int id, CTQString& prompt) const
{
    const CTQDrawCommand* command = FindCommand(id);
    if (command == nullptr)
        return false;
    prompt = command->GetDescription();
    return true;
}

// ---- Command handlers -------------------------------------------------------------------------

void CTQDrawView::OnCommand(int id)
{
    // No exception leaves a command: the error is reported and the view goes on.
    try {
        RunCommandHandler(id);
    } catch (...) {
        ReportCurrentError();
    }
}

void CTQDrawView::RunCommandHandler(int id)
{
    switch (id) {
    case kCmdEditUndo: OnEditUndo(); return;
    case kCmdEditRedo: OnEditRedo(); return;
    case kCmdEditClear: OnEditClear(); return;
    case kCmdEditSelectAll: SelectAll(); return;
    case kCmdEditCut: OnEditCut(); return;
    case kCmdEditCopy: OnEditCopy(); return;
    case kCmdEditPaste: OnEditPaste(); return;
    default: break;
    }
    if (OnViewCommand(id))
        return;
    if (id < kCmdObjectFirst || id > kCmdObjectLast)
        return;
    const CTQDrawCommand* command = FindCommand(id);
    if (command == nullptr)
        return;
    if (command->HasFlag(CTQDrawCommand::kClickedOnly)) {
        CTQDrawObject* target = m_rightClickObject != nullptr ? m_rightClickObject
                                : m_selection.empty()         ? nullptr
                                                              : m_selection.back();
        if (target != nullptr)
            target->ExecuteCommand(id, m_rightClickPoint, m_rightClickCode, m_rightClickPart);
        return;
    }
    const std::vector<CTQDrawObject*> selection = m_selection;
    for (CTQDrawObject* object : selection)
        object->ExecuteCommand(id, m_rightClickPoint, m_rightClickCode, m_rightClickPart);
}

CTQCommandUI CTQDrawView::GetCommandUI(int id)
{
    CTQCommandUI ui;
    auto own = [this](int ownId) -> CTQDrawCommand* {
        for (CTQDrawCommand& c : m_commands)
            if (c.GetId() == ownId)
                return &c;
        return nullptr;
    };
    if (const CTQDrawCommand* command = own(id))
        ui.text = command->GetText();
    switch (id) {
    case kCmdEditUndo:
    case kCmdEditRedo: {
        const bool undo = id == kCmdEditUndo;
        const bool can = undo ? m_history->CanUndo() : m_history->CanRedo();
        ui.enabled = m_editMode && can;
        if (can) {
            ui.text += " ";
            ui.text += (undo ? m_history->GetNextUndo() : m_history->GetNextRedo())->GetName();
        }
        return ui;
    }
    case kCmdEditClear:
        ui.enabled = !m_selection.empty() && m_editMode;
        own(id)->Enable(ui.enabled);
        return ui;
    case kCmdEditSelectAll: ui.enabled = !m_objects.empty(); return ui;
    case kCmdEditCut:
    case kCmdEditCopy:
        ui.enabled = !m_selection.empty();
        own(id)->Enable(ui.enabled);
        return ui;
    case kCmdEditPaste: ui.enabled = IsPasteAvailable(*own(id)) && m_editMode; return ui;
    default: break;
    }
    if (id >= kCmdObjectFirst && id <= kCmdObjectLast && m_menuCommands) {
        if (CTQDrawCommand* command = FindCommand(id)) {
            UpdateCommand(*command);
            ui.enabled = command->IsEnabled();
            ui.checked = command->IsChecked();
            ui.text = command->GetText();
        }
    }
    return ui;
}

void CTQDrawView::UndoSteps(int n)
{
    m_undoRepeat = n;
    OnCommand(kCmdEditUndo);
}

void CTQDrawView::RedoSteps(int n)
{
    m_redoRepeat = n;
    OnCommand(kCmdEditRedo);
}

void CTQDrawView::HistoryStep(bool undo)
{
    const int id = undo ? kCmdEditUndo : kCmdEditRedo;
    int& repeat = undo ? m_undoRepeat : m_redoRepeat;
    if (m_editMode && (undo ? m_history->CanUndo() : m_history->CanRedo())) {
        try {
            if (undo)
                m_history->Undo();
            else
                m_history->Redo();
        } catch (...) {
            // The history dropped the failed step; no repeat goes on after it.
            m_undoRepeat = m_redoRepeat = 0;
            throw;
        }
        if (repeat >= 1 && repeat-- >= 2)
            PostCommand(id);
    } else if (m_history->IsUndoing() || m_history->IsRedoing()) {
        // The request waits until the running step ends.
        PostCommand(id);
    }
}
