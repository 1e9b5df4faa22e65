#include <fstream>
#include <sstream>
#include <utility>

#include "catalogs/system/devices/device_backends.h"
#include "catalogs/system/devices/mixer_layer.h"

namespace Qev::system {

namespace {

// A destination's own record id; a source's is (destination << 16) | source.
constexpr std::uint32_t kDestinationMark = 0xFFFF;

std::uint32_t LineID(std::uint32_t destination, std::uint32_t source) { return (destination << 16) | source; }

MixerLineRecord RecordOf(const ScriptedMixerLine& line, std::uint32_t id)
{
    MixerLineRecord record;
    record.id = id;
    record.name = line.name;
    record.shortName = line.shortName;
    record.sources = static_cast<std::uint32_t>(line.sources.size());
    record.controls = static_cast<std::uint32_t>(line.controls.size());
    return record;
}

class CScriptedConnection final : public IMixerConnection {
public:
    CScriptedConnection(CScriptedMixerBackend& layer, std::int32_t index, const ScriptedMixer& mixer)
        : m_layer(layer), m_index(index), m_mixer(mixer)
    {
    }
    ~CScriptedConnection() override { m_layer.Closed(m_index); }

    MixerLineRecord Destination(std::uint32_t destination) override
    {
        if (destination >= m_mixer.lines.size())
            return {};
        return RecordOf(m_mixer.lines[destination], LineID(destination, kDestinationMark));
    }
    bool Source(std::uint32_t destination, std::uint32_t source, MixerLineRecord& record,
                std::uint32_t& error) override
    {
        const ScriptedMixerLine* line = SourceAt(destination, source);
        if (!line || line->infoError) {
            error = line ? line->infoError : 1;
            return false;
        }
        record = RecordOf(*line, LineID(destination, source));
        return true;
    }
    bool Controls(const MixerLineRecord& record, std::vector<MixerControlRecord>& controls) override
    {
        const std::uint32_t destination = record.id >> 16;
        const std::uint32_t source = record.id & 0xFFFF;
        const bool own = source == kDestinationMark;
        const ScriptedMixerLine* line =
            own ? (destination < m_mixer.lines.size() ? &m_mixer.lines[destination] : nullptr)
                : SourceAt(destination, source);
        if (!line || line->controlsFail)
            return false;
        std::string path = destination < m_mixer.lines.size() ? m_mixer.lines[destination].name : std::string();
        if (!own)
            path += "/" + line->name;
        controls.clear();
        for (const ScriptedMixerControl& control : line->controls) {
            MixerControlRecord written;
            written.id = static_cast<std::uint32_t>(m_controls.size());
            written.kind = control.kind;
            written.name = control.name;
            written.shortName = control.shortName;
            controls.push_back(written);
            m_controls.push_back({path + "/" + control.name, control.setError});
        }
        return true;
    }
    bool SetValue(const MixerControlRecord& control, std::uint32_t value, std::uint32_t& error) override
    {
        return Write(control, value, error);
    }
    bool SetSwitch(const MixerControlRecord& control, bool on, std::uint32_t& error) override
    {
        return Write(control, on ? 1u : 0u, error);
    }

private:
    struct Control {
        std::string path;
        std::uint32_t setError;
    };

    const ScriptedMixerLine* SourceAt(std::uint32_t destination, std::uint32_t source) const
    {
        if (destination >= m_mixer.lines.size() || source >= m_mixer.lines[destination].sources.size())
            return nullptr;
        return &m_mixer.lines[destination].sources[source];
    }
    bool Write(const MixerControlRecord& record, std::uint32_t value, std::uint32_t& error)
    {
        if (record.id >= m_controls.size()) {
            error = 1;
            return false;
        }
        const Control& control = m_controls[record.id];
        if (control.setError) {
            error = control.setError;
            return false;
        }
        m_layer.Written(control.path + "=" + std::to_string(value));
        return true;
    }

