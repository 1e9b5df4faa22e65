#include "catalogs/base_strings/read_string_from_file.h"

#include <algorithm>

#include "common/files/files.h"
#include "qev/IPropertyContainer.h"

namespace Qev {

using namespace strings;

std::string strings::TextFromFileBytes(const std::string& bytes)
{
    std::string text;
    text.reserve(bytes.size() + 1);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        text += bytes[i];
    }
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    return text;
}

std::optional<std::string> strings::ReadTextFile(const std::string& name, std::int64_t maxBytes)
{
    if (name.empty())
        return std::nullopt;
    std::string bytes;
    if (!tqc::ReadRegularFile(name.c_str(), bytes, static_cast<std::uint64_t>(std::max<std::int64_t>(maxBytes, 0)))) {
        if (GetLastError() == ERROR_FILE_TOO_LARGE)
            throw CLogicExceptionImpl("ReadStringFromfile: the file %s is larger than %lld bytes", name.c_str(),
                                      static_cast<long long>(maxBytes));
        return std::nullopt;
    }
    return TextFromFileBytes(bytes);
}

CReadStringFromFile::CReadStringFromFile(const OBJECT_CREATIONCTX* context) : CStringsBlock(context)
{
    ActivateOn({}, true);
}

void CReadStringFromFile::InitSignature()
{
    RegisterKernelOutput(pin_info("output_string").name("OutString").description("Output string from file."),
                         "string");
    pin_info name("par_file_name");
    name.name("FileName").description("Text file name.").design_time(true).run_time(true);
    name.filename(true).filter("Text files (*.txt)|*.txt").save_mode(false);
    m_fileName = RegisterStringParameter(name, "");
    RegisterParameter(pin_info("par_reload")
                          .name("Reload")
                          .description("Reloads file and generates againg the output.")
                          .type_catalog_id(kKernel)
                          .type_class_id("trigger")
                          .design_time(true)
                          .run_time(true));
    m_reload = GetParameterDatatype<ITrigger>("par_reload");
}

void CReadStringFromFile::CheckSignature()
{
    m_fileName = GetParameterDatatype<IString>("par_file_name");
    m_reload = GetParameterDatatype<ITrigger>("par_reload");
    GetOutputSignature("output_string");
}

void CReadStringFromFile::OnChangedParameter(const std::string& id)
{
    if (!IsRunning())
        return;
    if (id == "par_file_name" || id == "par_reload")
        RequestActivation();
}

bool CReadStringFromFile::OnInit()
{
    return GuardInit([&] {
        m_output = GetOutputDatatype<IString>("output_string");
        GetSchedulingInfo()->GetEventBasedActivationInfo()->AddKernelEvent(kKernel, "patch-start");
        return true;
    });
}

std::int64_t CReadStringFromFile::MaxFileBytes()
{
    auto* properties = dynamic_cast<IPropertyContainer*>(GetKernelServices());
    if (properties && properties->HasProperty(kKernel, kMaxFileSizeProperty))
        return properties->GetPropertyInt64(kKernel, kMaxFileSizeProperty);
    return kDefaultMaxFileBytes;
}

bool CReadStringFromFile::OnExecute()
{
    return GuardExecute([&] {
        const std::optional<std::string> text = ReadTextFile(m_fileName->GetValue(), MaxFileBytes());
        if (!text)
            return true;
        m_output->SetValue(text->c_str());
        Stamp(m_output);
        return true;
    });
}

}  // namespace Qev
