#include "catalogs/base_audio/files/load_markers.h"

#include "catalogs/base_audio/files/file_streams.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

namespace {
constexpr const char* kFilename = "filename";
constexpr const char* kMarkers = "output_markers";
constexpr const char* kFormatted = "formatted_markers";
}  // namespace

CLoadMarkers::CLoadMarkers(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
}

void CLoadMarkers::InitSignature()
{
    pin_info filename(kFilename);
    filename.name("Filename").description("Name of the file to be read");
    filename.filename(true).filter("Labels(*txt)|*.txt|All files (*.*)|*.*||").save_mode(false);
    m_filename = RegisterStringParameter(filename, "");
    RegisterKernelOutput(pin_info(kMarkers).name("Markers").description("List of markers of the file"), "list");
    RegisterKernelOutput(pin_info(kFormatted)
                             .name("Formatted markers")
                             .description("List of markers formatted as a human readible string"),
                         "string");
}

void CLoadMarkers::CheckSignature()
{
    m_filename = GetParameterDatatype<IString>(kFilename);
    GetOutputSignature(kMarkers);
    GetOutputSignature(kFormatted);
}

bool CLoadMarkers::OnInit()
{
    m_list = GetOutputDatatype<IList>(kMarkers);
    counted<IListInitInfo> info = NewInitInfo<IListInitInfo>("kernel", "list");
    info->SetCatalogID("kernel");
    info->SetClassID("time");
    m_list->Done();
    m_list->Init(info.get());
    if (!std::string(m_filename->GetValue()).empty())
        RequestActivation();
    m_reload = true;
    m_markings.clear();
    m_text = GetOutputDatatype<IString>(kFormatted);
    return true;
}

void CLoadMarkers::OnChangedParameter(const std::string& id)
{
    if (!IsRunning() || id != kFilename)
        return;
    // The next activation clears the markings and reads the file.
    m_reload = true;
    RequestActivation();
}

void CLoadMarkers::ReadMarkings(const std::string& path)
{
    std::ifstream in = base_audio::OpenBinaryStream(path);
    if (!in.is_open())
        return;
    base_audio::MarkerFile file;
    try {
        file = base_audio::ReadMarkerFile(in);
    } catch (const base_audio::UnsupportedEncoding& e) {
        throw CLogicExceptionImpl("%s", e.what());
    }
    // Both kinds of refused lines, in the order of the file.
    auto notUtf8 = file.notUtf8Lines.begin();
    auto bad = file.badLines.begin();
    while (notUtf8 != file.notUtf8Lines.end() || bad != file.badLines.end()) {
        if (bad == file.badLines.end() || (notUtf8 != file.notUtf8Lines.end() && *notUtf8 < *bad))
            NotifyWarning("Line %d of the marker file is not UTF-8 text: it is skipped\n", *notUtf8++);
        else
            NotifyWarning("Error parsing file at line %d\n", *bad++);
    }
    m_markings = std::move(file.markings);
}

bool CLoadMarkers::OnExecute()
{
    const TIME now = Now();
    if (m_reload.exchange(false)) {
        const std::string path = m_filename->GetValue();
        m_markings.clear();
        try {
            if (!path.empty())
                ReadMarkings(path);
        } catch (...) {
            // Tried again by the next activation.
            m_reload = true;
            throw;
        }
    }
    m_list->Clear();
    counted<ITime> start = NewDatatype<ITime>("kernel", "time");
    for (const base_audio::Marking& marking : m_markings) {
        start->SetValue(base_audio::SecondsToTicks(marking.start));
        m_list->PushBack(start.get());
    }
    m_list->SetCreationTime(now);
    m_text->SetValue(base_audio::FormatMarkings(m_markings).c_str());
    m_text->SetCreationTime(now);
    return true;
}

void CLoadMarkers::OnDone()
{
    m_list = nullptr;
    m_text = nullptr;
    m_reload = false;
    m_markings.clear();
}

}  // namespace Qev
