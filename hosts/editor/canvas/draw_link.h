#pragma once
// The link drawing object: a polyline from a pin of one object through its bend
// points (move handles) to a pin of another, its hit test with a tolerance of
// half the pen width plus one, the bend commands and the record that lets the
// link be made again.
#include <memory>
#include <vector>

#include "hosts/editor/canvas/draw_object.h"

enum : int {
    kCmdAddBend = 41010,
    kCmdSplitBend = 41011,
    kCmdRemoveBend = 41012,
    kCmdDragLink = 41013,
    // A new link from the clicked point, drawn with the mouse as from the link's source pin.
    kCmdBranchLink = 41014,
};

// The snapshot of one link.
struct CTQLinkRecord {
    int id = 0;
    int sourceObjectId = 0;
    int sourcePinIndex = -1;
    CTQPointReal sourceOffset{};
    int targetObjectId = 0;
    int targetPinIndex = -1;
    CTQPointReal targetOffset{};
    int penWidth = 2;
    COLORREF color = 0;
    std::vector<CTQPointReal> bends;
    int zIndex = 0;
};

class CTQDrawLinkObject : public CTQDrawObject {
 public:
    static constexpr COLORREF kDisabledColor = RGB(100, 100, 100);
    static constexpr COLORREF kSelectedColor = RGB(255, 0, 0);

    // The line a·x + b·y + c = 0 through a segment's ends, and √(a² + b²).
    struct SegmentLine {
        double a, b, c, length;
    };

    CTQDrawLinkObject();
    ~CTQDrawLinkObject() override;

    void OnChangedProperty(CTQProperty* property, const CTQValue& previous) override;
    void SetView(CTQDrawView* view) override;
    void DetachPins() override;
    void Move(CTQPointReal offset, bool snap) override;
    void RecalcBounds() override;
    void Draw(IDrawSurface& surface) override;
    void Invalidate(bool erase) override;
    int HitTest(CTQPointReal point, int& part) const override;
    // The outline that follows the pointer: the dragged bend with its two
    // neighbours, or the whole polyline.
    void Track(CTQDrawTrackInfo& track) override;
    void EndTrack(CTQDrawTrackInfo& track) override;
    void ExecuteCommand(int id, CTQPointReal point, int hitCode, int part) override;
    void OnPinChanged(CTQLinkPin* pin, bool swap, bool negate) override;
    // The link's enabled test (derived links answer for their kernel link).
    virtual bool IsLinkEnabled() const { return true; }
    // The commands offered for a hit, in menu order.
    std::vector<int> GetLinkCommands(int hitCode) const;
    void GetCommands(CTQPointReal point, int hitCode, int part, CTQDrawCommandSet& set) override;
    void UpdateCommands() override;
    std::unique_ptr<CTQLinkRecord> CreateRecord() const;
    // CTQLogicException when an end object is gone.
    void CreateFromRecord(CTQDrawView* view, const CTQLinkRecord& record);

    // Creation by the user.
    void StartAt(CTQLinkPin* pin, CTQPointReal point);
    void AddBend(CTQPointReal point);
    void ConnectTo(CTQLinkPin* pin, CTQPointReal point);
    void CancelCreation();
    bool IsCreating() const noexcept { return m_creating; }

    CTQPointReal ProjectOnSegment(CTQPointReal point, int hitCode, int index, int& outIndex) const;
    // The point where a branch leaves the link: the bend itself for a bend
    // (hit code 2), else the foot of the perpendicular on the segment; the
    // index is the number of bends the branch takes over from the source side.
    CTQPointReal GetBranchPoint(CTQPointReal point, int hitCode, int index, int& outIndex) const;
    CTQPointReal GetCenter() const;

    CTQLinkPin* GetSourcePin() const noexcept { return m_source; }
    CTQLinkPin* GetTargetPin() const noexcept { return m_target; }
    void SetSourcePin(CTQLinkPin* pin);
    void SetTargetPin(CTQLinkPin* pin);
    CTQPointReal GetSourceOffset() const noexcept { return m_sourceOffset; }
    CTQPointReal GetTargetOffset() const noexcept { return m_targetOffset; }
    void SetSourceOffset(CTQPointReal offset);
    void SetTargetOffset(CTQPointReal offset);
    // A pin being destroyed: the link forgets it (without touching it) and recomputes.
    void ForgetPin(const CTQLinkPin* pin);
    int GetPenWidth() const noexcept { return m_penWidth; }
    void SetPenWidth(int width) noexcept { m_penWidth = width; }
    COLORREF GetColor() const noexcept { return m_color; }
    void SetColor(COLORREF color) noexcept { m_color = color; }
    const std::vector<CTQPointReal>& GetPoints() const noexcept { return m_points; }
    const std::vector<SegmentLine>& GetSegments() const noexcept { return m_segments; }
    // The colour the link is drawn in.
    COLORREF GetDrawColor() const;

 private:
    void SetPin(CTQLinkPin*& field, CTQLinkPin* pin);
    CTQLinkPin* m_source = nullptr;
    CTQLinkPin* m_target = nullptr;
    CTQPointReal m_sourceOffset{};
    CTQPointReal m_targetOffset{};
    int m_penWidth = 2;
    COLORREF m_color = 0;
    std::vector<CTQPointReal> m_points;
    std::vector<SegmentLine> m_segments;
    bool m_creating = false;
    CTQDrawCommand m_bendCommands[5];
};