    CScriptedMixerBackend& m_layer;
    std::int32_t m_index;
    const ScriptedMixer& m_mixer;
    std::vector<Control> m_controls;
};

// "<name>[|<short name>]"
std::pair<std::string, std::string> Names(const std::string& text)
{
    const std::size_t bar = text.find('|');
    if (bar == std::string::npos)
        return {text, text};
    return {text.substr(0, bar), text.substr(bar + 1)};
}

}  // namespace

CScriptedMixerBackend::CScriptedMixerBackend(std::vector<Mixer> mixers, std::string recordPath)
    : m_mixers(std::move(mixers)), m_recordPath(std::move(recordPath)), m_openings(m_mixers.size(), 0),
      m_open(m_mixers.size(), false)
{
}

bool CScriptedMixerBackend::GetCapabilities(std::int32_t index, MixerCapabilities& capabilities, std::uint32_t& error)
{
    const Mixer& mixer = m_mixers.at(static_cast<std::size_t>(index));
    if (!mixer.capabilities) {
        error = mixer.error;
        return false;
    }
    capabilities = *mixer.capabilities;
    return true;
}

std::unique_ptr<IMixerConnection> CScriptedMixerBackend::Open(std::int32_t index, std::uint32_t& error)
{
    const auto at = static_cast<std::size_t>(index);
    const Mixer& mixer = m_mixers.at(at);
    std::lock_guard guard(m_lock);
    ++m_openings[at];
    if (mixer.openError) {
        error = mixer.openError;
        return nullptr;
    }
    m_open[at] = true;
    return std::make_unique<CScriptedConnection>(*this, index, mixer);
}

int CScriptedMixerBackend::Openings(std::int32_t index)
{
    std::lock_guard guard(m_lock);
    const auto at = static_cast<std::size_t>(index);
    return index >= 0 && at < m_openings.size() ? m_openings[at] : 0;
}

bool CScriptedMixerBackend::IsOpen(std::int32_t index)
{
    std::lock_guard guard(m_lock);
    const auto at = static_cast<std::size_t>(index);
    return index >= 0 && at < m_open.size() && m_open[at];
}

std::vector<std::string> CScriptedMixerBackend::TakeWritten()
{
    std::lock_guard guard(m_lock);
    return std::exchange(m_written, {});
}

void CScriptedMixerBackend::Written(const std::string& entry)
{
    std::lock_guard guard(m_lock);
    m_written.push_back(entry);
    if (!m_recordPath.empty())
        std::ofstream(m_recordPath, std::ios::app) << entry << '\n' << std::flush;
}

void CScriptedMixerBackend::Closed(std::int32_t index)
{
    std::lock_guard guard(m_lock);
    m_open.at(static_cast<std::size_t>(index)) = false;
}

std::shared_ptr<CScriptedMixerBackend> ReadScriptedMixers(const std::string& path)
{
    std::vector<ScriptedMixer> mixers;
    std::string record;
    std::ifstream file(path);
    // Where the next source and control go.
    ScriptedMixerLine* line = nullptr;
    ScriptedMixerLine* holder = nullptr;
    for (std::string text; std::getline(file, text);) {
        if (text.empty() || text[0] == '#')
            continue;
        const std::size_t blank = text.find(' ');
        const std::string keyword = text.substr(0, blank);
        const std::string rest = blank == std::string::npos ? std::string() : text.substr(blank + 1);
        const auto [name, shortName] = Names(rest);
        if (keyword == "mixer") {
            mixers.push_back(DescribedMixer(rest, {}));
            line = holder = nullptr;
        } else if (keyword == "line" && !mixers.empty()) {
            ScriptedMixer& mixer = mixers.back();
            mixer.lines.emplace_back(name);
            mixer.lines.back().shortName = shortName;
            mixer.capabilities->destinations = static_cast<std::uint32_t>(mixer.lines.size());
            line = holder = &mixer.lines.back();
        } else if (keyword == "source" && line) {
            line->sources.emplace_back(name);
            line->sources.back().shortName = shortName;
            holder = &line->sources.back();
        } else if ((keyword == "fader" || keyword == "switch" || keyword == "other") && holder) {
            const MixerControlKind kind = keyword == "fader"    ? MixerControlKind::kFader
                                          : keyword == "switch" ? MixerControlKind::kSwitch
                                                                : MixerControlKind::kOther;
            holder->controls.emplace_back(kind, name, shortName);
        } else if (keyword == "record") {
            record = rest;
        }
    }
    return std::make_shared<CScriptedMixerBackend>(std::move(mixers), std::move(record));
}

}  // namespace Qev::system

extern "C" __attribute__((visibility("default"))) Qev::system::IScriptedMixers* QevSystem_ScriptMixers(
    const std::vector<Qev::system::ScriptedMixer>& mixers)
{
    auto scripted = std::make_shared<Qev::system::CScriptedMixerBackend>(mixers);
    Qev::system::SetMixerBackend(scripted);
    return scripted.get();
}
