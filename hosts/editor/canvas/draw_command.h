#pragma once
// Editing commands of the canvas: a command has an id, an order group, a text
// and a description (shared string resources), an image, an accelerator, flags
// and sub-commands (a sub-menu). Sets keep commands sorted by group; menus put
// a separator between groups. Views and objects hold copies of the seven
// standard edit commands; the view merges what the selected objects offer.
#include <memory>
#include <optional>
#include <vector>

#include "common/files/accelerators.h"
#include "common/text/tq_string.h"

class CTQDrawCommand;

// Standard command ids.
enum : int {
    kCmdEditClear = 57632,
    kCmdEditCopy = 57634,
    kCmdEditCut = 57635,
    kCmdEditPaste = 57637,
    kCmdEditSelectAll = 57642,
    kCmdEditUndo = 57643,
    kCmdEditRedo = 57644,
    // The object commands' range.
    kCmdObjectFirst = 40960,
    kCmdObjectLast = 45055,
};

// Order groups of the framework; the editor's own commands sort after them.
enum : unsigned {
    kGroupUndo = 2147478657u,
    kGroupClipboard = 2147478667u,
    kGroupSelect = 2147478677u,
    kGroupObjectMenus = 2147478697u,
    kGroupPin = 2147478707u,
    kGroupAlign = 2147478717u,
    kGroupEditor = 2147488648u,
};

// A set of commands sorted by group (equal groups in insertion order). It does
// not own its commands.
class CTQDrawCommandSet {
 public:
    // CTQLogicException when a command with the same id is already there.
    void Add(CTQDrawCommand* command);
    CTQDrawCommand* Find(int id, bool recursive) const noexcept;
    int IndexOf(int id) const noexcept;
    CTQDrawCommand* GetAt(int index) const { return m_commands.at(static_cast<std::size_t>(index)); }
    int Count() const noexcept { return static_cast<int>(m_commands.size()); }
    bool IsEmpty() const noexcept { return m_commands.empty(); }
    void Clear() noexcept { m_commands.clear(); }
    // CTQIndexException out of range.
    void RemoveAt(int index);
    // CTQLogicException when absent.
    void Remove(int id);
    const std::vector<CTQDrawCommand*>& GetCommands() const noexcept { return m_commands; }

 private:
    std::vector<CTQDrawCommand*> m_commands;
};

class CTQDrawCommand {
 public:
    enum : unsigned { kEditMenu = 1, kContextMenu = 2, kDisabled = 4, kChecked = 8, kClickedOnly = 16 };

    // Texts from shared string resources (0: none); the accelerator as text ("Ctrl+Z"), or null.
    CTQDrawCommand(int id, unsigned group, int textId, int descriptionId, int bitmapId, const char* accel,
                   unsigned flags);
    // Texts given.
    static CTQDrawCommand FromTexts(int id, unsigned group, const char* text, const char* description, int bitmapId,
                                    const char* accel, unsigned flags);
    // Copies every field but the sub-commands.
    CTQDrawCommand(const CTQDrawCommand& other);
    CTQDrawCommand& operator=(const CTQDrawCommand&) = delete;
    ~CTQDrawCommand() = default;

    int GetId() const noexcept { return m_id; }
    unsigned GetGroup() const noexcept { return m_group; }
    const std::optional<ACCEL>& GetAccel() const noexcept { return m_accel; }
    CTQDrawCommandSet& GetSubCommands() noexcept { return m_subCommands; }
    const CTQDrawCommandSet& GetSubCommands() const noexcept { return m_subCommands; }
    bool HasSubCommands() const noexcept { return !m_subCommands.IsEmpty(); }
    // Loaded on first use; a missing string leaves the text empty.
    const CTQString& GetText() const;
    const CTQString& GetDescription() const;
    // The shared bitmap resource of the image, 0 for none.
    int GetBitmapId() const noexcept { return m_bitmapId; }
    bool HasFlag(unsigned mask) const noexcept { return (m_flags & mask) != 0; }
    bool IsEnabled() const noexcept { return !HasFlag(kDisabled); }
    bool IsChecked() const noexcept { return HasFlag(kChecked); }
    void Enable(bool enable) noexcept { m_flags = enable ? m_flags & ~kDisabled : m_flags | kDisabled; }
    void SetCheck(bool check) noexcept { m_flags = check ? m_flags | kChecked : m_flags & ~kChecked; }
    unsigned GetFlags() const noexcept { return m_flags; }
    void SetFlags(unsigned flags) noexcept { m_flags = flags; }

 private:
    int m_id;
    unsigned m_group;
    int m_textId;
    mutable CTQString m_text;
    int m_descriptionId;
    mutable CTQString m_description;
    int m_bitmapId;
    unsigned m_flags;
    std::optional<ACCEL> m_accel;
    CTQDrawCommandSet m_subCommands;
};

// What a menu of the window layer offers to the view's menu building.
class IMenuBuilder {
 public:
    virtual ~IMenuBuilder() = default;
    virtual int ItemCount() const = 0;
    virtual void AddSeparator() = 0;
    // A sub-menu with the command's text; the builder of the sub-menu (owned by this one).
    virtual IMenuBuilder& AddSubMenu(const CTQDrawCommand& command) = 0;
    // An item with the command's text, image, state and accelerator.
    virtual void AddItem(const CTQDrawCommand& command) = 0;
};

// Deletes every command of the set, sub-commands first.
void DeleteCommands(CTQDrawCommandSet& set);
struct CTQCommandSetFree {
    void operator()(CTQDrawCommandSet* set) const
    {
        DeleteCommands(*set);
        delete set;
    }
};
// A set that owns its commands (a merge result).
using CTQOwnedCommandSet = std::unique_ptr<CTQDrawCommandSet, CTQCommandSetFree>;

// The commands of first that every set of others offers too (single-object
// commands need only first), as copies: enabled when any offers it enabled,
// checked only when all check it; sub-commands merged the same way.
CTQOwnedCommandSet MergeCommandSets(const CTQDrawCommandSet& first, const std::vector<const CTQDrawCommandSet*>& others);

// The seven standard edit commands: Undo, Redo, Cut, Copy, Paste, Delete, Select All.
enum EStandardCommand { kStdUndo, kStdRedo, kStdCut, kStdCopy, kStdPaste, kStdDelete, kStdSelectAll, kStdCount };
const CTQDrawCommand& StandardCommand(EStandardCommand which);
