#pragma once
// Converter chains of the kernel's own converters for engine tests: int to
// double, and anything to trigger.
#include <string>

#include "kernel/datatypes/kernel_converters.h"
#include "kernel/engine/block_run_state.h"
#include "qev/IKernelServices.h"

namespace Qev::testing {

// The kernel's int-to-double and any-to-trigger converters.
class KernelConverters final : public IConverterChainFactory {
public:
    explicit KernelConverters(IKernelServices& services) : m_services(services) {}

    Chain CreateConverterChain(const char* sourceCatalogID, const char* sourceClassID, const char* targetCatalogID,
                               const char* targetClassID) override
    {
        const std::string source = std::string(sourceCatalogID) + ":" + sourceClassID;
        const std::string target = std::string(targetCatalogID) + ":" + targetClassID;
        Chain chain;
        if (target == "kernel:trigger")
            chain.push_back(Make<CAnyToTriggerConverterImpl>(sourceCatalogID, sourceClassID, target));
        else if (source == "kernel:int" && target == "kernel:double")
            chain.push_back(Make<CIntToDoubleConverterImpl>(sourceCatalogID, sourceClassID, target));
        return chain;
    }

private:
    template <class C>
    counted<IDatatypeConverterOperations> Make(const char* catalogID, const char* classID, const std::string& target)
    {
        OBJECT_CREATIONCTX context;
        context.instanceID = m_services.NewInstanceID();
        context.kernelServices = &m_services;
        counted<IDatatypeConverterOperations> converter(new C(&context));
        converter->SetSourceCatalogID(catalogID);
        converter->SetSourceClassID(classID);
        converter->SetDestCatalogID("kernel");
        converter->SetDestClassID(target.substr(target.find(':') + 1).c_str());
        return converter;
    }

    IKernelServices& m_services;
};

}  // namespace Qev::testing
