#pragma once
// The objects of the canvas: the base draw object with its update bracket,
// position property, hit test and stacking and alignment commands; the link
// pins where links start and end; the square drag handles.
#include <memory>
#include <vector>

#include "common/graphics/win32_graphics.h"
#include "hosts/controls/model/compound_properties.h"
#include "hosts/controls/model/geometry.h"
#include "hosts/controls/model/property.h"
#include "hosts/editor/canvas/canvas_ports.h"
#include "hosts/editor/canvas/draw_command.h"

class CTQDrawObject;
class CTQDrawView;

// Hit codes of the hit tests.
enum : int { kHitNothing = 0, kHitBody = 1, kHitDragPin = 2, kHitLinkPin = 3 };

// Commands of a draw object.
enum : int {
    kCmdOrderMenu = 40960,
    kCmdBringToFront = 40961,
    kCmdSendToBack = 40962,
    kCmdBringForward = 40963,
    kCmdSendBackward = 40964,
    kCmdSelectPinLinks = 40965,
    kCmdAlignMenu = 40966,
    kCmdAlignLeft = 40967,
    kCmdAlignRight = 40968,
    kCmdAlignTop = 40969,
    kCmdAlignBottom = 40970,
};

// The drag-tracking record: flags (bit 4 Shift, bit 8 Ctrl), the dragged part
// and the start, previous and current points.
struct CTQDrawTrackInfo {
    int flags = 0;
    int prevFlags = 0;
    CTQDrawObject* object = nullptr;
    int hitCode = 0;
    int index = -1;
    CTQPointReal start{};
    CTQPointReal previous{};
    CTQPointReal current{};
    bool cancelled = false;
    bool drawn = false;

    enum : int { kShift = 4, kCtrl = 8 };
    void InitTrackInfo(int flags, CTQDrawObject* object, int hitCode, int index, CTQPointReal point);
    void UpdateModifierFlags(bool shiftDown, bool ctrlDown);
};

// Rounds half up to a whole pixel.
int RoundPixel(double value) noexcept;
CTQRect RoundRectReal(const CTQRectReal& rect) noexcept;
bool RectContains(const CTQRectReal& rect, CTQPointReal point) noexcept;
bool RectIsEmpty(const CTQRectReal& rect) noexcept;
// Whether the pixel (x, y) lies in the rounded rectangle as a region holds it:
// the rectangle without its right and bottom edge, each corner cut by a quarter
// ellipse of the corner's half width and half height, tested at pixel centres.
bool InRoundRect(const CTQRect& r, int cornerWidth, int cornerHeight, int x, int y);

// A square handle of 8 by 8 pixels at every zoom, centred on its position.
class CTQDragPin {
 public:
    CTQDragPin(CTQDrawObject* owner, int type) : m_owner(owner), m_type(type) {}
    virtual ~CTQDragPin() = default;
    CTQDragPin(const CTQDragPin&) = delete;
    CTQDragPin& operator=(const CTQDragPin&) = delete;

    virtual void Draw(IDrawSurface& surface);
    virtual void Invalidate(bool erase);
    virtual bool HitTest(CTQPointReal point) const;
    // Moves the edges of the handle's type by the offset, each edge snapped first
    // when asked; the result is normalised.
    virtual void ApplyDrag(CTQPointReal offset, CTQRectReal& rect, bool snap) const;

    void SetPos(CTQPointReal position);
    CTQPointReal GetPos() const noexcept { return m_pos; }
    CTQRectReal GetRect() const;
    int GetCursorIndex() const noexcept;
    int GetType() const noexcept { return m_type; }
    CTQDrawObject* GetOwner() const noexcept { return m_owner; }

 private:
    double Zoom() const;
    CTQDrawObject* m_owner;
    int m_type;
    CTQPointReal m_pos{};
};

// A connection point on an object's border. Sides: 0 none, 1 left, 3 right
// (vertical edges), 2 top, 4 bottom (horizontal edges); for a pin of one kind
// the way links run through it (1 right, 2 down, 3 left, 4 up).
class CTQLinkPin {
 public:
    static constexpr double kMargin = 6.0;

    CTQLinkPin(CTQDrawObject* owner, int side, bool input, bool output, bool fixed);
    // Every attached link that ends here forgets the pin.
    virtual ~CTQLinkPin();
    CTQLinkPin(const CTQLinkPin&) = delete;
    CTQLinkPin& operator=(const CTQLinkPin&) = delete;

