#pragma once
// What every block hosting a FreeFrame plug-in shares: its own loaded copy of
// the plug-in library of its class (FF_INITIALISE sent at creation,
// FF_DEINITIALISE and the unloading at destruction), the check of the
// plug-in's kind, and the plug-in's parameters as block parameters:
//
// Parameters: "param1" ... "paramN", one per plug-in parameter (index + 1),
//             named as the plug-in names it (as its scan found them, kept in
//             the block class: the plug-in is not asked again):
//               boolean   kernel bool, "Boolean parameter", default != 0
//               event     kernel trigger, "Event parameter"
//               red, green, blue, x, y, alpha, standard (and any other
//               code)     kernel double in [0, 1], the default as a float
//               text      kernel string, disabled, the default's text
//             All are sent at Start; a change is sent at once while the
//             block is initialised, else at the next Start.
//
// Windows: an information window and a custom window, both a read-only
// list of the lines of what the block shows of its plug-in
// (PluginInfoTexts), 320 x 240 at the top left of the window the host gives,
// named "About the <name> free frame plugin"; each made at the first ask and
// kept until its destroy.
//
// The kinds (cpu_hosts.h) add their pins, Init, Execute and Done.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogs/freeframe/freeframe_plugin.h"
#include "catalogs/freeframe/plugin_discovery.h"
#include "catalogs/freeframe/rgb565_buffer.h"
#include "common/windows/text_lines_window.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "sdk/catalog_block.h"

namespace Qev::freeframe {

class CFreeFrameHostBase : public CCatalogBlock {
public:
    ~CFreeFrameHostBase() override;

    HWND CreateCustomWindow(HWND parent) override;
    void DestroyCustomWindow() override;
    HWND CreateInfoWindow(HWND parent) override;
    void DestroyInfoWindow() override;

protected:
    // Loads the class's plug-in and sends FF_INITIALISE; a library that does
    // not load is a logic exception naming the class and the path.
    explicit CFreeFrameHostBase(const OBJECT_CREATIONCTX* context);

    // The kind's checks, in order: the plug-in type, then the OpenGL
    // capability (present for the GPU kinds, absent for the CPU ones).
    void CheckKind(std::uint32_t pluginType, bool openGL) const;

    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnStart() override;
    void OnChangedParameter(const std::string& id) override;
    // Deinitialises the plug-in and lets the images and buffers go.
    void OnDone() override;

    CFreeFramePlugin& Plugin() { return *m_plugin; }
    const std::string& PluginPath() const { return m_plugin->GetPath(); }
    std::string ClassName() const;

    // FF_INITIALISE; a failure notified.
    bool InitialisePlugin();
    // The part of Init the CPU kinds share: FF_INITIALISE, then an instance of
    // the frame size, bit depth and orientation; each failure notified.
    bool InitialiseAndInstantiate(std::int32_t width, std::int32_t height, std::uint32_t bitDepth,
                                  std::uint32_t orientation);
    // Sets the output's creation time to the block clock's current time.
    void StampOutput(IDatatype* output) const { output->SetCreationTime(Now()); }

    // The plug-in's input "input<number>" (base image), "Input <number>".
    static pin_info InputPin(std::int32_t number);
    // The effects' "parameterDisablePlugin" (bool, design and run time).
    IBool* RegisterDisableParameter(bool value);
    IBool* FetchDisableParameter();

    // What the block shows of its plug-in (plugin_info_window.h), one text per
    // piece; the OpenGL kinds add their warning.
    virtual std::vector<std::string> PluginInfoTexts() const;

    // Filled by the kinds' Init, emptied by Done.
    std::vector<IImage*> m_inputs;
    std::vector<Rgb565Buffer> m_inputBuffers;
    std::vector<PackedFrame> m_inputFrames;
    IImage* m_output = nullptr;
    Rgb565Buffer m_outputBuffer;
    PackedFrame m_outputFrame;
    bool m_16BitMode = false;

private:
    struct PluginParameter {
        std::string name;
        std::uint32_t type = 0;
        IDatatype* datatype = nullptr;  // the block parameter's, held by the signature
    };

    // The plug-in's parameters as its scan found them; a plug-in that did
    // not tell how many it has is a logic exception.
    const std::vector<FreeFrameParameter>& ScannedParameters() const;
    // Sends the parameter's value; false when the plug-in refuses it (or
    // has no instance).
    bool Send(std::size_t index);

    HWND OpenInfoWindow(tqc::windows::CTQBlockTextWindow& window, HWND parent);

    std::vector<PluginParameter> m_parameters;
    const FreeFrameParameters m_scanned;
    std::unique_ptr<CFreeFramePlugin> m_plugin;
    tqc::windows::CTQBlockTextWindow m_pluginCustomWindow;
    tqc::windows::CTQBlockTextWindow m_pluginInfoWindow;
};

// What the two source kinds share: no activation by their inputs (the
// plug-in's minimum input count of them, not required, not read), and the
// parameters size (352 x 288), has_alpha (false) and
// parameterImageOrientation (false), all at design time, and with inputs
// parameterSourceParams (trigger, not read).
class CFreeFrameSourceHostBase : public CFreeFrameHostBase {
protected:
    explicit CFreeFrameSourceHostBase(const OBJECT_CREATIONCTX* context);

    // The base's part, then the inputs and the source parameters.
    void RegisterSourceSignature();
    void FetchSourceSignature();
    void DoneSignature() override;

    const std::int32_t m_inputCount;
    ISize2DInt* m_size = nullptr;
    IBool* m_hasAlpha = nullptr;
    IBool* m_flip = nullptr;
    ITrigger* m_sourceParams = nullptr;
};

}  // namespace Qev::freeframe
