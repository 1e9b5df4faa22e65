#include "catalogs/base/display/scalar_display.h"

#include <algorithm>

#include "catalogs/base/base_messages.h"
#include "common/drawing/text.h"
#include "qev/ICatalog.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IObjectClass.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/font_values.h"

namespace Qev {

using namespace base;

namespace {

constexpr const char* kInputCount = "nInput";
constexpr const char* kFont = "LabelFont";
constexpr const char* kDecimals = "DisplayNDD";
// What every value box shows while the patch does not run.
constexpr const char* kIdleValue = "0.00000";
constexpr tqc::draw::Rgba8 kBackground{255, 255, 255, 255};

std::string InputID(std::int32_t index)
{
    char id[16];
    std::snprintf(id, sizeof id, "Input%03d", index);
    return id;
}

std::string DefaultLabel(std::int32_t index) { return "Input " + std::to_string(index); }

// Why a number of decimals is brought into its range.
std::string DecimalsRange() { return "the decimals lie from 0 to " + std::to_string(kMaxDecimals); }

}  // namespace

CDisplay::CDisplay(const OBJECT_CREATIONCTX* context) : CBaseBlock(context)
{
    m_ownerDrawn = true;
    m_documentSize = {kDocumentWidth, kDocumentHeight};
    GetSchedulingInfo()->SetEventBasedActivation(true);
}

void CDisplay::AddRow(std::int32_t index)
{
    const std::string id = InputID(index);
    RegisterInput(pin_info(id)
                      .name("Input " + std::to_string(index))
                      .description("Input " + std::to_string(index) + " of the block")
                      .type_catalog_id("kernel")
                      .type_class_id("generic_datatype")
                      .required(true)
                      .read_write(false));
    SetActivatingInput(id.c_str(), true);
}

void CDisplay::RemoveRow(std::int32_t index)
{
    const std::string id = InputID(index);
    SetActivatingInput(id.c_str(), false);
    RemoveInput(id.c_str());
}

void CDisplay::InitSignature()
{
    pin_info count(kInputCount);
    count.name(IDS_DISPLAY_INPUTS).description(IDS_DISPLAY_INPUTS_DESCRIPTION).design_time(true).run_time(false);
    count.int_domain(true).lower_bound(1, true).upper_bound(kMaxInputs, true);
    count.bounds(BOUNDED_COUNT, kMaxInputs);
    m_inputCount = RegisterIntParameter(count, kDefaultInputs);
    RegisterParameter(pin_info(kFont)
                          .name(IDS_DISPLAY_FONT)
                          .description(IDS_DISPLAY_FONT_DESCRIPTION)
                          .type_catalog_id("kernel")
                          .type_class_id("font")
                          .design_time(true)
                          .run_time(true));
    m_font = GetParameterDatatype<IFont>(kFont);
    m_decimals = RegisterIntParameter(
        pin_info(kDecimals)
            .name("Decimal digits")
            .description("If the input datatype is double it sets the number of decimal digits to be shown.")
            .run_time(true),
        kDefaultDecimals);
    TakeFont();
    const std::lock_guard lock(m_rowsMutex);
    m_rows.assign(1, Row{DefaultLabel(0)});
    AddRow(0);
}

void CDisplay::CheckSignature()
{
    Checked([&] {
        m_inputCount = GetParameterDatatype<IInt>(kInputCount);
        m_font = GetParameterDatatype<IFont>(kFont);
        m_decimals = GetParameterDatatype<IInt>(kDecimals);
        if (m_decimals->GetValue() < 0 || m_decimals->GetValue() > kMaxDecimals)
            ReplaceStoredValue<IInt>(kDecimals, std::clamp(m_decimals->GetValue(), 0, kMaxDecimals), DecimalsRange());
        // A stored count that its rows' inputs do not match is declared afresh.
        const std::int32_t count = m_inputCount->GetValue();
        if (count < 1 || count > kMaxInputs || Signature().GetInputs()->GetCount() != count)
            throw CLogicExceptionImpl("The stored number of inputs (%d) does not match the stored inputs.\n", count);
        for (std::int32_t i = 0; i < count; ++i) {
            GetInputSignature(InputID(i).c_str());
            SetActivatingInput(InputID(i).c_str(), true);
        }
        TakeFont();
        const std::lock_guard lock(m_rowsMutex);
        m_rows.clear();
        for (std::int32_t i = 0; i < count; ++i)
            m_rows.push_back(Row{DefaultLabel(i)});
    });
}

void CDisplay::DoneSignature()
{
    const std::lock_guard lock(m_rowsMutex);
    m_rows.clear();
    m_inputCount = m_decimals = nullptr;
    m_font = nullptr;
}

void CDisplay::TakeFont()
{
    const FONT_VALUE* value = m_font ? m_font->GetValue() : nullptr;
    if (!value)
        return;
    m_fontSpec = tqc::draw::fontFromLogFont(LogFontOf(*value));
}

void CDisplay::Repaint()
{
    if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()))
        events->FireOwnerDrawnAreaChanged(this, TIME_UNKNOWN);
}

