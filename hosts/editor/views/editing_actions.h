#pragma once
// The undoable actions that know about patches: adding a block or a patch pin,
// deleting a selection, pasting, and the runtime-changes point. They name
// objects by identifier and carry the objects they re-create as patch text, so
// a link, a patch pin or a custom object between them comes back with them.
#include <string>
#include <vector>

#include "hosts/editor/canvas/draw_action.h"

namespace qev::editor {

class CPatchView;
class CBlockView;
class CGuiObjectView;

// The text of the editor's string; CTQLogicException "String resource not found".
CTQString LoadEditorName(unsigned id);

// An object the user added: Undo keeps its text and removes it, Redo puts it back.
class CTQDrawAction_AddObject : public CTQDrawAction {
 public:
    CTQDrawAction_AddObject(CTQDrawView* view, const CTQDrawObject* object);
    void Undo() override;
    void Redo() override;

 protected:
    CPatchView& PatchView() const;

 private:
    int m_id;
    std::string m_text;
};

class CTQDrawAction_AddBlock final : public CTQDrawAction_AddObject {
 public:
    CTQDrawAction_AddBlock(CTQDrawView* view, const CBlockView* block);
    CTQString GetName() const override;

 private:
    std::string m_className;
};

class CTQDrawAction_AddPatchPin final : public CTQDrawAction_AddObject {
 public:
    using CTQDrawAction_AddObject::CTQDrawAction_AddObject;
    CTQString GetName() const override { return LoadEditorName(10713); }
};

// "Add " and the GUI object's class name.
class CTQDrawAction_AddGuiObject final : public CTQDrawAction_AddObject {
 public:
    CTQDrawAction_AddGuiObject(CTQDrawView* view, const CGuiObjectView* object);
    CTQString GetName() const override;

 private:
    std::string m_className;
};

// The selection about to be deleted, with every link its objects had.
class CTQDrawAction_Delete final : public CTQDrawAction_LinkMgmt {
 public:
    CTQDrawAction_Delete(CTQDrawView* view, const std::vector<CTQDrawObject*>& objects);
    CTQString GetName() const override { return LoadEditorName(10716); }
    void Undo() override;
    void Redo() override;

 private:
    std::vector<int> m_ids;
    std::string m_text;
};

// A parameter exported as a pin, or no longer, on every selected block; the
// blocks' states before, and the links of the pins taken away.
class CTQDrawAction_ExportParam final : public CTQDrawAction_LinkMgmt {
 public:
    CTQDrawAction_ExportParam(CTQDrawView* view, std::string parameter, bool exported);
    CTQString GetName() const override { return LoadEditorName(10711); }
    void Undo() override;
    void Redo() override;

 private:
    std::vector<int> m_ids;
    std::string m_parameter;
    bool m_export;
    std::vector<bool> m_before;
};

// The objects a paste or a duplicate made.
class CTQDrawAction_Paste final : public CTQDrawAction {
 public:
    CTQDrawAction_Paste(CTQDrawView* view, const std::vector<CTQDrawObject*>& objects);
    CTQString GetName() const override { return LoadEditorName(10715); }
    void Undo() override;
    void Redo() override;

 private:
    std::vector<int> m_ids;
    std::string m_text;
};

// The whole patch when it started running: each Undo or Redo swaps the patch
// between that state and the one it had when the step was taken.
class CTQDrawAction_PatchRuntimeChanges final : public CTQDrawAction {
 public:
    explicit CTQDrawAction_PatchRuntimeChanges(CTQDrawView* view);
    CTQString GetName() const override { return LoadEditorName(10717); }
    void Undo() override { Swap(); }
    void Redo() override { Swap(); }

 private:
    void Swap();
    std::string m_text;
};

}  // namespace qev::editor
