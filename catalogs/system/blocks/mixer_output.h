#pragma once
// OSAudioMixerOutput ("mixer_output"): drives the faders and switches of a
// mixer (devices/mixer_device.h) from the patch, writing every input to its
// control each time one of them changes.
//
// Parameters (all design time only):
//   device   (string, empty: the default mixer): the virtual name of the mixer
//   line     (int, combo of the mixer's line names, kept in [0, lines)):
//            disabled when the mixer has no line
//   source   (int, combo of the chosen line's source names, kept in
//            [0, sources)): disabled when the line has no source
//   use_line (bool, false): the controls are the line's rather than the source's
// Inputs: one per control of the chosen line or source, in the mixer's
//   order, named "0", "1", ... after the control (its short name the
//   description): a double in [0, 1] for a fader, a bool for a switch, any
//   datatype (ignored) for another control; each activates the block.
// No outputs.
//
// The parameters and inputs follow the mixer at design time: changing
// "device" renews the lines, "line" the sources, "source" and "use_line" the
// controls, each change announced by one signature-changed event at most;
// a failure is posted as an Error (3031, 3032, 3033) when a parameter change
// started the update, and is silent while the signature is made or checked.
// Init fails when the chosen line or source is disabled.
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/system/devices/mixer_device.h"
#include "sdk/catalog_block.h"

namespace Qev::system {

class CMixerOutputImpl final : public CCatalogBlock {
public:
    explicit CMixerOutputImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // The mixer that the "device" parameter names ("Invalid type cast.\n"
    // when it is no mixer).
    IMixerDevice* FindDevice();
    // The three updates; each opens the mixer itself unless it is given one.
    void UpdateLines(bool notify);
    void UpdateSources(bool notify, IMixerDevice* device);
    void UpdateControls(bool notify, IMixerDevice* device);
    // The parameter enabled exactly when there are texts, and then its combo
    // filled with them, its domain [0, count) and its value kept in it;
    // whether a text or the count changed.
    bool OfferChoices(const char* id, IInt* value, const std::vector<std::string>& texts);
    // The line or source that the parameters choose, or null.
    IMixerDeviceControls* ChosenHolder(IMixerDevice& device) const;

    IString* m_device = nullptr;
    IInt* m_line = nullptr;
    IInt* m_source = nullptr;
    IBool* m_useLine = nullptr;
    // The holder the last controls update chose, with the opening of the
    // device it belongs to.
    const IMixerDeviceControls* m_holder = nullptr;
    const IMixerDevice* m_holderDevice = nullptr;
    std::uint64_t m_holderOpening = 0;
    // From Init to Done: the open mixer, the holder, the control inputs.
    IMixerDevice* m_runDevice = nullptr;
    IMixerDeviceControls* m_runHolder = nullptr;
    std::vector<std::string> m_inputIDs;
};

}  // namespace Qev::system