void CDisplay::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kDecimals) {
            const std::int32_t decimals = m_decimals->GetValue();
            if (decimals < 0 || decimals > kMaxDecimals) {
                ReplaceStoredValue<IInt>(kDecimals, std::clamp(decimals, 0, kMaxDecimals), DecimalsRange());
                FireSignatureChanged();
            }
        } else if (id == kInputCount) {
            const std::lock_guard lock(m_rowsMutex);
            const std::int32_t old = std::int32_t(m_rows.size());
            const std::int32_t count = std::clamp(m_inputCount->GetValue(), 1, kMaxInputs);
            if (count < old) {
                for (std::int32_t i = count; i < old; ++i)
                    RemoveRow(i);
                m_rows.resize(std::size_t(count));
                FireSignatureChanged();
            } else if (count > old) {
                for (std::int32_t i = old; i < count; ++i) {
                    m_rows.push_back(Row{DefaultLabel(i)});
                    AddRow(i);
                }
                FireSignatureChanged();
            }
        } else if (id == kFont) {
            TakeFont();
            Repaint();
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CDisplay::OnInit()
{
    return Guarded(
        [&] {
            const std::lock_guard lock(m_rowsMutex);
            m_inputs.assign(m_rows.size(), nullptr);
            for (std::size_t i = 0; i < m_rows.size(); ++i) {
                IDatatype* input = GetInputDatatype<IDatatype>(InputID(std::int32_t(i)).c_str());
                if (!input)
                    throw CLogicExceptionImpl();
                m_inputs[i] = input;
                // The labels typed so far stay.
                m_rows[i].value = 0.0;
                const IObjectClass* type = input->GetClass();
                const std::string catalog = type->GetCatalog()->GetID(), kind = type->GetID();
                if (catalog == "kernel" && kind == "int")
                    m_rows[i].kind = kInt;
                else if (catalog == "kernel" && kind == "double")
                    m_rows[i].kind = kDouble;
                else if (catalog == "kernel" && kind == "bool")
                    m_rows[i].kind = kBool;
                else {
                    NotifyError("Only integer, double or bool datatypes are supported. Current datatype is of type "
                                "(%s,%s)\n",
                                catalog.c_str(), kind.c_str());
                    return false;
                }
            }
            m_decimals = GetParameterDatatype<IInt>(kDecimals);
            return true;
        },
        false);
}

bool CDisplay::OnExecute()
{
    try {
        const std::lock_guard lock(m_rowsMutex);
        for (std::size_t i = 0; i < m_rows.size() && i < m_inputs.size(); ++i) {
            Row& row = m_rows[i];
            switch (row.kind) {
            case kInt: row.value = interface_cast<IInt>(m_inputs[i])->GetValue(); break;
            case kDouble: row.value = interface_cast<IDouble>(m_inputs[i])->GetValue(); break;
            case kBool: row.value = interface_cast<IBool>(m_inputs[i])->GetValue() ? 1.0 : 0.0; break;
            }
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    Repaint();
    return true;
}

void CDisplay::OnDone() { m_inputs.clear(); }

void CDisplay::DrawOwnerDrawnArea(BlockCanvas* canvas, const BlockRect& area, const BlockRect& update,
                                  std::int32_t)
{
    if (!canvas || area.width <= 0 || area.height <= 0)
        return;
    // The whole document scaled into the area, moved by the scroll position:
    // `area` is the part of the document shown, `update` where it is shown.
    const double scaleX = update.width / area.width;
    const double scaleY = update.height / area.height;
    const double x0 = update.x - int(area.x * scaleX);
    const double y0 = update.y - int(area.y * scaleY);
    const double width = kDocumentWidth * scaleX;
    const double height = kDocumentHeight * scaleY;
    canvas->save();
    canvas->clipRect(update);
    // The window's back buffer keeps what was drawn before: the area is
    // cleared to the text background the host prepared, else to white.
    canvas->rectangle(update, nullptr, canvas->textBackground().value_or(kBackground));
    const std::lock_guard lock(m_rowsMutex);
    const double rowHeight = m_rows.empty() ? 0 : height / double(m_rows.size());
    const auto box = [&](std::size_t i, double left) {
        const double top = y0 + int(i * rowHeight), bottom = y0 + int((i + 1) * rowHeight);
        return tqc::draw::RectD{left, top, x0 + width - left, bottom - top};
    };
    tqc::draw::TextFormat left;
    left.vertical = tqc::draw::VAlign::Center;
    left.singleLine = true;
    tqc::draw::TextFormat right = left;
    right.horizontal = tqc::draw::HAlign::Far;
    const tqc::draw::Rgba8 colour = canvas->textColor();
    const bool running = IsRunning();
    const int decimals = m_decimals ? m_decimals->GetValue() : kDefaultDecimals;
    std::vector<std::string> values;
    values.reserve(m_rows.size());
    for (const Row& row : m_rows)
        values.push_back(running ? DisplayedValue(row.value, decimals) : kIdleValue);
    double labelWidth = 0;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const std::string& label = m_rows[i].label;
        const tqc::draw::TextExtent extent = canvas->measureText(label, m_fontSpec);
        labelWidth = std::max(labelWidth, extent.width);
        // While running an empty label is not drawn.
        if (running && (extent.width <= 0 || extent.height <= 0))
            continue;
        // In an area too narrow for both (a docked window, say) the value
        // stays whole and the label keeps the characters that fit before it,
        // a space apart from it.
        const tqc::draw::RectD row = box(i, x0);
        const double valueLeft = x0 + width - canvas->measureText(values[i], m_fontSpec).width;
        const double room = valueLeft - row.x - canvas->measureText(" ", m_fontSpec).width;
        std::string shown = label;
        while (!shown.empty() && canvas->measureText(shown, m_fontSpec).width > room) {
            // Whole characters go: a UTF-8 sequence with its leading byte.
            while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80)
                shown.pop_back();
            if (!shown.empty())
                shown.pop_back();
        }
        if (shown.empty())
            continue;
        canvas->save();
        canvas->clipRect({row.x, row.y, std::max(0.0, valueLeft - row.x), row.height});
        canvas->drawTextInBox(shown, m_fontSpec, colour, row, left);
        canvas->restore();
    }
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        canvas->drawTextInBox(values[i], m_fontSpec, colour, box(i, x0 + labelWidth), right);
    canvas->restore();
}

HWND CDisplay::CreateCustomWindow(HWND parent)
{
    if (!m_editor) {
        std::vector<std::string> labels;
        {
            const std::lock_guard lock(m_rowsMutex);
            for (const Row& row : m_rows)
                labels.push_back(row.label);
        }
        m_editor = std::make_unique<CDisplayLabelEditor>(std::move(labels));
        m_editorParent = parent;
    }
    // The dialog over this model is the editor's; there is no window of the
    // block's own to hand back.
    return nullptr;
}

void CDisplay::DestroyCustomWindow()
{
    if (!m_editor)
        return;
    {
        const std::lock_guard lock(m_rowsMutex);
        const std::vector<std::string>& labels = m_editor->Labels();
        for (std::size_t i = 0; i < m_rows.size() && i < labels.size(); ++i)
            m_rows[i].label = labels[i];
    }
    m_editor.reset();
    m_editorParent = nullptr;
    Repaint();
}

}  // namespace Qev
