// Builds the demo patch in memory through the kernel library and saves it in
// the XML patch format, so that examples/demo.qevx carries every block's full
// signature, as the editor would write it:
//
//   generator (2.5) -> scale (x 4) -> delay (0.5 s) -> offset [ in -> add (+1) -> out ]
//
// Usage: qev_make_demo <kernel library> <output file>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "hosts/loader/kernel_loader.h"
#include "qev/IBlockOperations.h"
#include "qev/IException.h"
#include "qev/IKernel.h"
#include "qev/IPatch.h"
#include "qev/IPins.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISubpatchPinBlocks.h"

namespace {

using namespace Qev;

constexpr double kGeneratorValue = 2.5;
constexpr double kScale = 4.0;
constexpr double kOffset = 1.0;
constexpr TIME kDelay = 5'000'000;  // 0.5 s in 100-ns ticks
constexpr std::int32_t kMultiply = 3;

class DemoBuilder {
public:
    explicit DemoBuilder(IKernel& kernel) : m_kernel(kernel), m_services(*kernel.GetKernelServices()) {}

    // A kernel block with its own signature, added to the patch.
    IBlock* Add(IPatch& patch, const char* classID, const char* label)
    {
        IBlock* block = m_services.CreateBlock("kernel", classID);
        if (!block)
            throw std::runtime_error(std::string("No kernel block ") + classID);
        Operations(block).InitInstance(nullptr, nullptr, nullptr);
        patch.AddBlock(block, label);
        return block;
    }

    void Link(IPatch& patch, IBlock* from, const char* output, IBlock* to, const char* input)
    {
        IPin* source = Signature(from).GetOutputs()->GetItem(output)->GetPin();
        IPin* target = Signature(to).GetInputs()->GetItem(input)->GetPin();
        if (!patch.Link(source, target))
            throw std::runtime_error(std::string("Cannot link ") + output + " to " + input);
    }

    void SetDouble(IPatch& patch, IBlock* block, const char* id, double value)
    {
        counted_ref<IDatatype> datatype(m_services.CreateDatatype("kernel", "double"));
        dynamic_cast<IDouble&>(*datatype.get()).SetValue(value);
        Set(patch, block, id, datatype.get());
    }
    void SetInt(IPatch& patch, IBlock* block, const char* id, std::int32_t value)
    {
        counted_ref<IDatatype> datatype(m_services.CreateDatatype("kernel", "int"));
        dynamic_cast<IInt&>(*datatype.get()).SetValue(value);
        Set(patch, block, id, datatype.get());
    }
    void SetTime(IPatch& patch, IBlock* block, const char* id, TIME value)
    {
        counted_ref<IDatatype> datatype(m_services.CreateDatatype("kernel", "time"));
        dynamic_cast<ITime&>(*datatype.get()).SetValue(value);
        Set(patch, block, id, datatype.get());
    }

    counted_ref<IPatch> Build()
    {
        counted_ref<IPatch> patch(m_kernel.CreatePatch());
        IBlock* generator = Add(*patch.get(), "double_generator", "generator");
        SetDouble(*patch.get(), generator, "value", kGeneratorValue);
        IBlock* scale = Add(*patch.get(), "scalar_arith_op_double", "scale");
        SetInt(*patch.get(), scale, "op_type", kMultiply);
        SetDouble(*patch.get(), scale, "scalar_value", kScale);
        IBlock* delay = Add(*patch.get(), "delay", "delay");
        SetTime(*patch.get(), delay, "delay", kDelay);

        // The inner patch: its pin blocks become the subpatch's pins "in" and "out".
        counted_ref<IPatch> inner(m_kernel.CreatePatch());
        IBlock* in = Add(*inner.get(), "subpatch_input_pin", "in");
        IBlock* add = Add(*inner.get(), "scalar_arith_op_double", "add");
        SetDouble(*inner.get(), add, "scalar_value", kOffset);
        IBlock* out = Add(*inner.get(), "subpatch_output_pin", "out");
        Link(*inner.get(), in, "output", add, "input");
        Link(*inner.get(), add, "output", out, "input");
        dynamic_cast<IIDBase&>(*in).SetID("in");
        dynamic_cast<IIDBase&>(*out).SetID("out");

        IBlock* offset = Add(*patch.get(), "subpatch", "offset");
        dynamic_cast<ISubpatchBlockOperations&>(*offset).SetPatch(inner.get());

        Link(*patch.get(), generator, "output", scale, "input");
        Link(*patch.get(), scale, "output", delay, "input");
        Link(*patch.get(), delay, "output", offset, "in");
        return patch;
    }

private:
    static IBlockOperations& Operations(IBlock* block) { return dynamic_cast<IBlockOperations&>(*block); }
    static IBlockSignatureOperations& Signature(IBlock* block)
    {
        return dynamic_cast<IBlockSignatureOperations&>(*Operations(block).GetSignature());
    }
    static void Set(IPatch& patch, IBlock* block, const char* id, IDatatype* value)
    {
        if (!patch.SetBlockParameterValue(block, id, value))
            throw std::runtime_error(std::string("Parameter refused: ") + id);
    }

    IKernel& m_kernel;
    IKernelServices& m_services;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "Usage: %s <kernel library> <output file>\n", argv[0]);
        return 2;
    }
    try {
        Qev::CKernelLoader loader(argv[1], false);
        Qev::counted_ref<Qev::IKernel> kernel = loader.CreateKernel(false);
        kernel->Initialize(nullptr, Qev::KERNEL_INIT_CATALOG_LIST | Qev::KERNEL_INIT_KEEP_DEVICE_MAP |
                                        Qev::KERNEL_INIT_NO_REMOTE_SERVER);
        {
            Qev::counted_ref<Qev::IPatch> patch = DemoBuilder(*kernel.get()).Build();
            patch->SavePatch(argv[2], "base", "qevx");
        }
        kernel->Deinitialize();
    } catch (const Qev::IException& e) {
        std::fprintf(stderr, "%s", e.GetDescription());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
