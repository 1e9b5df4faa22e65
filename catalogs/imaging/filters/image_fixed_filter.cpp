#include "catalogs/imaging/filters/image_fixed_filter.h"

#include <algorithm>
#include <string>

#include "kernel/patch/patch_model_support.h"
#include "sdk/color_models.h"
#include "qev/IInitInfos.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input_video_stream";
constexpr const char* kOutputID = "output_video_stream";
constexpr const char* kFilterID = "filter";
constexpr const char* kKernelID = "filter_kernel";
constexpr const char* kDivisorID = "divisor";

// The module's texts of the block's pins.
enum : int {
    IDS_OUTPUT_DESCRIPTION = 114,
    IDS_OUTPUT = 1549,
    IDS_FILTER = 1597,
    IDS_KERNEL = 1598,
};

// The combo's items, with the reach of each fixed filter around a pixel.
struct FixedFilter {
    const char* name;
    std::int32_t reach;
};
constexpr FixedFilter kFilters[CImageFixedFilter::kFilterCount] = {
    {"Prewitt Horizontal", 1}, {"Prewitt Vertical", 1}, {"Sobel Horizontal", 1}, {"Sobel Vertical", 1},
    {"Roberts Down", 1},       {"Roberts Up", 1},       {"Laplace 3x3", 1},      {"Laplace 5x5", 2},
    {"Gauss 3x3", 1},          {"Gauss 5x5", 2},        {"Hi pass 3x3", 1},      {"Hi pass 5x5", 2},
    {"Low pass 3x3", 1},       {"Low pass 5x5", 2},     {"Sharpen", 1},          {"Generic", 0},
};

bool IsOddPositive(std::int32_t n) { return n > 0 && n % 2 == 1; }

}  // namespace

CImageFixedFilter::CImageFixedFilter(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    counted<IMatrixInitInfo> size = NewInitInfo<IMatrixInitInfo>("kernel", "double-matrix");
    size->rows = kDefaultKernelRows;
    size->columns = kDefaultKernelColumns;
    m_kernelInfo = counted<IDatatypeInitInfo>(size.get());
    ActivateOn({kInputID});
}

void CImageFixedFilter::InitSignature()
{
    pin_info input(kInputID);
    input.name("image input").description("image input");
    input.required_interfaces(true).add("base", image_interface_ids::kImageFilter).image_roi().scalar_arith_op_double();
    RegisterInput(input);
    RegisterKernelOutput(pin_info(kOutputID).name(IDS_OUTPUT).description(IDS_OUTPUT_DESCRIPTION).inherited_id(kInputID),
                         "generic_datatype");

    pin_info filter(kFilterID);
    filter.name(IDS_FILTER).description(IDS_FILTER);
    combo_layout& items = filter.combo(kFilterCount, true, true);
    for (std::int32_t value = 0; value < kFilterCount; ++value)
        items.item(value, kFilters[value].name);
    RegisterParameter(filter);

    RegisterParameter(pin_info(kKernelID)
                          .name(IDS_KERNEL)
                          .description(IDS_KERNEL)
                          .double_matrix_type()
                          .init_info(m_kernelInfo.get())
                          .run_time_init_info(true));
    RegisterParameter(pin_info(kDivisorID).name("Divisor").description("Divisor").int_type());
    BindParameters();
}

void CImageFixedFilter::BindParameters()
{
    m_filter = GetParameterDatatype<IInt>(kFilterID);
    m_kernel = interface_cast<IMatrix<double>>(GetParameterDatatype<IDatatype>(kKernelID));
    m_divisor = GetParameterDatatype<IInt>(kDivisorID);
}

void CImageFixedFilter::DoneSignature()
{
    m_filter = nullptr;
    m_kernel = nullptr;
    m_divisor = nullptr;
}

void CImageFixedFilter::CheckSignature()
{
    GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
    BindParameters();
}

bool CImageFixedFilter::OnChangingParameter(const std::string& id, IDatatype* value)
{
    if (id != kKernelID)
        return true;
    const auto* kernel = dynamic_cast<const IMatrix<double>*>(value);
    return kernel && IsOddPositive(kernel->GetRows()) && IsOddPositive(kernel->GetCols());
}

