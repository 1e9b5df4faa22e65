#pragma once
// The mixer layer under the mixer device: the machine's mixers by index, the
// capabilities of each (a product name and a number of destination lines),
// and an open mixer's destinations, the sources of each destination and the
// controls of every line and source, read as records. A fader takes one
// unsigned 32-bit value of the device's scale 0 .. kMixerFullScale, which the
// layer maps onto the control's own range; a switch takes on or off.
//
// The machine's layer is ALSA's simple mixer (alsa_mixer.cpp): a mixer is a
// card, its two destinations the playback and the capture side, the sources
// of a side its simple elements, and the controls of an element a volume (a
// fader) and a switch where it has them. Tests script the layer instead
// (CScriptedMixerBackend below): mixers described by the test, every value
// written recorded.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Qev::system {

// The value a fader set to 1.0 receives.
inline constexpr std::uint32_t kMixerFullScale = 65520;

struct MixerCapabilities {
    std::string productName;
    std::uint32_t destinations = 0;
};

enum class MixerControlKind { kFader, kSwitch, kOther };

// A destination or a source of an open mixer.
struct MixerLineRecord {
    std::uint32_t id = 0;  // the layer's own
    std::string name;
    std::string shortName;
    std::uint32_t sources = 0;  // destinations only
    std::uint32_t controls = 0;
};

struct MixerControlRecord {
    std::uint32_t id = 0;  // the layer's own
    MixerControlKind kind = MixerControlKind::kOther;
    std::string name;
    std::string shortName;
};

// An open mixer; destroying it closes the mixer. Failures give false with the
// layer's error code.
class IMixerConnection {
public:
    virtual ~IMixerConnection() = default;
    virtual MixerLineRecord Destination(std::uint32_t destination) = 0;
    virtual bool Source(std::uint32_t destination, std::uint32_t source, MixerLineRecord& record,
                        std::uint32_t& error) = 0;
    // All controls of the line or source, in the layer's order.
    virtual bool Controls(const MixerLineRecord& line, std::vector<MixerControlRecord>& controls) = 0;
    virtual bool SetValue(const MixerControlRecord& control, std::uint32_t value, std::uint32_t& error) = 0;
    virtual bool SetSwitch(const MixerControlRecord& control, bool on, std::uint32_t& error) = 0;
};

// The mixers of the machine.
class IMixerBackend {
public:
    virtual ~IMixerBackend() = default;
    virtual std::int32_t GetMixerCount() = 0;
    // The capabilities of the mixer; false with the layer's error code when the query fails.
    virtual bool GetCapabilities(std::int32_t index, MixerCapabilities& capabilities, std::uint32_t& error) = 0;
    // The mixer opened; null with the layer's error code when it cannot be.
    virtual std::unique_ptr<IMixerConnection> Open(std::int32_t index, std::uint32_t& error) = 0;
};

// ---- The scripted layer ----------------------------------------------------------

struct ScriptedMixerControl {
    ScriptedMixerControl() = default;
    // A short name left empty is the name.
    ScriptedMixerControl(MixerControlKind kind_, std::string name_, std::string shortName_ = {})
        : kind(kind_), name(std::move(name_)), shortName(shortName_.empty() ? name : std::move(shortName_))
    {
    }

    MixerControlKind kind = MixerControlKind::kFader;
    std::string name;
    std::string shortName;
    std::uint32_t setError = 0;  // setting it fails with this code
};

struct ScriptedMixerLine {
    ScriptedMixerLine() = default;
    explicit ScriptedMixerLine(std::string name_, std::vector<ScriptedMixerControl> controls_ = {},
                               std::vector<ScriptedMixerLine> sources_ = {})
        : name(std::move(name_)), shortName(name), controls(std::move(controls_)), sources(std::move(sources_))
    {
    }

    std::string name;
    std::string shortName;
    std::vector<ScriptedMixerControl> controls;
    std::vector<ScriptedMixerLine> sources;  // of a destination
    std::uint32_t infoError = 0;             // a source whose record cannot be read
    bool controlsFail = false;               // its controls cannot be read
};

struct ScriptedMixer {
    ScriptedMixer() = default;
    ScriptedMixer(std::optional<MixerCapabilities> capabilities_, std::uint32_t error_)
        : capabilities(std::move(capabilities_)), error(error_)
    {
    }

    // None: the capability query fails with the error code.
    std::optional<MixerCapabilities> capabilities;
    std::uint32_t error = 0;
    // The destinations; a mixer of more destinations than described has
    // empty lines for the others.
    std::vector<ScriptedMixerLine> lines;
    std::uint32_t openError = 0;  // opening fails with this code
};

// The mixer described with its lines (their count its destinations).
inline ScriptedMixer DescribedMixer(const std::string& product, std::vector<ScriptedMixerLine> lines)
{
    ScriptedMixer mixer(MixerCapabilities{product, static_cast<std::uint32_t>(lines.size())}, 0);
    mixer.lines = std::move(lines);
    return mixer;
}

// What a test asks of the scripted layer.
class IScriptedMixers {
public:
    // How many times the mixer was opened, and whether it is open now (0 and
    // false for an index the layer does not have).
    virtual int Openings(std::int32_t index) = 0;
    virtual bool IsOpen(std::int32_t index) = 0;
    // Every value written since the last call, in order, as
    // "<line>/<control>=<value>" or "<line>/<source>/<control>=<value>"
    // (a switch writes 1 or 0).
    virtual std::vector<std::string> TakeWritten() = 0;

protected:
    ~IScriptedMixers() = default;
};

class CScriptedMixerBackend final : public IMixerBackend, public IScriptedMixers {
public:
    using Mixer = ScriptedMixer;
    // Every value written is also appended, one line each, to the file of
    // `recordPath` when it is not empty.
    explicit CScriptedMixerBackend(std::vector<Mixer> mixers, std::string recordPath = {});
    std::int32_t GetMixerCount() override { return static_cast<std::int32_t>(m_mixers.size()); }
    bool GetCapabilities(std::int32_t index, MixerCapabilities& capabilities, std::uint32_t& error) override;
    std::unique_ptr<IMixerConnection> Open(std::int32_t index, std::uint32_t& error) override;

    int Openings(std::int32_t index) override;
    bool IsOpen(std::int32_t index) override;
    std::vector<std::string> TakeWritten() override;

    // A connection's report of one value written, and of its closing.
    void Written(const std::string& entry);
    void Closed(std::int32_t index);

private:
    const std::vector<Mixer> m_mixers;
    const std::string m_recordPath;
    std::mutex m_lock;
    std::vector<int> m_openings;
    std::vector<bool> m_open;
    std::vector<std::string> m_written;
};

// The scripted layer of a description file: one item a line,
//   mixer <product>
//   line <name>[|<short name>]       a destination of the last mixer
//   source <name>[|<short name>]     a source of the last destination
//   fader|switch|other <name>[|<short name>]   a control of the last line or source
//   record <path>                    where every value written is appended
// (a short name left out is the name; blank lines and lines from "#" are skipped).
std::shared_ptr<CScriptedMixerBackend> ReadScriptedMixers(const std::string& path);

// Installs scripted mixers in place of the machine's (the mixers described,
// every value written recorded) and answers them. The module's implementation
// part exports it as QevSystem_ScriptMixers; a test reaches it with dlsym.
using ScriptMixersFunction = IScriptedMixers* (*)(const std::vector<ScriptedMixer>& mixers);
inline constexpr const char* kScriptMixersExport = "QevSystem_ScriptMixers";

}  // namespace Qev::system
