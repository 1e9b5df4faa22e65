#include "kernel/patch/patch_objects.h"

#include "kernel/patch/patch_impl.h"
#include "kernel/patch/patch_messages.h"
#include "kernel/patch/patch_model_support.h"

namespace Qev {

CLinkImpl::CLinkImpl(IKernelServices* services, IPin* source, IPin* target) : CObjectImpl(services, nullptr)
{
    if (!source)
        throw CLogicExceptionImpl("Null source pin in link.\n");
    if (!target)
        throw CLogicExceptionImpl("Null sink pin in link.\n");
    m_source.reset(source);
    m_target.reset(target);
    source->GetOutgoingLinks()->Add(this);
    try {
        target->GetIncomingLinks()->Add(this);
    } catch (...) {
        source->GetOutgoingLinks()->Remove(this);
        throw;
    }
}

void CLinkImpl::Disconnect()
{
    // The collections may hold the last references but this one.
    counted<ILink> self(this);
    if (m_source) {
        m_source->GetOutgoingLinks()->Remove(this);
        m_source.reset();
    }
    if (m_target) {
        m_target->GetIncomingLinks()->Remove(this);
        m_target.reset();
    }
}

CPatchPinImpl::CPatchPinImpl(IKernelServices* services, CPatchImpl* patch) : CPinImpl(services), m_patch(patch)
{
    if (!patch)
        throw MessageException(patch_messages::kNullPointerToSubpatchPin);
}

void CPatchPinImpl::SetName(const char* name)
{
    const std::string wanted = TextOrEmpty(name);
    if (wanted == m_name)
        return;
    std::string previous = std::exchange(m_name, wanted);
    // Same-named patch pins are joined: what feeds the pins behind them changes.
    m_patch->ForgetResolvedDatatypes();
    if (wanted.empty())
        return;
    try {
        m_patch->ValidatePinConnections(this);
    } catch (...) {
        m_name = std::move(previous);
        m_patch->ForgetResolvedDatatypes();
        throw;
    }
}

}  // namespace Qev
