#pragma once
// For the catalogs' tests: the parameter-value events of a block while this
// lives, in order: the ids, and the values of the int parameters.
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "qev/IKernelEventDispatcher.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::testing {

class ParameterEvents final : public IKernelEventDispatcher::IParameterValueChangedCallback {
public:
    explicit ParameterEvents(IBlock* block) : m_block(block)
    {
        Dispatcher().RegisterParameterValueChangedCallback(block, this);
    }
    ~ParameterEvents() { Dispatcher().UnregisterParameterValueChangedCallback(m_block, this); }
    ParameterEvents(const ParameterEvents&) = delete;
    ParameterEvents& operator=(const ParameterEvents&) = delete;

    void OnParameterValueChanged(const IObject*, const IParameterPinSignature* parameter,
                                 const IDatatype* value) override
    {
        std::lock_guard lock(m_lock);
        ids.push_back(parameter->GetID());
        if (const auto* integer = dynamic_cast<const IInt*>(value))
            m_ints.emplace_back(parameter->GetID(), integer->GetValue());
    }
    int Count(const std::string& id)
    {
        std::lock_guard lock(m_lock);
        return static_cast<int>(std::count(ids.begin(), ids.end(), id));
    }
    // The values the int parameter was given, in order.
    std::vector<std::int32_t> IntValues(const std::string& id)
    {
        std::lock_guard lock(m_lock);
        std::vector<std::int32_t> values;
        for (const auto& [changed, value] : m_ints)
            if (changed == id)
                values.push_back(value);
        return values;
    }
    std::vector<std::string> ids;

private:
    IBlock* m_block;
    std::mutex m_lock;
    std::vector<std::pair<std::string, std::int32_t>> m_ints;
};

}  // namespace Qev::testing
