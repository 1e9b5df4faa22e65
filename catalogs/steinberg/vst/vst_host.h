#pragma once
// The VST host block, made by the catalog for every plug-in class
// (CVSTBlockClass): it loads the class's plug-in (vst_plugin.h) and builds
// its pins and parameters from what the plug-in reports.
//
// Parameters: param0 .. param<numParams - 1> (double 0..1, run-time; the
//             plug-in's names and labels as its scan found them, kept by
//             the class), param<index> for the extra
//             parameters of the plug-in's private extension (vst_abi.h;
//             double or string), program (int combo, when the
//             plug-in has programs), input_audio_type and output_audio_type
//             (int combo "Stereo", "Mono", "Stereo PCM", "Mono PCM"; 1),
//             pcm_type (int combo of the PCM sample formats, PCM outputs only)
// Inputs:     audio_input0 .. (base audio_buffer, one per plug-in channel in
//             mono, one per pair in stereo), midi_input (base midibuffer,
//             synths only)
// Outputs:    audio_output0 .. (base audio_buffer), as the inputs;
//             out_param<index> (double or string) for the parameters the
//             extension asks copies of, renewed when the parameter is newer
//
// Its bitmap is the module's icon 102 on RGB (0, 128, 128). A plug-in with
// an editor shows it as the block's custom window (vst_editor.h), docked on
// the host's window in the window backend the process runs.
// A plug-in with audio inputs runs when audio_input0 arrives; one without
// runs once per block of samples by time. Each Execute copies the inputs
// into one float array per plug-in channel, runs the plug-in and copies its
// clipped outputs to the pins; PCM pins go through a one-channel PCM scratch
// buffer of their sample format on either side.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "catalogs/steinberg/vst/plugin_discovery.h"
#include "catalogs/steinberg/vst/vst_editor.h"
#include "catalogs/steinberg/vst/vst_extension.h"
#include "catalogs/steinberg/vst/vst_plugin.h"
#include "catalogs/steinberg/vst/vst_processing.h"
#include "qev/IAudioBuffer.h"
#include "qev/IMIDI.h"
#include "qev/IPCMAudioBuffer.h"
#include "qev/ITimeSeries.h"
#include "qev/IScalarDatatypes.h"
#include "common/windows/backend_module.h"
#include "sdk/catalog_block.h"

namespace Qev::steinberg {

using vst::AEffect;

inline constexpr float kDefaultVstSampleRate = 44100.0f;
inline constexpr std::int32_t kDefaultVstBlockSize = 512;
inline constexpr std::int32_t kDefaultAudioType = 1;  // "Mono"
inline constexpr std::int32_t kDefaultPcmType = 3;    // "16 bits signed"
inline constexpr std::int32_t kSameAsInputPcmType = 11;

class CVSTHost final : public CCatalogBlock, private vst::VstPluginOwner {
public:
    explicit CVSTHost(const OBJECT_CREATIONCTX* context);
    ~CVSTHost() override;

    const vst::VstPlugin& Plugin() const { return *m_plugin; }

    // The plug-in's editor, on the host's user-interface thread.
    bool HasCustomWindow() override { return m_plugin->HasEditor(); }
    HWND CreateCustomWindow(HWND parent) override;
    void DestroyCustomWindow() override;

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnStart() override;
    bool OnExecute() override;
    void OnStop() override;
    void OnDone() override;

private:
    // An out_param<index> output, and whether it copies a text.
    struct ParameterCopy {
        std::int32_t index;
        bool text;
    };

    // VstPluginOwner
    float HostSampleRate() const override { return m_sampleRate; }
    std::int32_t HostBlockSize() const override { return m_blockSize; }
    void OnAutomate(std::int32_t index, float value) override;

