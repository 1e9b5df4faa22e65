#pragma once
// Layers that add one facet each to a canvas object class T: an orientation
// with the commands that set and turn it; a rectangle of a size at the
// position with eight sizing handles, drag moving and resizing; fill, border
// and transparency; and the filled, bordered rectangle drawn from the two.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "common/base/exceptions.h"
#include "hosts/controls/model/compound_properties.h"
#include "hosts/controls/model/geometry.h"
#include "hosts/controls/model/property_kinds.h"
#include "hosts/controls/model/shared_strings.h"
#include "hosts/editor/canvas/draw_action.h"
#include "hosts/editor/canvas/draw_view.h"

namespace qev::editor {

// Commands of the layers.
enum : int {
    kCmdSameWidth = 40975,
    kCmdSameHeight = 40976,
    kCmdSameSize = 40977,
    kCmdOrientationMenu = 40985,
    kCmdOrientation1 = 40986,  // 40986-40989 set 1, 3, 2, 4
    kCmdRotateMenu = 40990,
    kCmdNextOrientation = 40991,
    kCmdPreviousOrientation = 40992,
    kCmdOppositeOrientation = 40993,
    kCmdTransparent = 41000,
};

// The texts of the orientations 1, 3, 2 and 4 (shared strings).
inline constexpr int kOrientationText1 = 6002;

// Orientation arithmetic on the four values; CTQLogicException outside 1-4.
int NextOrientation(int orientation);
int PreviousOrientation(int orientation);
int OppositeOrientation(int orientation);
// 1 and 3 lie on one axis, 2 and 4 on the other.
bool IsSameOrientationAxis(int a, int b) noexcept;
// The value clamped into a domain; an exclusive bound is moved inwards by 2^-52.
double ClampToDomain(double value, const CTQDomainT<double>& domain) noexcept;

// The orientation values in the order of the set-orientation commands.
inline constexpr int kOrientationOrder[4] = {1, 3, 2, 4};

template <class T>
class CTQDrawOrientableObject : public T {
 public:
    CTQDrawOrientableObject()
        : m_orientation("Appearance.Orientation", "Orientation", "", &CTQDrawObject::AppearanceCategory(),
                        CTQValue(1L), nullptr)
    {
        // The items share their texts with the set-orientation commands.
        for (int i = 0; i < 4; ++i) {
            CTQString text;
            tqc::LoadSharedString(text, static_cast<unsigned>(kOrientationText1 + i));
            m_orientation.SetItem(kOrientationOrder[i], text);
        }
        m_orientation.SetValue(CTQValue(1L), nullptr);
        for (int i = 0; i < 4; ++i) {
            m_set[i] = std::make_unique<CTQDrawCommand>(kCmdOrientation1 + i, kGroupObjectMenus, kOrientationText1 + i,
                                                        kOrientationText1 + i, 155 + i, nullptr, 19);
            m_orientationMenu.GetSubCommands().Add(m_set[i].get());
        }
        for (int i = 0; i < 3; ++i) {
            m_turn[i] = std::make_unique<CTQDrawCommand>(kCmdNextOrientation + i, kGroupObjectMenus, 7023 + i,
                                                         7023 + i, 152 + i, nullptr, 19);
            m_rotateMenu.GetSubCommands().Add(m_turn[i].get());
        }
        this->AddProperty(&m_orientation);
        SyncChecks();
    }
    ~CTQDrawOrientableObject() override { this->RemoveProperty(&m_orientation); }

    int GetOrientation() const { return m_orientation.GetValue().GetInt(); }
    CTQProperty_Enum& OrientationProperty() noexcept { return m_orientation; }

