#include "catalogs/base_math/matrix/matrix_file_reader.h"

#include <functional>
#include <type_traits>

#include "catalogs/base_math/math_messages.h"
#include "kernel/objects/sdk_utilities.h"
#include "sdk/block_files.h"

namespace Qev {

template <class M, class I>
CMatrixFromFileImpl<M, I>::CMatrixFromFileImpl(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({}, true);
    IEventBasedActivationInfo* events = GetSchedulingInfo()->GetEventBasedActivationInfo();
    events->AddKernelEvent(math::kKernel, "patch-start");
    events->AddKernelEvent(math::kKernel, "clock-tick");
    m_initInfo = NewInitInfo<I>(math::kKernel, std::is_same_v<M, IIntMatrix> ? math::kIntMatrix : math::kDoubleMatrix);
}

template <class M, class I>
void CMatrixFromFileImpl<M, I>::InitSignature()
{
    pin_info name("filename");
    name.name(math::IDS_READ_FILE).description(math::IDS_READ_FILE_DESCRIPTION).design_time(true).run_time(true);
    name.filename(true).filter(math::IDS_READ_FILTER).save_mode(false);
    m_fileName = RegisterStringParameter(name, "");

    pin_info mode("matrixfromfile_sizemode");
    mode.name("Size mode")
        .description("Specifies how the block determines the size of the output matrix (i.e., the number of "
                     "rows/columns).\r\n * Auto: the size is automatically read from the file. This implies that "
                     "the filename must be non empty during initialization\r\n * Custom: the size is specified by "
                     "the user by means of an additional parameters\r\n")
        .design_time(true)
        .run_time(false)
        .combo({"Auto", "Custom"}, true, true);
    m_sizeMode = RegisterIntParameter(mode, kAuto);
    GetParameterSignature("matrixfromfile_sizemode")->SetGroupIndex(2);

    RegisterParameter(pin_info("reload")
                          .name(math::IDS_READ_RELOAD)
                          .description(math::IDS_READ_RELOAD_DESCRIPTION)
                          .type_catalog_id(math::kKernel)
                          .type_class_id("trigger")
                          .design_time(false)
                          .run_time(true));
    RegisterKernelOutput(pin_info("value").name(math::IDS_READ_OUTPUT).description(math::IDS_READ_OUTPUT_DESCRIPTION),
                         std::is_same_v<M, IIntMatrix> ? math::kIntMatrix : math::kDoubleMatrix);
}

template <class M, class I>
void CMatrixFromFileImpl<M, I>::DeclareCustomSize()
{
    const auto size = [this](const char* id, const char* name, const char* description) {
        pin_info info(id);
        info.name(name).description(description).design_time(true).run_time(false);
        info.int_domain(true).lower_bound(1, true);
        RegisterIntParameter(info, kDefaultCustomSize);
        GetParameterSignature(id)->SetGroupIndex(2);
    };
    size("matrixfromfile_rows", "Custom matrix size rows", "The matrix number of rows");
    size("matrixfromfile_columns", "Custom matrix size columns", "The matrix number of columns");
}

template <class M, class I>
void CMatrixFromFileImpl<M, I>::DoneSignature()
{
    m_fileName = nullptr;
    m_sizeMode = nullptr;
}

template <class M, class I>
void CMatrixFromFileImpl<M, I>::CheckSignature()
{
    m_fileName = GetParameterDatatype<IString>("filename");
    GetParameterDatatype<ITrigger>("reload");
    m_sizeMode = GetParameterDatatype<IInt>("matrixfromfile_sizemode");
    if (m_sizeMode->GetValue() == kCustom) {
        GetParameterDatatype<IInt>("matrixfromfile_rows");
        GetParameterDatatype<IInt>("matrixfromfile_columns");
    }
    GetOutputSignature("value");
}

template <class M, class I>
void CMatrixFromFileImpl<M, I>::OnChangedParameter(const std::string& id)
{
    try {
        if (id == "reload" || id == "filename") {
            m_reloadPending = true;
            RequestActivation();
        }
        if (IsRunning() || id != "matrixfromfile_sizemode")
            return;
        const std::int32_t mode = m_sizeMode->GetValue();
        if (mode == kAuto) {
            RemoveParameter("matrixfromfile_rows");
            RemoveParameter("matrixfromfile_columns");
        } else if (mode == kCustom) {
            DeclareCustomSize();
        }
        FireSignatureChanged();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

template <class M, class I>
bool CMatrixFromFileImpl<M, I>::ReadFile(const std::string& name, std::string& bytes)
{
    if (name.empty()) {
        NotifyError("ReadMatrixFromFile: file name not provided\n");
        return false;
    }
    if (!math::ReadMatrixFileBytes(name, bytes)) {
        NotifyFileFailure(*this, ("ReadMatrixFromFile: error opening file " + name).c_str(), name, FileUse::Read,
                          MESSAGE_LEVEL_ERROR, tqc::RegularFileFailureText(name));
        return false;
    }
    return true;
}

template <class M, class I>
bool CMatrixFromFileImpl<M, I>::OnInit()
{
    m_reportedFailure.clear();
    try {
        m_sizeMode = GetParameterDatatype<IInt>("matrixfromfile_sizemode");
        if (m_sizeMode->GetValue() == kCustom) {
            m_initInfo->rows = GetParameterDatatype<IInt>("matrixfromfile_rows")->GetValue();
            m_initInfo->columns = GetParameterDatatype<IInt>("matrixfromfile_columns")->GetValue();
        } else {
            const std::string name = m_fileName->GetValue();
            std::string bytes;
            if (!ReadFile(name, bytes))
                return false;
            const math::ParsedMatrixFile parsed = math::ParseMatrixFile(bytes);
            // A negative size from the size line cannot size a matrix either.
            if (parsed.rows <= 0 || parsed.columns <= 0) {
                NotifyError("ReadMatrixFromFile: cannot detect the size of matrix loaded from file %s\n", name.c_str());
                return false;
            }
            m_initInfo->rows = parsed.rows;
            m_initInfo->columns = parsed.columns;
        }
        m_output = GetOutputDatatype<M>("value");
        m_output->Init(m_initInfo.get());
        m_reloadPending = true;
        return true;
    } catch (const ILogicException& e) {
        NotifyError(LoadResourceString(math::IDS_READ_FAILED).c_str(), e.GetDescription());
        return false;
    }
}

template <class M, class I>
void CMatrixFromFileImpl<M, I>::ReportParseFailure(const std::string& text, const std::string& bytes)
{
    const std::string failure = text + '\0' + std::to_string(std::hash<std::string>{}(bytes));
    if (failure == m_reportedFailure)
        return;
    m_reportedFailure = failure;
    NotifyError("%s", text.c_str());
}

template <class M, class I>
bool CMatrixFromFileImpl<M, I>::OnExecute()
{
    if (!m_reloadPending.exchange(false))
        return true;
    const std::string name = m_fileName->GetValue();
    std::string bytes;
    if (!ReadFile(name, bytes))
        return true;
    math::ParsedMatrixFile parsed;
    try {
        parsed = math::ParseMatrixFile(bytes);
    } catch (const IException& e) {
        // Tried again at the next activation, reported once.
        m_reloadPending = true;
        ReportParseFailure(e.GetDescription(), bytes);
        return false;
    }
    m_reportedFailure.clear();
    if (parsed.rows != m_initInfo->rows || parsed.columns != m_initInfo->columns) {
        NotifyError("ReadMatrixFromFile: custom size does not match the size of matrix loaded from file %s\n",
                    name.c_str());
        return true;
    }
    // The matrix's own parser changes no item unless the whole text converts;
    // a file it refuses is said once, with the item that it refuses.
    if (m_output->UnserializeFromText(parsed.text.c_str())) {
        Stamp(m_output);
        return true;
    }
    m_reloadPending = true;
    ReportParseFailure("ReadMatrixFromFile: the matrix of file " + name + " is not kept: " +
                           math::FirstRefusedItem(parsed.text, std::is_same_v<M, IIntMatrix>) +
                           "; the matrix keeps its earlier values\n",
                       bytes);
    return false;
}

template class CMatrixFromFileImpl<IDoubleMatrix, IDoubleMatrixInitInfo>;
template class CMatrixFromFileImpl<IIntMatrix, IIntMatrixInitInfo>;

}  // namespace Qev
