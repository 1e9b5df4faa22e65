#include "catalogs/machine_learning/tools/standardize_file.h"

#include <string>

#include "common/files/files.h"
#include "sdk/block_files.h"

namespace Qev {

namespace {

using namespace ml;

constexpr const char* kReloadID = "Reload";
constexpr const char* kTrainingFileID = "TrainingSetFile";
constexpr const char* kDigitsFileID = "SdTrainingSetFile";
constexpr const char* kTextFiles = "Text files (*.txt)|*.txt|All files (*.*)|*.*||";

constexpr const char* kColumnsDiffer =
    "The input feature vector and the input training set should have the same number of columns (attributes).\n";
constexpr const char* kDigitsDiffer =
    "The input training set and its matrix of significant digits should have the same dimensions.\n";
constexpr const char* kNoSizeKept = "Cannot detect the size of matrix loaded from file. The old values will be kept.\n";
constexpr const char* kColumnsDifferKept =
    "The input feature vector and the input training set should have the same number of columns (attributes). The "
    "old values will be kept.\n";

pin_info FileName(const char* id, const char* name, const char* description)
{
    pin_info info(id);
    info.name(name).description(description);
    info.filename(true).filter(kTextFiles).save_mode(false);
    return info;
}

}  // namespace

math::ParsedMatrixFile CStandardize2Impl::ReadMatrix(const std::string& name, bool& opened)
{
    std::string bytes;
    opened = math::ReadMatrixFileBytes(name, bytes);
    if (!opened)
        return {};
    math::ParsedMatrixFile parsed = math::ParseMatrixFile(bytes);
    // A file without a matrix is told by the size message alone.
    if (parsed.skippedLines > 0 && parsed.rows > 0 && parsed.columns > 0)
        NotifyWarning("Standardize: %d lines of file %s are not rows of numbers (the first is line %d): they are "
                      "skipped.\n",
                      parsed.skippedLines, name.c_str(), parsed.firstSkippedLine);
    return parsed;
}

CStandardize2Impl::CStandardize2Impl(const OBJECT_CREATIONCTX* context) : CStandardizeBlock(context)
{
    ActivateOn({});
}

void CStandardize2Impl::InitSignature()
{
    RegisterFeatureInput();
    RegisterFeatureOutput();
    RegisterParameter(pin_info(kReloadID)
                          .name("Reload")
                          .description("Reload the training set matrix, and if required, its significant digits.")
                          .trigger_type()
                          .design_time(false));
    RegisterMode();
    m_trainingFile = RegisterStringParameter(
        FileName(kTrainingFileID, "Training set file",
                 "Path of the file containing the training set on which mean and standard deviation are computed. "
                 "Each column represents an attribute, each row represents an instance."),
        "");
}

void CStandardize2Impl::CheckSignature()
{
    BindMode();
    m_trainingFile = GetParameterDatatype<IString>(kTrainingFileID);
    m_digitsFile = Rounding() ? GetParameterDatatype<IString>(kDigitsFileID) : nullptr;
    SetActivatingInput(kFeatureInput, true);
}

void CStandardize2Impl::DoneSignature()
{
    m_mode = nullptr;
    m_trainingFile = nullptr;
    m_digitsFile = nullptr;
}

bool CStandardize2Impl::OnChangingParameter(const std::string& id, IDatatype* value)
{
    try {
        if ((id != kTrainingFileID && id != kDigitsFileID) || !IsRunning())
            return true;
        // A regular file only: a FIFO would hold the engine's thread here.
        const std::string name = interface_cast<IString>(value)->GetValue();
        if (!tqc::CheckRegularFile(name.c_str())) {
            NotifyFileFailure(*this, ("Cannot open file " + name).c_str(), name, FileUse::Read,
                              MESSAGE_LEVEL_WARNING, tqc::RegularFileFailureText(name));
            return false;
        }
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CStandardize2Impl::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kModeID) {
            if (Rounding()) {
                RegisterFeatureDigits();
                m_digitsFile = RegisterStringParameter(
                    FileName(kDigitsFileID, "Significant digits file",
                             "Path of a file containing a matrix as big as the training set, whose items are the "
                             "nunber of significant digits of each item of the training set."),
                    "");
            } else {
                RemoveInput(kFeatureDigitsInput);
                RemoveParameter(kDigitsFileID);
                m_digitsFile = nullptr;
            }
            FireSignatureChanged();
        } else if (id == kReloadID) {
            const std::lock_guard<std::mutex> lock(m_lock);
            if (!m_training)
                return;
            ReloadTraining();
            if (m_rounding)
                ReloadDigits();
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

bool CStandardize2Impl::LoadAtInit(const std::string& name, bool digits, const char* readError,
                                   counted<IDatatype>& loaded)
{
    const char* classID = digits ? kIntMatrix : kDoubleMatrix;
    bool opened = false;
    const math::ParsedMatrixFile parsed = ReadMatrix(name, opened);
    if (!opened) {
        NotifyFileFailure(*this, ("Cannot open file " + name).c_str(), name, FileUse::Read, MESSAGE_LEVEL_WARNING);
        return false;
    }
    if (parsed.rows == 0 || parsed.columns == 0) {
        NotifyWarning("Cannot detect the size of matrix loaded from file %s\n", name.c_str());
        return false;
    }
    if (!digits && parsed.columns != FeatureColumns()) {
        NotifyError("%s", kColumnsDiffer);
        return false;
    }
    if (digits && (parsed.rows != m_rows || parsed.columns != FeatureColumns())) {
        NotifyError("%s", kDigitsDiffer);
        return false;
    }
    loaded = NewDatatype<IDatatype>(kKernel, classID);
    InitMatrix(loaded.get(), classID, parsed.rows, parsed.columns);
    if (!loaded->UnserializeFromText(parsed.text.c_str())) {
        NotifyError("%s", readError);
        loaded = {};
        return false;
    }
    if (!digits)
        m_rows = parsed.rows;
    return true;
}

bool CStandardize2Impl::OnInit()
{
    try {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_training = {};
        m_digits = {};
        if (!BindFeature())
            return false;
        if (!LoadAtInit(m_trainingFile->GetValue(), false, "Error in reading training set from file.\n",
                        m_training))
            return false;
        if (m_rounding && !LoadAtInit(m_digitsFile->GetValue(), true,
                                      "Error in reading significant digits of training set from file.\n", m_digits)) {
            m_training = {};
            return false;
        }
        StartStandardizing(FeatureColumns());
        m_reloaded = false;
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        m_training = {};
        m_digits = {};
        return false;
    }
}

counted<IDatatype> CStandardize2Impl::ReadForReload(const std::string& name, bool digits)
{
    bool opened = false;
    const math::ParsedMatrixFile parsed = ReadMatrix(name, opened);
    if (parsed.rows == 0 || parsed.columns == 0) {
        NotifyWarning("%s", kNoSizeKept);
        return {};
    }
    if (parsed.columns != FeatureColumns()) {
        NotifyError("%s", kColumnsDifferKept);
        return {};
    }
    if (digits && parsed.rows != m_rows) {
        NotifyError("%s", kDigitsDiffer);
        return {};
    }
    const char* classID = digits ? kIntMatrix : kDoubleMatrix;
    counted<IDatatype> loaded = NewDatatype<IDatatype>(kKernel, classID);
    InitMatrix(loaded.get(), classID, parsed.rows, parsed.columns);
    if (!loaded->UnserializeFromText(parsed.text.c_str())) {
        NotifyError(digits ? "Error in reading new significant digits from file. The old values will be kept.\n"
                           : "Error in reading new training set from file. The old values will be kept.\n");
        return {};
    }
    return loaded;
}

void CStandardize2Impl::ReloadTraining()
{
    counted<IDatatype> loaded = ReadForReload(m_trainingFile->GetValue(), false);
    if (!loaded)
        return;
    m_rows = MatrixView<double>(loaded.get()).GetRows();
    m_training = loaded;
    m_reloaded = true;
}

void CStandardize2Impl::ReloadDigits()
{
    counted<IDatatype> loaded = ReadForReload(m_digitsFile ? m_digitsFile->GetValue() : "", true);
    if (!loaded)
        return;
    m_digits = loaded;
    m_reloaded = true;
}

bool CStandardize2Impl::OnExecute()
{
    try {
        const std::lock_guard<std::mutex> lock(m_lock);
        // A training set reloaded without its digits may hold more rows than
        // they do: the step reports it, leaves the output as it was and is
        // tried again at the next activation.
        Standardize(MatrixView<double>(m_training.get()), m_rows,
                    m_digits ? &MatrixView<std::int32_t>(m_digits.get()) : nullptr, m_reloaded);
        m_reloaded = false;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CStandardize2Impl::OnDone()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    ReleasePins();
    m_training = {};
    m_digits = {};
}

}  // namespace Qev
