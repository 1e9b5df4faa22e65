#include "kernel/blocks/testing/probe_block.h"

#include "kernel/patch/testing/fake_patch_services.h"

namespace Qev::testing {

namespace {

constexpr const char* kInputID = "input";

}  // namespace

CProbeBlock::CProbeBlock(const OBJECT_CREATIONCTX* context, IKernel* kernel) : CKernelBlock(context, kernel)
{
    ActivateOnInputs({kInputID});
}

void CProbeBlock::InitSignature()
{
    RegisterInput(pin_info(kInputID)
                      .name("Input")
                      .description("The values to record.")
                      .type_catalog_id(kKernelCatalogID)
                      .type_class_id("generic_datatype")
                      .required(true));
}

bool CProbeBlock::OnExecute()
{
    IDatatype* input = GetInputSignature(kInputID)->GetDatatype();
    if (!input)
        return true;
    {
        std::lock_guard guard(m_lock);
        m_records.push_back({ValueText(input), input->GetCreationTime()});
    }
    m_recorded.notify_all();
    return true;
}

bool CProbeBlock::WaitRecords(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_lock);
    return m_recorded.wait_for(lock, timeout, [&] { return m_records.size() >= count; });
}

bool CProbeBlock::WaitValue(const std::string& value, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_lock);
    return m_recorded.wait_for(lock, timeout, [&] { return !m_records.empty() && m_records.back().value == value; });
}

std::vector<CProbeBlock::record> CProbeBlock::Records() const
{
    std::lock_guard guard(m_lock);
    return m_records;
}

std::vector<std::string> CProbeBlock::Values() const
{
    std::lock_guard guard(m_lock);
    std::vector<std::string> values;
    for (const record& entry : m_records)
        values.push_back(entry.value);
    return values;
}

}  // namespace Qev::testing
