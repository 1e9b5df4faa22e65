#include "catalogs/base_math/matrix/matrix_file_writer.h"

#include <cerrno>
#include <stdexcept>

#include "catalogs/base_math/math_messages.h"
#include "catalogs/base_math/matrix/matrix_text_file.h"
#include "common/files/files.h"
#include "kernel/objects/sdk_utilities.h"

namespace Qev {

namespace {

// The texts of the two writers, by string id.
struct WriterTexts {
    int filter, fileName, fileDescription, input, inputDescription, failed;
};
template <class T>
constexpr WriterTexts kTexts = {math::IDS_WRITE_DOUBLE_FILTER, math::IDS_WRITE_DOUBLE_FILE,
                                math::IDS_WRITE_DOUBLE_FILE_DESCRIPTION, math::IDS_WRITE_DOUBLE_INPUT,
                                math::IDS_WRITE_DOUBLE_INPUT_DESCRIPTION, math::IDS_WRITE_DOUBLE_FAILED};
template <>
constexpr WriterTexts kTexts<int> = {math::IDS_WRITE_INT_FILTER, math::IDS_WRITE_INT_FILE,
                                     math::IDS_WRITE_INT_FILE_DESCRIPTION, math::IDS_WRITE_INT_INPUT,
                                     math::IDS_WRITE_INT_INPUT_DESCRIPTION, math::IDS_WRITE_INT_FAILED};

}  // namespace

template <class T>
CMatrixToFileImpl<T>::CMatrixToFileImpl(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({});
}

template <class T>
void CMatrixToFileImpl<T>::InitSignature()
{
    const WriterTexts& texts = kTexts<T>;
    pin_info name("filename");
    name.name(texts.fileName).description(texts.fileDescription).design_time(true).run_time(true);
    name.filename(true).filter(texts.filter).save_mode(true);
    m_fileName = RegisterStringParameter(name, "");
    RegisterKernelInput(pin_info("value").name(texts.input).description(texts.inputDescription).required(true),
                        math::ElementTraits<T>::matrixClass);
    SetActivatingInput("value", true);
}

template <class T>
void CMatrixToFileImpl<T>::CheckSignature()
{
    m_fileName = GetParameterDatatype<IString>("filename");
    GetInputSignature("value");
    SetActivatingInput("value", true);
}

template <class T>
bool CMatrixToFileImpl<T>::OnInit()
{
    try {
        m_input = GetInputDatatype<IDatatype>("value");
        m_matrix = &math::MatrixView<T>(m_input);
        return true;
    } catch (const ILogicException& e) {
        NotifyError(LoadResourceString(kTexts<T>.failed).c_str(), e.GetDescription());
        return false;
    }
}

template <class T>
void CMatrixToFileImpl<T>::WriteMatrixFile()
{
    char* body = m_input->SerializeAsText();
    const std::string text = math::MatrixFileText(m_matrix->GetRows(), m_matrix->GetCols(), body ? body : "");
    m_input->FreeSerializeText(body);
    const std::string name = m_fileName->GetValue();
    if (name.empty())
        return;
    if (!math::WriteMatrixFileText(name, text))
        throw CStdExceptionImpl(std::runtime_error(tqc::FileFailureText("Failed to open file", name, errno)));
}

template <class T>
bool CMatrixToFileImpl<T>::OnExecute()
{
    // A file that cannot be written is the block's error, told once while
    // it repeats (the block's repeat filter), not an error of every Execute.
    try {
        WriteMatrixFile();
    } catch (const IException& e) {
        NotifyError("%s\n", e.GetDescription());
    }
    return true;
}

template class CMatrixToFileImpl<double>;
template class CMatrixToFileImpl<int>;

}  // namespace Qev
