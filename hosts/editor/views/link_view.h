#pragma once
// The canvas object of one kernel link: a polyline from a link pin of the
// source object to a link pin of the target. It makes the kernel link when the
// user draws one, finds the two link pins of a link read from a patch, unlinks
// in the kernel when it is deleted, and keeps its end offsets and route points
// in the link's "gui-mdi" set.
#include "hosts/editor/canvas/draw_link.h"
#include "kernel/core/counted_ref.h"
#include "qev/IPins.h"

namespace qev::editor {

class CLinkView : public CTQDrawLinkObject {
 public:
    CLinkView() = default;
    ~CLinkView() override;

    void SetLink(Qev::ILink* link) { m_link = Qev::counted_ref<Qev::ILink>(link); }
    Qev::ILink* GetLink() const noexcept { return m_link.get(); }
    // Hands the kernel link over and leaves the view without one.
    Qev::counted_ref<Qev::ILink> TakeLink() { return std::exchange(m_link, {}); }
    // A view without a kernel link links its ends' pins (or takes the link that
    // joins them); false only when the kernel refuses them.
    bool EnsureKernelLink();

    void SaveLinkGuiState();
    void LoadLinkGuiState();

    // The kernel pins behind the ends' link pins; null for an end on anything else.
    Qev::IPin* GetSourcePinObject() const;
    Qev::IPin* GetTargetPinObject() const;
    // The index of a link pin among the link pins of a patch pin object, else -1.
    static int GetPatchPinIndex(const CTQLinkPin* pin);
    int GetSourcePatchPinIndex() const noexcept { return m_sourcePatchPin; }
    int GetTargetPatchPinIndex() const noexcept { return m_targetPatchPin; }

    // "<Link> [Source=...] - [Target=...]" with each end's block label and pin name.
    bool GetToolTip(CTQPointReal point, int hitCode, int part, CTQString& text) const override;
    void GetDescriptionTexts(std::string& title, std::string& shortText, std::string& detailedText) const;
    bool IsActive() const override;
    bool IsLinkEnabled() const override { return IsActive(); }
    void OnAttached() override;
    void OnDetach() override;

 private:
    static Qev::IPin* PinObjectOf(const CTQLinkPin* pin);
    // An end in the tooltip's and the description's words.
    std::string EndTip(Qev::IPin* pin) const;
    void DescribeEnd(Qev::IPin* pin, std::string& shortText, std::string& detailedText) const;
    // The link pin that shows the kernel pin on the canvas, or null.
    CTQLinkPin* FindEnd(Qev::IPin* pin, bool target);

    Qev::counted_ref<Qev::ILink> m_link;
    int m_sourcePatchPin = -1;
    int m_targetPatchPin = -1;
};

}  // namespace qev::editor
