#include "catalogs/base_math/vector/vectors_from_file.h"
#include "sdk/block_files.h"

namespace Qev {

using namespace math;

template <class T, class M, class MI>
CVectorsFromFileImpl<T, M, MI>::CVectorsFromFileImpl(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({});
    m_initInfo = NewInitInfo<MI>(kKernel, ElementTraits<T>::matrixClass);
}

template <class T, class M, class MI>
void CVectorsFromFileImpl<T, M, MI>::InitSignature()
{
    RegisterKernelInput(pin_info("input").name("Input").description(
                            "Input row number. The row number is zero-based, i.e., number 0 refers to the first line "
                            "of the file"),
                        "int");
    SetActivatingInput("input", true);
    pin_info name("filename");
    name.name("Filename").description("The name of the file containing the vectors").run_time(true);
    name.filename(true)
        .filter("Text files (*.txt)|*.txt|CSV files (*.csv)|*.csv|All files (*.*)|*.*||")
        .save_mode(false);
    m_fileName = RegisterStringParameter(name, "");
    pin_info bounds("out_of_bounds_mode");
    bounds.name("Out of bounds mode")
        .description("Specifies how the block behaves when the input number is not valis, i.e., it refer to a row "
                     "number which does not exist. Possible values are:\r\n * Loop: when the row number exceeds the "
                     "end of file, the block starts again from the beginning. If the row number is below zero, the "
                     "block starts from the end of the file\r\n * Saturate: the input number is constrained to a "
                     "valid range, i.e., if the value exceeds the end of file, the last row is given as output; if "
                     "the row number is less than 0, the first row is given as output\r\n * No output: if the input "
                     "number is not included in the valid range, no output will be given")
        .combo({"Loop", "Saturate", "No output"}, true, true);
    m_outOfBounds = RegisterIntParameter(bounds, kLoop);
    GetParameterSignature("out_of_bounds_mode")->SetGroupIndex(1);
    pin_info size("vectors_size_mode");
    size.name("Vectors size mode")
        .description("Specifies how the block determines the size of the output vector (i.e., the number of "
                     "columns).\r\n * Auto: the size is automatically read from the file. This implies that the "
                     "filename must be non empty during initialization\r\n * Custom: the size is specified by the "
                     "user by means of an additional parameter\r\n")
        .run_time(false)
        .combo({"Auto", "Custom"}, true, true);
    m_sizeMode = RegisterIntParameter(size, kAuto);
    GetParameterSignature("vectors_size_mode")->SetGroupIndex(2);
    m_enableRowCount = RegisterBoolParameter(
        pin_info("enable_num_rows_output")
            .name("Enable Num Rows Output")
            .description("Specifies whether to enable an output which provides the number or rows of the matrix")
            .run_time(false),
        false);
    RegisterKernelOutput(pin_info("output").name("output").description("Output vector"), ElementTraits<T>::matrixClass);
}

template <class T, class M, class MI>
void CVectorsFromFileImpl<T, M, MI>::DeclareCustomSize()
{
    pin_info size("custom_vector_size");
    size.name("Custom vector size").description("The size of the vectors (i.e., the number of columns)");
    size.int_domain(true).lower_bound(1, true);
    m_customSize = RegisterIntParameter(size, 1);
    GetParameterSignature("custom_vector_size")->SetGroupIndex(2);
}

template <class T, class M, class MI>
void CVectorsFromFileImpl<T, M, MI>::DeclareRowCount()
{
    RegisterKernelOutput(pin_info("num_rows").name("Num rows").description("Number of rows"), "int");
}

template <class T, class M, class MI>
void CVectorsFromFileImpl<T, M, MI>::CheckSignature()
{
    m_fileName = GetParameterDatatype<IString>("filename");
    m_sizeMode = GetParameterDatatype<IInt>("vectors_size_mode");
    m_outOfBounds = GetParameterDatatype<IInt>("out_of_bounds_mode");
    m_customSize = m_sizeMode->GetValue() == kCustom ? GetParameterDatatype<IInt>("custom_vector_size") : nullptr;
    m_enableRowCount = GetParameterDatatype<IBool>("enable_num_rows_output");
    if (m_enableRowCount->GetValue())
        GetOutputSignature("num_rows");
    GetInputSignature("input");
    GetOutputSignature("output");
    SetActivatingInput("input", true);
}

template <class T, class M, class MI>
void CVectorsFromFileImpl<T, M, MI>::DoneSignature()
{
    m_fileName = nullptr;
    m_sizeMode = nullptr;
    m_customSize = nullptr;
    m_outOfBounds = nullptr;
    m_enableRowCount = nullptr;
}

template <class T, class M, class MI>
void CVectorsFromFileImpl<T, M, MI>::OnChangedParameter(const std::string& id)
{
    if (IsRunning())
        return;
    try {
        if (id == "vectors_size_mode") {
            if (m_sizeMode->GetValue() == kAuto) {
                RemoveParameter("custom_vector_size");
                m_customSize = nullptr;
            } else if (m_sizeMode->GetValue() == kCustom) {
                DeclareCustomSize();
            }
            FireSignatureChanged();
        } else if (id == "enable_num_rows_output") {
            if (m_enableRowCount->GetValue())
                DeclareRowCount();
            else
                Signature().RemoveOutput("num_rows");
            FireSignatureChanged();
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

template <class T, class M, class MI>
void CVectorsFromFileImpl<T, M, MI>::OpenFile()
{
    const std::string name = m_fileName->GetValue();
    if (name.empty())
        return;
    if (!m_file.Open(name))
        NotifyFileFailure(*this, ("Failed to open file \"" + name + "\"").c_str(), name);
}

template <class T, class M, class MI>
bool CVectorsFromFileImpl<T, M, MI>::OnInit()
{
    m_file.FreeBuffer();
    m_size = 0;
    const std::int32_t mode = m_sizeMode->GetValue();
    if (mode == kAuto) {
        OpenFile();
        if (m_file.ColumnCount() < 1) {
            NotifyError("%s", "Cannot automatically find the number of columns from file\n");
            return false;
        }
        m_size = m_file.ColumnCount();
    } else if (mode == kCustom) {
        m_size = GetParameterDatatype<IInt>("custom_vector_size")->GetValue();
    }
    if (m_size < 1) {
        NotifyError("%s", "Invalid vector size\n");
        return false;
    }
    m_initInfo->rows = 1;
    m_initInfo->columns = m_size;
    m_output = GetOutputDatatype<M>("output");
    m_output->Init(m_initInfo.get());
    m_input = GetInputDatatype<IInt>("input");
    m_rowCount = m_enableRowCount->GetValue() ? GetOutputDatatype<IInt>("num_rows") : nullptr;
    return true;
}

template <class T, class M, class MI>
std::int64_t CVectorsFromFileImpl<T, M, MI>::RowFor(std::int64_t r, std::int64_t n, std::int32_t mode)
{
    switch (mode) {
    case kLoop:
        if (r >= n)
            r %= n;
        else if (r < 0)
            r = (n + r % n) % n;
        break;
    case kSaturate: r = r < 0 ? 0 : (r >= n ? n - 1 : r); break;
    default: break;
    }
    return r < 0 || r >= n ? -1 : r;
}

template <class T, class M, class MI>
bool CVectorsFromFileImpl<T, M, MI>::OnExecute()
{
    if (!m_file.IsOpen())
        OpenFile();
    if (!m_file.IsOpen())
        return true;
    if (m_rowCount) {
        m_rowCount->SetValue(m_file.RowCount());
        Stamp(m_rowCount);
    }
    if (m_file.RowCount() == 0)
        return true;
    const std::int64_t row = RowFor(m_input->GetValue(), m_file.RowCount(), m_outOfBounds->GetValue());
    if (row < 0)
        return true;
    IMatrix<T>& output = MatrixView<T>(m_output);
    if (!m_file.ReadRow(static_cast<std::int32_t>(row), output.GetData(), m_size))
        return true;
    Stamp(m_output);
    return true;
}

template <class T, class M, class MI>
void CVectorsFromFileImpl<T, M, MI>::OnDone()
{
    m_output = nullptr;
    m_input = nullptr;
    m_rowCount = nullptr;
    m_file.Close();
    m_file.FreeBuffer();
}

template class CVectorsFromFileImpl<int, IIntMatrix, IIntMatrixInitInfo>;
template class CVectorsFromFileImpl<double, IDoubleMatrix, IDoubleMatrixInitInfo>;

}  // namespace Qev