    AEffect& Effect() const { return *m_plugin->Effect(); }
    // Whether the signature holds every pin the plug-in and the audio types call for.
    bool HasPluginPins() const;
    void SetAudioTypes();
    void RegisterAudioInputs();
    void RegisterOutputs();
    void UpdatePcmType();
    // An open editor shows a change made elsewhere.
    void IdleEditor();
    // Stores the plug-in's value of each param<i> that differs, announcing it;
    // a value past the bounds (sdk/block_limits.h: NaN, 1e30) is forced
    // within them and said, as at Init.
    void ReadBackParameters();
    void StoreParameter(std::int32_t index, double value);
    // Init's steps: the input pins and their shape, the outputs initialised.
    bool CheckInputs();
    void InitOutputs();
    counted<IPCMAudioBuffer> NewScratch(std::int32_t format);
    // The output's PCM sample format: "pcm_type", or the input's.
    std::int32_t OutputFormat() const;
    // Execute's steps: pins into the channel arrays, and back; the
    // parameters newer than their out_param copies copied.
    void ReadInputs();
    void WriteOutputs();
    // A plug-in of 64-bit samples with float pins on both sides runs on the
    // pins' own samples (processDoubleReplacing, the outputs clipped in
    // place), when CanProcessDoubles says it can.
    bool CanProcessDoubles(const AEffect& effect) const;
    void ProcessDoubles(AEffect& effect);
    // The MIDI input's events, when it holds any, to the plug-in.
    void SendMidi();
    // With output copies only.
    void CopyParameters();
    void MarkCopyPending(std::int32_t index);  // under the parameters' lock
    // The extension's output copies of parameters the block has.
    std::vector<ParameterCopy> OutputCopies() const;
    std::string PinLabel(std::int32_t opcode, std::int32_t index) const;
    // Whether the scan's description holds for the plug-in as it answers here.
    bool Scanned() const;

    // What the scan found of the plug-in (its texts), kept by the class.
    const VstPluginDescription m_scanned;
    std::unique_ptr<vst::VstPlugin> m_plugin;
    // The editor goes before the plug-in, the backend after the editor.
    std::unique_ptr<tqc::windows::CTQWindowBackendModule> m_hostedBackend;
    std::unique_ptr<vst::VstEditorWindow> m_editor;
    std::mutex m_editorLock;  // m_editor, between its hooks and parameter changes
    float m_sampleRate = kDefaultVstSampleRate;
    std::int32_t m_blockSize = kDefaultVstBlockSize;
    bool m_inputMono = false, m_outputMono = false, m_inputPcm = false, m_outputPcm = false;
    // The param<i> datatypes, guarded against the plug-in's automation calls.
    std::mutex m_parametersLock;
    std::map<std::int32_t, IDouble*> m_parameters;  // by index, the extension's numbers with them
    // The parameters whose last value from the plug-in was forced within its bounds.
    std::set<std::int32_t> m_forcedValues;
    vst::ExtensionTables m_extension;
    std::vector<ParameterCopy> m_copies;
    // Per copy: its parameter changed since the last copy (under the lock).
    std::vector<char> m_copyPending;
    std::unique_ptr<vst::VstChannelArrays> m_arrays;
    // The float pins' samples, through their series face.
    std::vector<const ITimeSeries*> m_inputSeries;
    std::vector<ITimeSeries*> m_outputSeries;
    // The 64-bit path's channel pointers, silence for an input no pin gives
    // and room for an output no pin takes.
    std::vector<double*> m_doubleInputs;
    std::vector<double*> m_doubleOutputs;
    std::vector<double> m_doubleSilence;
    std::vector<std::vector<double>> m_doubleSpare;
    std::vector<IPCMAudioBuffer*> m_pcmInputPins, m_pcmOutputPins;
    counted<IPCMAudioBuffer> m_pcmInputScratch, m_pcmOutputScratch;
    std::int32_t m_inputFormat = -1;  // of PCM inputs
    std::vector<IDatatype*> m_outputDatatypes;
    IMIDIBUFFER* m_midi = nullptr;
};

}  // namespace Qev::steinberg