    void OnChangedProperty(CTQProperty* property, const CTQValue& previous) override
    {
        if (property == &m_orientation) {
            this->BeginUpdate(false);
            CTQDrawAutoUpdateObject bracket(this);
            SyncChecks();
            return;
        }
        T::OnChangedProperty(property, previous);
    }
    void UpdateCommands() override
    {
        T::UpdateCommands();
        const bool editable = this->IsEditable();
        for (CTQDrawCommand* c : {&m_orientationMenu, &m_rotateMenu})
            c->Enable(editable);
        for (auto& c : m_set)
            c->Enable(editable);
        for (auto& c : m_turn)
            c->Enable(editable);
    }
    void GetCommands(CTQPointReal point, int hitCode, int part, CTQDrawCommandSet& set) override
    {
        T::GetCommands(point, hitCode, part, set);
        set.Add(&m_orientationMenu);
        set.Add(&m_rotateMenu);
    }
    void ExecuteCommand(int id, CTQPointReal point, int hitCode, int part) override
    {
        CTQDrawView* view = this->GetView();
        if (view != nullptr && id >= kCmdOrientation1 && id < kCmdOrientation1 + 4) {
            const CTQValue value(static_cast<long>(kOrientationOrder[id - kCmdOrientation1]));
            CTQDrawAutoLockView lock(view);
            view->GetHistory().AddAction(new CTQDrawAction_PropChange(view, &m_orientation, value), true);
            for (CTQDrawObject* object : view->GetSelection())
                if (CTQProperty* p = object->FindProperty("Appearance.Orientation")) {
                    object->BeginUpdate(true);
                    CTQDrawAutoUpdateObject bracket(object);
                    p->SetValue(value, nullptr);
                }
            return;
        }
        if (view != nullptr && id >= kCmdNextOrientation && id <= kCmdOppositeOrientation) {
            CTQDrawAutoLockView lock(view);
            auto* action = new CTQDrawAction_ChangeOrientations(view);
            std::vector<std::pair<CTQProperty*, int>> changes;
            for (CTQDrawObject* object : view->GetSelection())
                if (CTQProperty* p = object->FindProperty("Appearance.Orientation")) {
                    const int old = p->GetValue().GetInt();
                    const int turned = id == kCmdNextOrientation       ? NextOrientation(old)
                                       : id == kCmdPreviousOrientation ? PreviousOrientation(old)
                                                                       : OppositeOrientation(old);
                    action->Add(object, turned);
                    changes.emplace_back(p, turned);
                }
            view->GetHistory().AddAction(action, true);
            for (auto& [p, turned] : changes)
                p->SetValue(CTQValue(static_cast<long>(turned)), nullptr);
            return;
        }
        T::ExecuteCommand(id, point, hitCode, part);
    }

 private:
    void SyncChecks()
    {
        const int orientation = GetOrientation();
        for (int i = 0; i < 4; ++i) {
            m_set[i]->SetCheck(kOrientationOrder[i] == orientation);
            this->UpdateCommandState(*m_set[i]);
        }
    }

    CTQProperty_Enum m_orientation;
    CTQDrawCommand m_orientationMenu{kCmdOrientationMenu, kGroupObjectMenus, 7021, 7021, 0, nullptr, 19};
    CTQDrawCommand m_rotateMenu{kCmdRotateMenu, kGroupObjectMenus, 7022, 7022, 0, nullptr, 19};
    std::unique_ptr<CTQDrawCommand> m_set[4];
    std::unique_ptr<CTQDrawCommand> m_turn[3];
};

template <class T>
class CTQDrawRectOutlineObject : public T {
 public:
    CTQDrawRectOutlineObject()
        : m_size("Appearance.Size", "Size", "", &CTQDrawObject::AppearanceCategory(), CTQValue(CTQSizeReal{0, 0}),
                 nullptr)
    {
        this->AddProperty(&m_size);
        for (int i = 0; i < 8; ++i)
            this->AddDragPin(i + 1, {0, 0});
        SetResizable(true);
    }
    ~CTQDrawRectOutlineObject() override
    {
        SetResizable(false);
        this->RemoveProperty(&m_size);
    }

