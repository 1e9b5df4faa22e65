#pragma once
// Canvas objects of a patch that the kernel never runs: labels and patch pins.
// Each kind is a class of the registry (0 the label, 1 the patch pin) that
// makes its views; a view keeps its kernel object (a custom object of the
// patch, or the patch pin it shows), reports "GUI Objects" as its catalog and
// keeps its state in the object's "gui-mdi" set, which it never empties.
#include <string>

#include "hosts/controls/model/property_kinds.h"
#include "hosts/editor/canvas/draw_command.h"
#include "hosts/editor/views/object_view.h"
#include "qev/IPatch.h"

namespace qev::editor {

class CConsole;
class CGuiObjectView;

// The indexes of the registry.
enum : int { kGuiObjectLabel = 0, kGuiObjectPatchPin = 1, kGuiObjectClassCount = 2 };

// The Locate command of a canvas object.
inline constexpr int kCmdLocate = 42216;

// One kind of GUI object. A class enters itself at its index when built and
// leaves when destroyed; one instance of each lives for the whole program.
class CGuiObjectClass {
 public:
    // Name and description from the editor's string table.
    CGuiObjectClass(int index, unsigned nameId, unsigned descriptionId, int bitmapId);
    virtual ~CGuiObjectClass();
    CGuiObjectClass(const CGuiObjectClass&) = delete;
    CGuiObjectClass& operator=(const CGuiObjectClass&) = delete;

    virtual CGuiObjectView* CreateView() const = 0;

    int GetIndex() const noexcept { return m_index; }
    const std::string& GetName() const noexcept { return m_name; }
    const std::string& GetDescription() const noexcept { return m_description; }
    int GetBitmapId() const noexcept { return m_bitmapId; }

 private:
    int m_index;
    std::string m_name;
    std::string m_description;
    int m_bitmapId;
};

// The class at the index (null outside 0-1).
const CGuiObjectClass* GetGuiObjectClass(int index);
// A new view of the class at the index; null when there is none.
CGuiObjectView* CreateGuiObjectView(int index);
// The view of a custom object read from a patch, by its "GuiObjectType"
// (letter case ignored), given the object; null for a type no class has
// (silently) or an object without one (warning 30041 on the console).
CGuiObjectView* CreateGuiObjectViewFor(Qev::ICustomObject* object, CConsole& console);

class CGuiObjectView : public CObjectView {
 public:
    CGuiObjectView();
    ~CGuiObjectView() override;

    virtual const CGuiObjectClass& GetGuiClass() const = 0;

    void SetCustomObject(Qev::ICustomObject* object) { SetKernelObject(object); }
    Qev::ICustomObject* GetCustomObject() const noexcept
    {
        return dynamic_cast<Qev::ICustomObject*>(GetKernelObject());
    }

    // A view without a kernel object gets one from the patch first.
    void OnAttached() override;
    // Unless the patch view closes, the kernel object leaves the patch.
    void OnDetach() override;

    // "GuiObjectType", "Appearance.Pos", "Private.Selected", "Private.ZOrder" and
    // "Private.ObjID"; the set is not emptied first.
    void SaveGuiState() override;
    void LoadGuiState() override;
    void GetDescriptionTexts(std::string& title, std::string& shortText, std::string& detailedText) override;
    bool GetToolTip(CTQPointReal point, int hitCode, int part, CTQString& text) const override;
    void GetCommands(CTQPointReal point, int hitCode, int part, CTQDrawCommandSet& set) override;
    void UpdateCommands() override;
    void ExecuteCommand(int id, CTQPointReal point, int hitCode, int part) override;

 protected:
    // The kernel object of a view the user has just added: a new custom object.
    virtual Qev::IObject* CreateKernelObject(Qev::IPatch& patch);
    virtual void RemoveKernelObject(Qev::IPatch& patch);
    // Reads one key of the "gui-mdi" set; a failure is warning 30041 with the key.
    template <class Read>
    void LoadKey(const char* key, Read&& read)
    {
        try {
            read(Container(), key);
        } catch (...) {
            ReportLoadError(key, std::current_exception());
        }
    }
    // Call at the end of a derived view's constructor: the class name shown.
    void ShowClassName();

 private:
    CTQProperty_String m_className;
    CTQProperty_String m_catalogName;
    CTQDrawCommand m_locate;
};

}  // namespace qev::editor
