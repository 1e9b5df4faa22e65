#include "catalogs/machine_learning/svm/libsvm_save.h"

#include <cerrno>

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

CLibSVMSave::~CLibSVMSave() = default;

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
    EndTake();
    m_overwrite = m_saveMode->GetValue() == defaults::kOverwrite;
    m_refused = false;
    m_openFailure.clear();
    m_file.SetOwner(this, m_ownerName);
    // A regular file only: a FIFO is not waited on, a folder or a device refused.
    const bool opened =
        m_file.Open(name, tqc::RecordingFile::Target::RegularOnly,
                    m_overwrite ? tqc::RecordingFile::Mode::Take : tqc::RecordingFile::Mode::Append);
    // A name whose folder is not there says no more than that it cannot be opened.
    if (!opened && errno != ENOENT)
        m_openFailure = m_file.Failure();
    return opened;
}

void CLibSVMSave::EndTake()
{
    if (!m_file.IsOpen())
        return;
    const bool failedBefore = m_file.Failed();
    if (!m_file.Finish() && !failedBefore)
        NotifyError("CLibSVMSave::Execute -- Cannot write the output file %s: %s.\n", m_openName.c_str(),
                    m_file.Reason().c_str());
    if (const std::string notice = m_file.TakeNotice(); !notice.empty())
        NotifyWarning("CLibSVMSave -- %s.\n", notice.c_str());
}

void CLibSVMSave::Close()
{
    const std::lock_guard<std::mutex> lock(m_fileLock);
    EndTake();
    m_name.Release();
    m_openName.clear();
    m_initialised = false;
}

bool CLibSVMSave::OnInit()
{
    try {
        m_input = GetInputDatatype<IDoubleMatrix>(kInput);
        MatrixView<double>(m_input);
        const std::lock_guard<std::mutex> lock(m_fileLock);
        const std::string name = m_fileName->GetValue();
        m_ownerName = GetBlockName();
        // One block records to a name.
        if (!m_name.Hold(name, this, m_ownerName)) {
            NotifyError("CLibSVMSave::Init -- Cannot open output file %s.\n", name.c_str());
            NotifyError("CLibSVMSave::Init -- %s.\n", m_name.Refusal().c_str());
            return false;
        }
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
        const std::lock_guard<std::mutex> lock(m_fileLock);
        if (m_openName.empty() || m_refused)
            return true;
        // Overwrite: each matrix is a take of its own.
        if (!m_file.IsOpen() && !Open(m_openName)) {
            m_refused = true;
            NotifyError("CLibSVMSave::Execute -- Cannot write the output file %s: %s.\n", m_openName.c_str(),
                        m_file.Reason().c_str());
            return true;
        }
        // Each row is a whole of the file: a write or a flush the system
        // refuses is told, and the file keeps its rows whole.
        bool written = true;
        std::string line;
        for (std::int32_t i = 0; i < input.GetRows() && written; ++i) {
            line.clear();
            AppendDataFileLine(input.GetRowData(i), input.GetCols(), line);
            written = m_file.Append(line);
            m_file.MarkWhole();
        }
        written = written && m_file.Flush();
        if (written && m_overwrite) {
            const bool whole = m_file.Finish();
            if (const std::string notice = m_file.TakeNotice(); !notice.empty())
                NotifyWarning("CLibSVMSave -- %s.\n", notice.c_str());
            written = whole;
        }
        if (!written) {
            m_refused = true;
            NotifyError("CLibSVMSave::Execute -- Cannot write the output file %s: %s.\n", m_openName.c_str(),
                        m_file.Reason().c_str());
            // What a refused take holds stays beside the file (a new name: its whole rows).
            if (m_file.IsOpen()) {
                m_file.Finish();
                if (const std::string notice = m_file.TakeNotice(); !notice.empty())
                    NotifyWarning("CLibSVMSave -- %s.\n", notice.c_str());
            }
        }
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
        // A name another block records to is not taken.
        const bool held = name == m_openName || m_name.Hold(name, this, m_ownerName);
        const std::string refusal = held ? std::string() : m_name.Refusal();
        const bool opened = held && Open(name);
        if (id == kFileNameID) {
            if (opened) {
                m_openName = name;
                return;
            }
            m_name.Hold(m_openName, this, m_ownerName);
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
            if (!refusal.empty())
                NotifyError("CLibSVMSave::OnChangedParameter -- %s.\n", refusal.c_str());
            if (!kept)
                m_openName.clear();
        } else if (id == kSaveModeID && !opened) {
            NotifyError("CLibSVMSave::OnChangedParameter -- Cannot open output file. File writing will be stopped.\n");
            m_openName.clear();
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
