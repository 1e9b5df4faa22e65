#include "catalogs/freeframe/gpu_hosts.h"

#include "catalogs/freeframe/plugin_info_window.h"

namespace Qev::freeframe {

namespace {

constexpr bool kDisabledByDefault = true;

}  // namespace

// ---- Effect -------------------------------------------------------------------------------------------------

CFreeFrameGPUEffectHost::CFreeFrameGPUEffectHost(const OBJECT_CREATIONCTX* context) : CFreeFrameHostBase(context)
{
    CheckKind(FF_EFFECT, true);
}

void CFreeFrameGPUEffectHost::InitSignature()
{
    CFreeFrameHostBase::InitSignature();
    m_disable = RegisterDisableParameter(kDisabledByDefault);
    NotifyInfo("%s", kUnsupportedOpenGLWarning);
}

void CFreeFrameGPUEffectHost::CheckSignature()
{
    CFreeFrameHostBase::CheckSignature();
    m_disable = FetchDisableParameter();
}

void CFreeFrameGPUEffectHost::DoneSignature()
{
    m_disable = nullptr;
    CFreeFrameHostBase::DoneSignature();
}

bool CFreeFrameGPUEffectHost::OnInit()
{
    NotifyInfo("%s", kUnsupportedOpenGLWarning);
    return InitialisePlugin();
}

// Nothing is processed, disabled or not.
bool CFreeFrameGPUEffectHost::OnExecute() { return true; }

std::vector<std::string> CFreeFrameGPUEffectHost::PluginInfoTexts() const
{
    std::vector<std::string> texts = CFreeFrameHostBase::PluginInfoTexts();
    texts.emplace_back(kUnsupportedOpenGLWarning);
    return texts;
}

// ---- Source -------------------------------------------------------------------------------------------------

CFreeFrameGPUSourceHost::CFreeFrameGPUSourceHost(const OBJECT_CREATIONCTX* context)
    : CFreeFrameSourceHostBase(context)
{
    CheckKind(FF_SOURCE, true);
}

void CFreeFrameGPUSourceHost::InitSignature() { RegisterSourceSignature(); }

void CFreeFrameGPUSourceHost::CheckSignature()
{
    FetchSourceSignature();
    NotifyInfo("%s", kUnsupportedOpenGLWarning);
}

bool CFreeFrameGPUSourceHost::OnInit()
{
    NotifyInfo("%s", kUnsupportedOpenGLWarning);
    return InitialisePlugin();
}

std::vector<std::string> CFreeFrameGPUSourceHost::PluginInfoTexts() const
{
    std::vector<std::string> texts = CFreeFrameSourceHostBase::PluginInfoTexts();
    texts.emplace_back(kUnsupportedOpenGLSourceWarning);
    return texts;
}

}  // namespace Qev::freeframe