bool CImageFixedFilter::OnInit()
{
    try {
        m_input = GetInputDatatype<IDatatype>(kInputID);
        m_inputRoi = interface_cast<IImageRoi>(m_input);
        m_output = TakeInputClass(kOutputID, m_input);
        auto* info = interface_cast<IBaseImageInitInfo>(m_input->GetInitInfo());
        m_output->Done();
        m_output->Init(info);
        m_width = info->GetWidth();
        m_height = info->GetHeight();
        m_alpha = GetColorModelChannels(info->GetColorModel()) == 4;
        m_outputFilter = interface_cast<IImageFilter>(m_output);
        m_outputFixed = dynamic_cast<IImageOptimizedFilter*>(m_output);
        m_outputRoi = interface_cast<IImageRoi>(m_output);
        m_outputScalar = interface_cast<IScalarArithOpDouble>(m_output);
        // An image class without the fixed filters is refused with the
        // filter asked, where every activation failed with "NOT IMPLEMENTED YET".
        const std::int32_t filter = m_filter->GetValue();
        if (!m_outputFixed && filter >= 0 && filter < kGeneric) {
            const IObjectClass* type = m_output->GetClass();
            NotifyError("The images of class %s have no fixed filters: the filter \"%s\" cannot run on them (the "
                        "Generic filter, with a kernel, can)",
                        type ? type->GetID() : "?", kFilters[filter].name);
            return false;
        }
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CImageFixedFilter::PrepareBorder(ROI_2D_INT rect, std::int32_t bx, std::int32_t by)
{
    // The input's region is cleared (outside it the output keeps what it
    // holds: a new image's black). A four-channel picture keeps its alpha in
    // the cleared strip as where it is filtered: the input's samples come
    // first (a kernel of one element), the clearing leaves alpha.
    m_outputRoi->SetRoi(rect);
    if (m_alpha) {
        const double identity = 1.0;
        m_outputFilter->Filter(m_input, &identity, 1, 1, 1);
    }
    m_outputScalar->SetDouble(0.0);
    if (rect.x <= bx - 1) {
        rect.width -= bx;
        rect.x += bx;
    }
    if (rect.y <= by - 1) {
        rect.height -= by;
        rect.y += by;
    }
    // A region that reaches into the right or bottom band ends before it.
    if (rect.x + rect.width > m_width - bx)
        rect.width = m_width - bx - rect.x;
    if (rect.y + rect.height > m_height - by)
        rect.height = m_height - by - rect.y;
    rect.width = std::max(rect.width, 0);
    rect.height = std::max(rect.height, 0);
    m_outputRoi->SetRoi(rect);
}

void CImageFixedFilter::RunFixed(std::int32_t filter)
{
    if (!m_outputFixed)
        throw CLogicExceptionImpl("NOT IMPLEMENTED YET");
    IImageOptimizedFilter& f = *m_outputFixed;
    switch (filter) {
    case kPrewittHoriz: f.FilterPrewittHoriz(m_input); break;
    case kPrewittVert: f.FilterPrewittVert(m_input); break;
    case kSobelHoriz: f.FilterSobelHoriz(m_input); break;
    case kSobelVert: f.FilterSobelVert(m_input); break;
    case kRobertsDown: f.FilterRobertsDown(m_input); break;
    case kRobertsUp: f.FilterRobertsUp(m_input); break;
    case kLaplace3x3: f.FilterLaplace3x3(m_input); break;
    case kLaplace5x5: f.FilterLaplace5x5(m_input); break;
    case kGauss3x3: f.FilterGauss3x3(m_input); break;
    case kGauss5x5: f.FilterGauss5x5(m_input); break;
    case kHipass3x3: f.FilterHipass3x3(m_input); break;
    case kHipass5x5: f.FilterHipass5x5(m_input); break;
    case kLowpass3x3: f.FilterLowpass3x3(m_input); break;
    case kLowpass5x5: f.FilterLowpass5x5(m_input); break;
    default: f.FilterSharpen(m_input); break;
    }
}

bool CImageFixedFilter::OnExecute()
{
    try {
        ROI_2D_INT rect{};
        m_inputRoi->GetRoi(&rect);
        const std::int32_t filter = m_filter->GetValue();
        if (filter < 0 || filter >= kFilterCount)
            return true;
        if (filter == kGeneric) {
            const std::int32_t rows = m_kernel->GetRows(), columns = m_kernel->GetCols();
            PrepareBorder(rect, columns / 2, rows / 2);
            m_outputFilter->Filter(m_input, m_kernel->GetData(), rows, columns, m_divisor->GetValue());
        } else {
            const std::int32_t reach = kFilters[filter].reach;
            PrepareBorder(rect, reach, reach);
            RunFixed(filter);
        }
        m_outputRoi->SetRoi(rect);
        m_output->SetCreationTime(Now());
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CImageFixedFilter::OnDone()
{
    m_input = nullptr;
    m_inputRoi = nullptr;
    m_output = nullptr;
    m_outputFilter = nullptr;
    m_outputFixed = nullptr;
    m_outputRoi = nullptr;
    m_outputScalar = nullptr;
}

}  // namespace Qev
