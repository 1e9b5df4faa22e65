#pragma once
// A patch of the kernel's own blocks, made through their factories over the
// patch model's test services, for tests and benchmarks that run it in an
// engine: blocks by class id, links, and parameter values set as a host sets
// them (through the patch).
#include <map>
#include <string>

#include "kernel/blocks/block_messages.h"
#include "kernel/blocks/block_registry.h"
#include "kernel/datatypes/datatype_messages.h"
#include "kernel/datatypes/user_interface_datatypes.h"
#include "kernel/engine/engine_messages.h"
#include "kernel/engine/testing/patch_fixture.h"
#include "kernel/objects/module.h"
#include "kernel/patch/patch_messages.h"
#include "kernel/patch/scheduling_info_impl.h"

namespace Qev::testing {

class KernelBlockPatch : protected PatchFixture {
public:
    KernelBlockPatch()
    {
        SetModuleStringTable(&StringTable);
        services.RegisterDatatype<CAcceleratorKeyImpl>("kernel", "acceleratorkey");
        // The operator interfaces that the kernel's catalog declares for these classes.
        for (const std::string classID : {"int", "double"}) {
            IObjectClassReferenceCollection* interfaces =
                services.GetDatatypeClass("kernel", classID.c_str())->GetInterfaces();
            interfaces->Add("kernel", "arith_op");
            interfaces->Add("kernel", ("scalar_arith_op_" + classID).c_str());
        }
    }
    ~KernelBlockPatch() { patch->Clear(); }

    // A block of the kernel's catalog, made by its factory and added under the label.
    IBlock* Add(const char* classID, const std::string& label)
    {
        const OBJECT_CREATIONCTX context = Context(&m_classes.try_emplace(classID, classID).first->second);
        return Labelled(counted<IObject>(FindKernelBlock(classID)->create(&context, Kernel())), label);
    }
    // A block class of the caller's, made as the kernel makes its own blocks.
    template <class B>
    B* Make(const std::string& label)
    {
        const OBJECT_CREATIONCTX context = Context(&m_callersClass);
        return static_cast<B*>(Labelled(counted<IObject>(new B(&context, Kernel())), label));
    }
    bool Link(IBlock* from, const char* output, IBlock* to, const char* input)
    {
        return patch->Link(Pins(from).GetOutputs()->GetItem(output)->GetPin(),
                           Pins(to).GetInputs()->GetItem(input)->GetPin()) != nullptr;
    }
    bool LinkSync(IBlock* from, IBlock* to)
    {
        return patch->Link(Pins(from).GetSyncOutSignature()->GetPin(), Pins(to).GetSyncInSignature()->GetPin()) !=
               nullptr;
    }
    // As a host sets a value: at once while the block is stopped, through its
    // engine while it runs. False when the text is no value of the parameter's
    // class or the block refused it.
    bool Set(IBlock* block, const char* id, const std::string& text)
    {
        IParameterPinSignature* parameter = Pins(block).GetParameter(id);
        counted<IDatatype> value(services.CreateDatatype("kernel", parameter->GetDatatypeClass()->GetID()));
        return value->UnserializeFromText(text.c_str()) && patch->SetBlockParameterValue(block, parameter, value.get());
    }

    static IBlockSignatureOperations& Pins(IBlock* block)
    {
        return dynamic_cast<IBlockSignatureOperations&>(*dynamic_cast<IBlockOperations*>(block)->GetSignature());
    }
    static CBlockSchedulingInfoImpl& InfoOf(IBlock* block)
    {
        return dynamic_cast<CBlockSchedulingInfoImpl&>(
            *dynamic_cast<IBlockOperations*>(block)->GetSchedulingInfo());
    }

private:
    static const char* StringTable(unsigned id, std::uint16_t language)
    {
        for (auto lookup : {&block_messages::Lookup, &patch_messages::Lookup, &datatype_messages::Lookup,
                            &engine_messages::Lookup})
            if (const char* text = lookup(id, language))
                return text;
        return nullptr;
    }
    IBlock* Labelled(const counted<IObject>& made, const std::string& label)
    {
        auto* block = dynamic_cast<IBlockOperations*>(made.get());
        block->InitInstance(nullptr, nullptr, nullptr);
        patch->AddBlock(block, label.c_str());
        services.labels[block] = label;
        return block;
    }

    std::map<std::string, FakeBlockClass> m_classes;
    FakeBlockClass m_callersClass{"caller's block"};
};

}  // namespace Qev::testing