    virtual void Draw(IDrawSurface& surface);
    virtual void Invalidate(bool erase);
    virtual bool HitTest(CTQPointReal point) const;
    virtual CTQPointReal ToAbsolute(CTQPointReal relative) const;
    virtual CTQPointReal ToRelative(CTQPointReal absolute) const;
    virtual bool CanConnectTo(const CTQLinkPin* other) const;
    // Snaps the anchor moved by delta and keeps it within the sliding limits.
    virtual void ConstrainMove(CTQPointReal& delta) const;
    virtual void Relayout(int previousSide);

    const CTQRectReal& GetRect() const noexcept { return m_rect; }
    const CTQRectReal& GetIndicator() const noexcept { return m_indicator; }
    const CTQRectReal& GetLimits() const noexcept { return m_limits; }
    CTQPointReal GetAnchor() const noexcept { return m_anchor; }
    int GetSide() const noexcept { return m_side; }
    bool IsInput() const noexcept { return m_input; }
    bool IsOutput() const noexcept { return m_output; }
    bool IsFixed() const noexcept { return m_fixed; }
    bool IsConnectable() const noexcept { return m_connectable; }
    CTQDrawObject* GetOwner() const noexcept { return m_owner; }
    int LinkCount() const noexcept { return static_cast<int>(m_links.size()); }
    CTQDrawObject* GetLink(int index) const { return m_links.at(static_cast<size_t>(index)); }
    void AddLink(CTQDrawObject* link) { m_links.push_back(link); }
    void RemoveLink(CTQDrawObject* link);
    int GetCursorKind() const;
    // Aligns the point with the pin's attachment point of relative when it is
    // within one grid step across the pin's edge.
    bool AlignToPin(CTQPointReal relative, CTQPointReal& point) const;

    void SetColor(COLORREF color) noexcept { m_color = color; }
    COLORREF GetColor() const noexcept { return m_color; }
    void SetRect(const CTQRectReal& rect);
    void SetSide(int side);
    void SetConnectable(bool connectable) noexcept { m_connectable = connectable; }

 private:
    void ChangeGeometry(const CTQRectReal& rect, int side);

    CTQDrawObject* m_owner;
    CTQRectReal m_rect{};
    CTQRectReal m_indicator{};
    CTQRectReal m_limits{};
    CTQPointReal m_anchor{};
    int m_side;
    bool m_input;
    bool m_output;
    bool m_fixed;
    COLORREF m_color = 0;
    std::vector<CTQDrawObject*> m_links;
    bool m_connectable = true;
};

// The base of everything a draw view shows.
class CTQDrawObject : public CTQPropertyHandler {
 public:
    CTQDrawObject();
    ~CTQDrawObject() override;

    // The category of the position and of the objects' other looks.
    static CTQPropertyCategory& AppearanceCategory();

    void OnChangedProperty(CTQProperty* property, const CTQValue& previous) override;
    virtual void SetView(CTQDrawView* view);
    virtual CTQDrawView* GetView() const { return m_view; }
    virtual bool IsActive() const { return true; }
    virtual CTQDragPin* CreateDragPin(int type, int extra);
    virtual void DestroyDragPin(CTQDragPin* pin) { delete pin; }
    virtual CTQLinkPin* CreateLinkPin(int side, bool input, bool output, bool fixed);
    virtual void DestroyLinkPin(CTQLinkPin* pin) { delete pin; }
    virtual void OnAttached();
    // Removes from the view and deletes every link attached to a pin.
    virtual void OnDetach();
    virtual CTQPointReal GetPos() const;
    virtual void SetPos(CTQPointReal point, bool snap);
    virtual void Move(CTQPointReal delta, bool snap);
    virtual void RecalcBounds();
    virtual void OnScroll();
    virtual void Draw(IDrawSurface& surface);
    virtual void Invalidate(bool erase);
    virtual int HitTest(CTQPointReal point, int& part) const;
    virtual int GetCursorKind(int hitCode, int part) const;
    virtual bool AreHandlesVisible() const;
    virtual void OnDoubleClick(CTQPointReal /*screen*/, CTQPointReal /*document*/) {}
    virtual bool BeginTrack(CTQDrawTrackInfo& /*track*/) { return IsEditable(); }
    virtual void Track(CTQDrawTrackInfo& /*track*/) {}
    virtual void EndTrack(CTQDrawTrackInfo& /*track*/) {}
    virtual void OnEditModeChanged();
    virtual void OnViewActivated(int /*mdiMode*/) {}
    virtual void OnViewDeactivated(int /*mdiMode*/) {}
    virtual void ExecuteCommand(int id, CTQPointReal point, int hitCode, int part);
    // Adds the object's commands for a hit: the seven standard copies, the order
    // and alignment sub-menus and, on a link pin, the pin-links command.
    virtual void GetCommands(CTQPointReal point, int hitCode, int part, CTQDrawCommandSet& set);
    // Refreshes the enabled states of the object's commands.
    virtual void UpdateCommands();
    // The hover text for a hit; false for none.
    virtual bool GetToolTip(CTQPointReal /*point*/, int /*hitCode*/, int /*part*/, CTQString& /*text*/) const
    {
        return false;
    }
    // Told by a pin whose side or orientation changed (links).
    virtual void OnPinChanged(CTQLinkPin* /*pin*/, bool /*swap*/, bool /*negate*/) {}
    // Forgets the pins the object joins (links).
    virtual void DetachPins() {}

