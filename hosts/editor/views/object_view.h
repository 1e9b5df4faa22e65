#pragma once
// The canvas object of one kernel object of the open patch: the tie between a
// draw object and a kernel object with properties, the association of the
// view's link pins with the kernel's pins, and the view's position, stacking
// order and identifier kept in the kernel object's "gui-mdi" set.
#include <map>
#include <string>

#include "hosts/editor/canvas/draw_object.h"
#include "kernel/core/counted_ref.h"
#include "qev/IPins.h"

namespace qev::editor {

class CPatchView;

// The view an object is attached to as a patch view; CTQCastException for any other.
CPatchView& PatchViewOf(const CTQDrawObject& object);

class CObjectView : public CTQDrawObject {
 public:
    CObjectView() = default;
    ~CObjectView() override;

    void SetKernelObject(Qev::IObject* object);
    Qev::IObject* GetKernelObject() const noexcept { return m_object.get(); }
    // The kernel object's properties; CTQCastException when it has none.
    Qev::IPropertyContainer* Container() const;

    void SetPinObject(CTQLinkPin* pin, Qev::IPin* kernelPin);
    Qev::IPin* GetPinObject(const CTQLinkPin* pin) const;
    // The link pin whose entry holds exactly this kernel pin, first in map order.
    CTQLinkPin* FindLinkPin(const Qev::IPin* kernelPin) const;
    void RemovePinObject(const CTQLinkPin* pin) { m_pins.erase(pin); }
    void ClearPinObjects() { m_pins.clear(); }
    bool IsLoadingGuiState() const noexcept { return m_loading; }

    void OnAttached() override;
    void OnDetach() override;

    // Writes the state into the "gui-mdi" set, emptied first.
    virtual void SaveGuiState();
    // Reads it back while the patch view loads a patch.
    virtual void LoadGuiState();
    virtual void GetDescriptionTexts(std::string& title, std::string& shortText, std::string& detailedText);

 protected:
    // Warning 30041 for a key whose value could not be read.
    void ReportLoadError(const char* key, const std::exception_ptr& failure) const;
    // The stored size read from the key when both its sides lie within the
    // canvas's bounds (SizeWithinCanvas); else the failure that says so with
    // the text stored and the size kept instead (thrown, for ReportLoadError).
    CTQPointReal ReadBoundedSize(const char* key, CTQSizeReal kept) const;
    // Warning 30041 for a stored size refused, with the size the object is drawn at instead.
    void ReportRefusedSize(const char* key, const std::string& stored, CTQSizeReal used) const;

 private:
    Qev::counted_ref<Qev::IObject> m_object;
    std::map<const CTQLinkPin*, Qev::counted_ref<Qev::IPin>> m_pins;
    bool m_loading = false;
};

}  // namespace qev::editor
