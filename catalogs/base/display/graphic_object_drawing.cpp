#include "catalogs/base/display/graphic_object_drawing.h"

#include <algorithm>
#include <cstdio>

#include "catalogs/base/base_messages.h"
#include "sdk/block_limits.h"
#include "sdk/color_models.h"

namespace Qev {

using namespace base;

namespace {

constexpr const char* kImage = "InputImage";
constexpr const char* kOutput = "Output";
constexpr const char* kInputCount = "nInput";
constexpr const char* kQuality = "Quality";
constexpr const char* kDrawUnchanged = "draw_unchanged_parameters";

std::string ObjectID(std::int32_t index)
{
    char id[32];
    std::snprintf(id, sizeof id, "InputGraphicObject%02d", index);
    return id;
}

}  // namespace

CDrawGraphicObjectImpl::CDrawGraphicObjectImpl(const OBJECT_CREATIONCTX* context) : CImageBlock(context)
{
    ActivateOn({kImage});
}

void CDrawGraphicObjectImpl::AddInput(std::int32_t index)
{
    const std::string id = ObjectID(index);
    pin_info object(id);
    object.name(IDS_DRAW_OBJECT).description(IDS_DRAW_OBJECT_DESCRIPTION).required(true).read_write(false);
    object.type_catalog_id("kernel").type_class_id("generic_datatype");
    object.required_interfaces(false).add("base", "drawing");
    RegisterInput(object);
    SetActivatingInput(id.c_str(), true);
}

void CDrawGraphicObjectImpl::InitSignature()
{
    RegisterInput(pin_info(kImage).name(IDS_DRAW_IMAGE).description(IDS_DRAW_IMAGE_DESCRIPTION).image_type().required(true));
    AddInput(0);
    RegisterOutput(pin_info(kOutput)
                       .name(IDS_DRAW_OUTPUT)
                       .description(IDS_DRAW_OUTPUT_DESCRIPTION)
                       .image_type()
                       .inplace_id(kImage));
    pin_info count(kInputCount);
    count.name(IDS_DRAW_INPUTS).description(IDS_DRAW_INPUTS_DESCRIPTION).run_time(false);
    count.int_domain(true).lower_bound(1, true).upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    m_inputCount = RegisterIntParameter(count, kDefaultInputs);
    m_inputs = kDefaultInputs;
    pin_info quality(kQuality);
    quality.name(IDS_DRAW_QUALITY).description(IDS_DRAW_QUALITY_DESCRIPTION).design_time(true).run_time(true);
    quality.combo({"High quality", "Medium quality", "Low quality"}, true, true);
    m_qualityParameter = RegisterIntParameter(quality, kDefaultQuality);
    m_drawUnchanged = RegisterBoolParameter(
        pin_info(kDrawUnchanged)
            .name("Draw Unchanged Datatypes")
            .description("If set to true, each time the block is activated it draws all inputs, regardless of "
                         "whether they are changed or not (this is the old behaviour). If false (default "
                         "behaviour), only changed datatypes are drawn."),
        false);
}

void CDrawGraphicObjectImpl::CheckSignature()
{
    Checked([&] {
        m_drawUnchanged = GetParameterDatatype<IBool>(kDrawUnchanged);
        m_inputCount = GetParameterDatatype<IInt>(kInputCount);
        m_inputs = std::max(m_inputCount->GetValue(), 1);
        m_qualityParameter = GetParameterDatatype<IInt>(kQuality);
        for (std::int32_t i = 0; i < m_inputs; ++i) {
            const std::string id = ObjectID(i);
            if (!GetInputSignature(id.c_str())->GetRequiredInterfaces()->Contains("base", "drawing"))
                throw CLogicExceptionImpl("The graphic object input %s does not require the drawing interface.",
                                          id.c_str());
            SetActivatingInput(id.c_str(), true);
        }
        GetInputSignature(kImage);
        GetInPlaceOutputSignature(kOutput, kImage);
    });
}

void CDrawGraphicObjectImpl::DoneSignature()
{
    m_inputCount = m_qualityParameter = nullptr;
    m_drawUnchanged = nullptr;
}

void CDrawGraphicObjectImpl::OnChangedParameter(const std::string& id)
{
    try {
        if (IsRunning()) {
            if (id == kQuality && m_background) {
                m_quality = m_qualityParameter->GetValue();
                UpdateDrawingMode();
            }
            return;
        }
        if (id != kInputCount)
            return;
        ResizeNumberedInputs(m_inputs, std::max(m_inputCount->GetValue(), 1), [&](std::int32_t i) { AddInput(i); },
                             ObjectID);
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

void CDrawGraphicObjectImpl::UpdateDrawingMode()
{
    m_layout = ImageLayout::Of(*m_background);
    m_convert = false;
    const bool bytes = m_layout.pixelModel == PIXEL_MODEL_8U;
    m_format = bytes ? DrawingFormatOf(m_layout.colorModel) : -1;
    if (m_format == DRAWING_FORMAT_GREY) {
        // Grey pixels are drawn by the library's own rasteriser only.
        m_quality = 0;
    } else if (m_format < 0) {
        m_format = DRAWING_FORMAT_BGR;
        m_convert = true;
        if (!m_working)
            m_working = NewDatatype<IImage>("base", "image");
        counted<IImageInitInfo> info = NewInitInfo<IImageInitInfo>("base", "image");
        info->SetColorModel(COLOR_MODEL_BGR);
        info->SetPixelModel(PIXEL_MODEL_8U);
        info->SetWidth(m_layout.width);
        info->SetHeight(m_layout.height);
        info->SetStepSize(0);
        Reinitialise(*m_working, info.get());
    }
}

bool CDrawGraphicObjectImpl::OnInit()
{
    return Guarded(
        [&] {
            m_background = GetInputDatatype<IImage>(kImage);
            m_drawings.assign(std::size_t(m_inputs), nullptr);
            m_objects.assign(std::size_t(m_inputs), InputWatch{});
            for (std::int32_t i = 0; i < m_inputs; ++i) {
                const std::string id = ObjectID(i);
                auto* drawing = dynamic_cast<IDrawing*>(GetInputDatatype<IDatatype>(id.c_str()));
                if (!drawing)
                    throw CCastExceptionImpl();
                m_drawings[std::size_t(i)] = drawing;
                m_objects[std::size_t(i)].Bind(GetInputSignature(id.c_str()));
            }
            GetOutputDatatype<IImage>(kOutput);
            m_quality = m_qualityParameter->GetValue();
            UpdateDrawingMode();
            return true;
        },
        false);
}

void CDrawGraphicObjectImpl::DrawObjects(IImage& surface, bool drawUnchanged)
{
    for (std::size_t i = 0; i < m_drawings.size(); ++i) {
        // Every input's watch takes its new value, drawn or not.
        const bool fresh = m_objects[i].Fresh();
        if (!drawUnchanged && !fresh)
            continue;
        // A new object on the input is drawn through its own interface.
        if (auto* drawing = m_objects[i].Get<IDrawing>())
            m_drawings[i] = drawing;
        m_drawings[i]->Draw(surface.GetBuffer(), m_layout.width, m_layout.height, surface.GetStep(), m_format,
                            m_quality);
    }
}

bool CDrawGraphicObjectImpl::OnExecute()
{
    return Guarded(
        [&] {
            const bool drawUnchanged = m_drawUnchanged->GetValue();
            if (ImageLayout::Of(*m_background) != m_layout) {
                m_quality = m_qualityParameter->GetValue();
                UpdateDrawingMode();
            }
            if (m_convert) {
                auto& working = dynamic_cast<IImageConversion&>(*m_working);
                working.Convert(m_background, INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 1);
                DrawObjects(*m_working, drawUnchanged);
                dynamic_cast<IImageConversion&>(*m_background)
                    .Convert(m_working.get(), INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 1);
            } else {
                DrawObjects(*m_background, drawUnchanged);
            }
            Stamp(m_background);
            return true;
        },
        true);
}

void CDrawGraphicObjectImpl::OnDone()
{
    m_drawings.clear();
    m_objects.clear();
    m_background = nullptr;
}

}  // namespace Qev
