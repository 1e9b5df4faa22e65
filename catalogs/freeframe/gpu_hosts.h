#pragma once
// The hosts of the FreeFrame plug-ins that process through OpenGL, whose
// interface this system does not run: no OpenGL context is made and no
// OpenGL call of the plug-in is sent. The block loads and initialises its
// plug-in, shows its parameters (host_base.h) and the warning
// "WARNING: The Freeframe 2.0 API is unsupported." (a message), and does
// nothing when executed. It never instantiates the plug-in, so a plug-in with
// parameters fails Start (its first value cannot be sent).
//
// Effect (a class "FreeFrameGPUEffect_<file>"): no pins; the plug-in's
//   parameters, then parameterDisablePlugin (bool, true).
// Source (a class "FreeFrameGPUSource_<file>"): no output; the plug-in's
//   parameters, then the source parameters of the CPU source (size,
//   has_alpha, parameterImageOrientation, and with inputs
//   parameterSourceParams).
#include "catalogs/freeframe/host_base.h"

namespace Qev::freeframe {

class CFreeFrameGPUEffectHost final : public CFreeFrameHostBase {
public:
    explicit CFreeFrameGPUEffectHost(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    std::vector<std::string> PluginInfoTexts() const override;

private:
    IBool* m_disable = nullptr;
};

class CFreeFrameGPUSourceHost final : public CFreeFrameSourceHostBase {
public:
    explicit CFreeFrameGPUSourceHost(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    std::vector<std::string> PluginInfoTexts() const override;
};

}  // namespace Qev::freeframe