    CTQSizeReal GetSize() const { return m_size.GetValue().GetSize(); }
    CTQProperty_SizeReal& SizeProperty() noexcept { return m_size; }
    // The body rectangle: the position and the size.
    CTQRectReal GetBodyRect() const
    {
        const CTQPointReal p = T::GetPos();
        const CTQSizeReal s = GetSize();
        return {p.x, p.y, p.x + s.cx, p.y + s.cy};
    }
    // A size the property refuses is clamped into each part's domain.
    void SetSize(double width, double height, CTQPropertyHandler* except = nullptr)
    {
        try {
            m_size.SetValue(CTQValue(CTQSizeReal{width, height}), except);
        } catch (const CTQLogicException&) {
            m_size.SetValue(CTQValue(CTQSizeReal{ClampToDomain(width, m_size.GetXDomain()),
                                                 ClampToDomain(height, m_size.GetYDomain())}),
                            except);
        }
    }
    void SetRect(CTQRectReal rect)
    {
        this->BeginUpdate(true);
        CTQDrawAutoUpdateObject bracket(this);
        tqc::NormalizeRect(rect);
        this->SetPosValue({rect.left, rect.top});
        SetSize(rect.right - rect.left, rect.bottom - rect.top);
    }
    bool IsResizable() const noexcept { return m_resizable; }
    void SetResizable(bool resizable)
    {
        if (resizable == m_resizable)
            return;
        m_resizable = resizable;
        m_size.SetEnabled(resizable, nullptr);
        if (CTQDrawCommand* align = this->FindOwnCommand(kCmdAlignMenu)) {
            for (CTQDrawCommand* c : {&m_sameWidth, &m_sameHeight, &m_sameSize}) {
                const bool present = align->GetSubCommands().Find(c->GetId(), false) != nullptr;
                if (resizable && !present)
                    align->GetSubCommands().Add(c);
                else if (!resizable && present)
                    align->GetSubCommands().Remove(c->GetId());
            }
        }
        this->Invalidate(true);
    }

    // The centre of the rectangle.
    CTQPointReal GetPos() const override
    {
        const CTQPointReal p = T::GetPos();
        const CTQSizeReal s = GetSize();
        return {p.x + s.cx / 2, p.y + s.cy / 2};
    }
    void SetPos(CTQPointReal centre, bool snap) override
    {
        const CTQSizeReal s = GetSize();
        CTQPointReal corner{centre.x - s.cx / 2, centre.y - s.cy / 2};
        if (snap && this->GetView() != nullptr)
            this->GetView()->SnapPoints(&corner, 1, false);
        this->SetPosValue(corner);
    }
    void OnChangedProperty(CTQProperty* property, const CTQValue& previous) override
    {
        if (property == &m_size) {
            this->BeginUpdate(true);
            this->EndUpdate();
            return;
        }
        T::OnChangedProperty(property, previous);
    }
    void RecalcBounds() override
    {
        PlaceHandles();
        T::RecalcBounds();
    }
    int HitTest(CTQPointReal point, int& part) const override
    {
        const int code = T::HitTest(point, part);
        if (code != kHitBody)
            return code;
        const CTQRectReal r = GetBodyRect();
        return point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom ? kHitBody
                                                                                               : kHitNothing;
    }
    bool AreHandlesVisible() const override { return T::AreHandlesVisible() && m_resizable; }
    void Track(CTQDrawTrackInfo& track) override
    {
        CTQDrawView* view = this->GetView();
        const CTQRectReal r = Dragged(track);
        if (!RectIsEmpty(r))
            view->AddTrackFeedback(view->ZoomRect(r));
    }
    void EndTrack(CTQDrawTrackInfo& track) override
    {
        if (!track.cancelled)
            SetRect(Dragged(track));
    }
    void UpdateCommands() override
    {
        T::UpdateCommands();
        m_size.SetEnabled(m_resizable, nullptr);
        for (CTQDrawCommand* c : {&m_sameWidth, &m_sameHeight, &m_sameSize})
            c->Enable(this->IsEditable());
    }
    void ExecuteCommand(int id, CTQPointReal point, int hitCode, int part) override
    {
        CTQDrawView* view = this->GetView();
        if (view != nullptr && (id == kCmdSameWidth || id == kCmdSameHeight || id == kCmdSameSize) &&
            !view->GetSelection().empty()) {
            const CTQProperty* reference = view->GetSelection().back()->FindProperty("Appearance.Size");
            if (reference == nullptr)
                return;
            const CTQSizeReal size = reference->GetValue().GetSize();
            CTQDrawAutoLockView lock(view);
            auto* action = new CTQDrawAction_ResizeObjects(view);
            std::vector<std::pair<CTQProperty*, CTQSizeReal>> changes;
            for (CTQDrawObject* object : view->GetSelection())
                if (CTQProperty* p = object->FindProperty("Appearance.Size")) {
                    CTQSizeReal s = p->GetValue().GetSize();
                    if (id != kCmdSameHeight)
                        s.cx = size.cx;
                    if (id != kCmdSameWidth)
                        s.cy = size.cy;
                    action->Add(object, s);
                    changes.emplace_back(p, s);
                }
            view->GetHistory().AddAction(action, true);
            for (auto& [p, s] : changes)
                p->SetValue(CTQValue(s), nullptr);
            return;
        }
        T::ExecuteCommand(id, point, hitCode, part);
    }