    void BeginUpdate(bool modified);
    void EndUpdate();
    int GetId() const noexcept { return m_id; }
    void SetId(int id) noexcept { m_id = id; }
    const CTQRectReal& GetRect() const noexcept { return m_rect; }
    bool IsSelected() const noexcept { return m_selected; }
    void SetSelected(bool selected);
    bool IsEditable() const;
    void SetEditable(bool editable) noexcept { m_editable = editable; }
    void SetHandlesHidden(bool hidden) noexcept { m_handlesHidden = hidden; }
    void SetFollowScroll(bool follow) noexcept { m_followScroll = follow; }
    void SetPosValue(CTQPointReal point);

    CTQDragPin* GetDragPin(int index) const { return m_dragPins.at(static_cast<size_t>(index)); }
    int DragPinCount() const noexcept { return static_cast<int>(m_dragPins.size()); }
    CTQLinkPin* GetLinkPin(int index) const { return m_linkPins.at(static_cast<size_t>(index)); }
    int LinkPinCount() const noexcept { return static_cast<int>(m_linkPins.size()); }
    int IndexOfLinkPin(const CTQLinkPin* pin) const noexcept;
    // The index of the connectable link pin at the point; -1: none.
    int LinkPinAt(CTQPointReal point) const;
    int AddDragPin(int type, CTQPointReal point, int extra = 0);
    void InsertDragPin(int index, int type, CTQPointReal point, int extra = 0);
    void ReplaceDragPin(int index, int type, CTQPointReal point, int extra = 0);
    void ResetDragPins(int count);
    void RemoveDragPin(int index);
    void RemoveAllDragPins();
    int AddLinkPin(int side, bool input, bool output, bool fixed, const CTQRectReal& rect);
    int AddExistingLinkPin(CTQLinkPin* pin, const CTQRectReal& rect);
    void RemoveLinkPin(int index);
    void RemoveAllLinkPins();
    void InvalidateDragPins();
    void InvalidateLinkPins();

    CTQPropertySet& GetProperties() noexcept { return m_properties; }
    void AddProperty(CTQProperty* property);
    void RemoveProperty(CTQProperty* property);
    CTQProperty* FindProperty(const char* name) const noexcept { return m_properties.Find(name); }
    // The properties of the category, in order.
    std::vector<CTQProperty*> GetPropertiesOfCategory(const CTQPropertyCategory* category) const;
    // The object's own command with the id, or null.
    CTQDrawCommand* FindOwnCommand(int id) const noexcept;
    bool IsCommandEnabled(int id) const noexcept;
    // Tells the view's menu the command's new state.
    void UpdateCommandState(const CTQDrawCommand& command);

 protected:
    // Records the view without the attachment steps (a link being drawn).
    void StoreView(CTQDrawView* view) noexcept { m_view = view; }
    CTQRectReal m_rect{};
    std::vector<CTQDragPin*> m_dragPins;
    std::vector<CTQLinkPin*> m_linkPins;
    CTQProperty_PointReal m_pos;

 private:
    int m_id = 0;
    CTQDrawView* m_view = nullptr;
    bool m_followScroll = false;
    bool m_editable = true;
    bool m_selected = false;
    bool m_handlesHidden = false;
    CTQPropertySet m_properties;
    int m_updateCount = 0;
    bool m_modified = false;
    // The bounds invalidated as the outermost update began: invalidated again
    // as it ends, since a paint in between (a synchronous repaint elsewhere in
    // the window paints the canvas's pending areas too) draws the parts not yet
    // laid out again (pins, picture) at the old place.
    CTQRectReal m_updateRect{};
    struct Commands;
    std::unique_ptr<Commands> m_commands;
};

// Closes an update bracket opened just before with BeginUpdate.
class CTQDrawAutoUpdateObject {
 public:
    explicit CTQDrawAutoUpdateObject(CTQDrawObject* object) : m_object(object) {}
    ~CTQDrawAutoUpdateObject() { m_object->EndUpdate(); }
    CTQDrawAutoUpdateObject(const CTQDrawAutoUpdateObject&) = delete;
    CTQDrawAutoUpdateObject& operator=(const CTQDrawAutoUpdateObject&) = delete;

 private:
    CTQDrawObject* m_object;
};
