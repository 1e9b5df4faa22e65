#include "catalogs/imaging/shapes/shape_routines.h"

#include <cstring>

#include "kernel/patch/patch_model_support.h"
#include "qev/IGeometric2D.h"
#include "qev/IInitInfos.h"
#include "qev/IPatchModelServices.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input_blob";
constexpr const char* kDirectionID = "scan_direction";

}  // namespace

bool ClassOffersShape2D(IKernelServices* services, const char* catalogID, const char* classID)
{
    IDatatypeClass* elementClass = PatchModelServices(services).GetDatatypeClass(catalogID, classID);
    const IObjectClassReferenceCollection* interfaces = elementClass ? elementClass->GetInterfaces() : nullptr;
    const std::int32_t count = interfaces ? interfaces->GetCount() : 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const IObjectClassReference* reference = interfaces->GetAt(i);
        if (!reference || std::strcmp(reference->GetCatalogID(), "base") != 0)
            continue;
        if (std::strcmp(reference->GetClassID(), geometric_interface_ids::kShape2DInt) == 0 ||
            std::strcmp(reference->GetClassID(), geometric_interface_ids::kShape2DDouble) == 0)
            return true;
    }
    return false;
}

CLineHistogramBlock::CLineHistogramBlock(const OBJECT_CREATIONCTX* context, const char* outputID)
    : CImagingBlock(context), m_outputID(outputID)
{
    ActivateOn({kInputID});
}

void CLineHistogramBlock::RegisterBlobAndHistogram(const char* outputDescription)
{
    RegisterInput(pin_info(kInputID).name("Input Blob").description("Input silhouette of the image.").blob2d_type());
    RegisterKernelOutput(pin_info(m_outputID).name("Output Histogram").description(outputDescription), "int-matrix");
    pin_info direction(kDirectionID);
    direction.name("Scan direction").description("Scan Direction").run_time(false);
    direction.combo({"Vertical", "Horizontal"}, true, true);
    m_directionParameter = RegisterIntParameter(direction, kVertical);
}

void CLineHistogramBlock::CheckBlobAndHistogram()
{
    GetInputSignature(kInputID);
    GetOutputSignature(m_outputID);
    m_directionParameter = GetParameterDatatype<IInt>(kDirectionID);
}

void CLineHistogramBlock::DoneSignature() { m_directionParameter = nullptr; }

bool CLineHistogramBlock::OnInit()
{
    try {
        m_input = GetInputDatatype<IBlob2D>(kInputID);
        m_output = GetOutputDatatype<IDatatype>(m_outputID);
        m_matrix = interface_cast<IMatrix<std::int32_t>>(m_output);
        m_input->GetImageSize(&m_imageWidth, &m_imageHeight);
        m_direction = m_directionParameter->GetValue();
        counted<IMatrixInitInfo> shape = NewInitInfo<IMatrixInitInfo>("kernel", "int-matrix");
        shape->rows = 1;
        shape->columns = m_direction != kVertical ? m_imageHeight : m_imageWidth;
        m_output->Done();
        m_output->Init(shape.get());
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

void CLineHistogramBlock::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
    m_matrix = nullptr;
}

void CLineHistogramBlock::WriteLines(std::int32_t origin, const std::int32_t* measures, std::int32_t count)
{
    m_matrix->SetInt(0);
    const std::int64_t columns = m_matrix->GetCols();
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int64_t cell = std::int64_t(origin) + i;
        if (cell >= 0 && cell < columns)
            m_matrix->SetValue(0, static_cast<std::int32_t>(cell), measures[i]);
    }
    Stamp(m_output);
}

}  // namespace Qev