 protected:
    void PlaceHandles()
    {
        const CTQRectReal r = GetBodyRect();
        const double mx = std::round((r.left + r.right) / 2), my = std::round((r.top + r.bottom) / 2);
        const CTQPointReal points[8] = {{r.left, r.top},     {mx, r.top},         {r.right, r.top},
                                        {r.right, my},       {r.right, r.bottom}, {mx, r.bottom},
                                        {r.left, r.bottom},  {r.left, my}};
        for (int i = 0; i < 8 && i < this->DragPinCount(); ++i)
            this->GetDragPin(i)->SetPos(points[i]);
    }
    // The rectangle a drag gives, in document units.
    CTQRectReal Dragged(const CTQDrawTrackInfo& track) const
    {
        const CTQDrawView* view = this->GetView();
        const double zoom = view->GetZoom();
        const CTQPointReal offset{(track.current.x - track.start.x) / zoom, (track.current.y - track.start.y) / zoom};
        const bool snap = (track.flags & CTQDrawTrackInfo::kShift) == 0;
        CTQRectReal r = GetBodyRect();
        if (track.hitCode == kHitDragPin) {
            this->GetDragPin(track.index)->ApplyDrag(offset, r, snap);
        } else {
            r = {r.left + offset.x, r.top + offset.y, r.right + offset.x, r.bottom + offset.y};
            tqc::NormalizeRect(r);
            if (snap)
                view->SnapRect(r, true, false);
        }
        return r;
    }

 private:
    CTQProperty_SizeReal m_size;
    bool m_resizable = false;
    CTQDrawCommand m_sameWidth{kCmdSameWidth, kGroupAlign, 7040, 7041, 168, "Alt+W", 19};
    CTQDrawCommand m_sameHeight{kCmdSameHeight, kGroupAlign, 7042, 7043, 169, "Alt+H", 19};
    CTQDrawCommand m_sameSize{kCmdSameSize, kGroupAlign, 7044, 7045, 170, "Alt+S", 19};
};

template <class T>
class CTQDrawFilledObject : public T {
 public:
    CTQDrawFilledObject()
        : m_borderColor("Appearance.BorderColor", "Border Color", "", &CTQDrawObject::AppearanceCategory(),
                        CTQValue(COLORREF{0}), nullptr),
          m_borderSize("Appearance.BorderSize", "Border Size", "", &CTQDrawObject::AppearanceCategory(),
                       CTQValue(1L), nullptr),
          m_fillColor("Appearance.FillColor", "Fill Color", "", &CTQDrawObject::AppearanceCategory(),
                      CTQValue(COLORREF{0xFFFFFF}), nullptr),
          m_transparent("Appearance.Transparent", "Transparent", "", &CTQDrawObject::AppearanceCategory(),
                        CTQValue(false), nullptr)
    {
        CTQDomainT<std::int32_t> atLeastZero;
        atLeastZero.lowerType = CTQDomainT<std::int32_t>::bdInclusive;
        m_borderSize.SetDomain(atLeastZero);
        for (CTQProperty* p : Properties())
            this->AddProperty(p);
    }
    ~CTQDrawFilledObject() override
    {
        for (CTQProperty* p : Properties())
            this->RemoveProperty(p);
    }

