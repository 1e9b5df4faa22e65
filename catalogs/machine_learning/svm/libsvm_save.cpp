#include "catalogs/machine_learning/svm/libsvm_save.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "catalogs/machine_learning/ml_messages.h"
#include "catalogs/machine_learning/svm/svm_library.h"
#include "common/files/files.h"

namespace Qev {

namespace {

using namespace ml;
namespace defaults = libsvm_save_defaults;

constexpr const char* kInput = "InputMatrix";
constexpr const char* kFileNameID = "FileName";
constexpr const char* kSaveModeID = "SaveMode";
constexpr const char* kTextFiles = "Text files (*.txt)|*.txt|All files (*.*)|*.*||";

}  // namespace

CLibSVMSave::CLibSVMSave(const OBJECT_CREATIONCTX* context) : CMachineLearningBlock(context) { ActivateOn({}); }

CLibSVMSave::~CLibSVMSave() { Close(); }

void CLibSVMSave::InitSignature()
{
    RegisterKernelInput(
        pin_info(kInput).name(IDS_LIBSVMSAVE_INPUT).description(IDS_LIBSVMSAVE_INPUT_DESCRIPTION).required(true),
        kDoubleMatrix);
    pin_info file(kFileNameID);
    file.name(IDS_LIBSVMSAVE_FILE).description(IDS_LIBSVMSAVE_FILE_DESCRIPTION);
    file.filename(true).filter(kTextFiles).save_mode(true);
    m_fileName = RegisterStringParameter(file, defaults::kFileName);
    pin_info mode(kSaveModeID);
    mode.name(IDS_LIBSVMSAVE_SAVE_MODE).description(IDS_LIBSVMSAVE_SAVE_MODE_DESCRIPTION);
    mode.combo({"Append", "Overwrite"}, true, true);
    m_saveMode = RegisterIntParameter(mode, defaults::kSaveMode);
    SetActivatingInput(kInput, true);
}

void CLibSVMSave::CheckSignature()
{
    GetInputSignature(kInput);
    m_fileName = GetParameterDatatype<IString>(kFileNameID);
    m_saveMode = GetParameterDatatype<IInt>(kSaveModeID);
    SetActivatingInput(kInput, true);
}

void CLibSVMSave::DoneSignature()
{
    m_fileName = nullptr;
    m_saveMode = nullptr;
}

bool CLibSVMSave::Open(const std::string& name)
{
    if (m_file)
        std::fclose(m_file);
    // A regular file only: a FIFO is not waited on, a folder or a device refused.
    m_file = tqc::OpenRegularFileForWriting(name.c_str(), m_saveMode->GetValue() != defaults::kOverwrite);
    if (!m_file)
        m_openFailure = tqc::RegularFileRefusal(name);
    return m_file != nullptr;
}

void CLibSVMSave::Close()
{
    const std::lock_guard<std::mutex> lock(m_fileLock);
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_initialised = false;
}

bool CLibSVMSave::OnInit()
{
    try {
        m_input = GetInputDatatype<IDoubleMatrix>(kInput);
        MatrixView<double>(m_input);
        const std::lock_guard<std::mutex> lock(m_fileLock);
        const std::string name = m_fileName->GetValue();
        if (!Open(name)) {
            NotifyError("CLibSVMSave::Init -- Cannot open output file %s.\n", name.c_str());
            if (!m_openFailure.empty())
                NotifyError("CLibSVMSave::Init -- %s.\n", m_openFailure.c_str());
            return false;
        }
        m_openName = name;
        m_initialised = true;
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CLibSVMSave::OnExecute()
{
    try {
        const IMatrix<double>& input = MatrixView<double>(m_input);
        std::string text;
        for (std::int32_t i = 0; i < input.GetRows(); ++i)
            AppendDataFileLine(input.GetRowData(i), input.GetCols(), text);
        const std::lock_guard<std::mutex> lock(m_fileLock);
        if (!m_file)
            return true;
        const bool overwrite = m_saveMode->GetValue() == defaults::kOverwrite;
        if (overwrite)
            std::rewind(m_file);
        // Each matrix goes to the disk whole: a write or a flush the system
        // refuses is told, and the rows appended so far are kept whole.
        const off_t before = ::ftello(m_file);
        errno = 0;
        const bool written = std::fwrite(text.data(), 1, text.size(), m_file) == text.size();
        const bool flushed = std::fflush(m_file) == 0;
        if (!written || !flushed) {
            const int error = errno ? errno : EIO;
            std::clearerr(m_file);
            if (!overwrite && before >= 0 && ::ftruncate(::fileno(m_file), before) == 0)
                ::fseeko(m_file, before, SEEK_SET);
            NotifyError("CLibSVMSave::Execute -- Cannot write the output file %s: %s.\n", m_openName.c_str(),
                        std::strerror(error));
            return true;
        }
        // What an earlier, longer matrix left beyond this one goes.
        if (overwrite && ::ftruncate(::fileno(m_file), static_cast<off_t>(text.size())) != 0)
            NotifyError("CLibSVMSave::Execute -- Cannot cut the output file %s after the new data.\n",
                        m_openName.c_str());
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CLibSVMSave::OnChangedParameter(const std::string& id)
{
    try {
        const std::lock_guard<std::mutex> lock(m_fileLock);
        if (!m_initialised)
            return;
        const std::string name = m_fileName->GetValue();
        const bool opened = Open(name);
        if (id == kFileNameID) {
            if (opened) {
                m_openName = name;
                return;
            }
            const bool kept = Open(m_openName);
            m_fileName->SetValue(m_openName.c_str());
            NotifyParameterValueChanged(kFileNameID, m_fileName);
            if (kept)
                NotifyError("CLibSVMSave::OnChangedParameter -- Cannot open output file %s. The old file will be "
                            "kept.\n",
                            name.c_str());
            else
                NotifyError("CLibSVMSave::OnChangedParameter -- Cannot open output file. File writing will be "
                            "stopped.\n");
        } else if (id == kSaveModeID && !opened) {
            NotifyError("CLibSVMSave::OnChangedParameter -- Cannot open output file. File writing will be stopped.\n");
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

void CLibSVMSave::OnDone()
{
    Close();
    m_input = nullptr;
}

}  // namespace Qev