    COLORREF GetBorderColor() const { return m_borderColor.GetValue().GetColor(); }
    int GetBorderSize() const { return m_borderSize.GetValue().GetInt(); }
    COLORREF GetFillColor() const { return m_fillColor.GetValue().GetColor(); }
    bool IsTransparent() const { return m_transparent.GetValue().AsBool(false); }

    void OnChangedProperty(CTQProperty* property, const CTQValue& previous) override
    {
        if (property == &m_transparent) {
            m_command.SetCheck(IsTransparent());
            this->UpdateCommandState(m_command);
            this->Invalidate(true);
        } else if (property == &m_borderColor || property == &m_borderSize || property == &m_fillColor) {
            this->Invalidate(true);
        } else {
            T::OnChangedProperty(property, previous);
        }
    }
    void UpdateCommands() override
    {
        T::UpdateCommands();
        m_command.Enable(this->IsEditable());
    }
    void GetCommands(CTQPointReal point, int hitCode, int part, CTQDrawCommandSet& set) override
    {
        T::GetCommands(point, hitCode, part, set);
        set.Add(&m_command);
    }
    void ExecuteCommand(int id, CTQPointReal point, int hitCode, int part) override
    {
        CTQDrawView* view = this->GetView();
        if (id == kCmdTransparent && view != nullptr) {
            const CTQValue value(!m_command.IsChecked());
            CTQDrawAutoLockView lock(view);
            view->GetHistory().AddAction(new CTQDrawAction_PropChange(view, &m_transparent, value), true);
            for (CTQDrawObject* object : view->GetSelection())
                if (CTQProperty* p = object->FindProperty("Appearance.Transparent"))
                    p->SetValue(value, nullptr);
            return;
        }
        T::ExecuteCommand(id, point, hitCode, part);
    }

 private:
    std::vector<CTQProperty*> Properties() { return {&m_borderColor, &m_borderSize, &m_fillColor, &m_transparent}; }

    CTQProperty_Color m_borderColor;
    CTQProperty_Integer m_borderSize;
    CTQProperty_Color m_fillColor;
    CTQProperty_Boolean m_transparent;
    CTQDrawCommand m_command{kCmdTransparent, kGroupObjectMenus, 7014, 7015, 0, nullptr, 19};
};

// The filled, bordered rectangle.
template <class T>
class CTQDrawRectObject : public CTQDrawFilledObject<CTQDrawRectOutlineObject<T>> {
    using Base = CTQDrawFilledObject<CTQDrawRectOutlineObject<T>>;

 public:
    void RecalcBounds() override
    {
        Base::RecalcBounds();
        CTQRectReal body = this->GetBodyRect();
        const double border = this->GetBorderSize();
        body = {body.left - border, body.top - border, body.right + border, body.bottom + border};
        tqc::UnionRect(this->m_rect, this->m_rect, body);
    }
    void Draw(IDrawSurface& surface) override
    {
        const CTQDrawView* view = this->GetView();
        const CTQRect r = RoundRectReal(view->ZoomRect(this->GetBodyRect()));
        const int border = this->GetBorderSize();
        if (!this->IsTransparent())
            surface.FillRect(r, this->GetFillColor());
        if (border > 0) {
            const std::vector<CTQPoint> outline{
                {r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1},
                {r.left, r.top}};
            surface.Polyline(outline, border, this->GetBorderColor());
        }
        Base::Draw(surface);
    }
};

}  // namespace qev::editor
