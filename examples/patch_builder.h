#pragma once
// What the programs that write the example patches share: blocks made by id
// and added to a patch, links, parameter values, and the main function that
// loads the kernel library, builds a patch and saves it in the XML format.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "examples/patch_layout.h"
#include "hosts/loader/kernel_loader.h"
#include "qev/IInitInfos.h"
#include "qev/IMatrix.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlockOperations.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IException.h"
#include "qev/IKernel.h"
#include "qev/IPatch.h"
#include "qev/IPins.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "qev/IStringDatatypes.h"

namespace Qev::examples {

// The index of a choice of one of the block's lists, the first whose text
// starts so.
inline std::int32_t Choice(IBlock* block, const char* id, const std::string& start)
{
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(dynamic_cast<IBlockOperations&>(*block).GetLayout());
    auto* combo = layout ? dynamic_cast<IComboDatatypeLayout*>(layout->GetParameterLayout(id)) : nullptr;
    for (std::int32_t i = 0; combo && i < combo->GetItemCount(); ++i)
        if (std::string(combo->GetItem(i)).rfind(start, 0) == 0)
            return i;
    throw std::runtime_error(std::string("No choice ") + start + " for " + id);
}

class PatchBuilder {
public:
    explicit PatchBuilder(IKernel& kernel) : m_kernel(kernel), m_services(*kernel.GetKernelServices()) {}

    IKernel& Kernel() const { return m_kernel; }
    IKernelServices& Services() const { return m_services; }

    // A kernel block with its own signature, added to the patch.
    IBlock* Add(IPatch& patch, const char* classID, const char* label) { return Add(patch, "kernel", classID, label); }
    // A block of a catalog with its own signature, added to the patch.
    IBlock* Add(IPatch& patch, const char* catalogID, const char* classID, const char* label)
    {
        counted_ref<IBlock> block(m_services.CreateBlock(catalogID, classID));
        if (!block)
            throw std::runtime_error(std::string("No block (") + catalogID + ", " + classID +
                                     "): is its catalog module registered?");
        Operations(block.get()).InitInstance(nullptr, nullptr, nullptr);
        patch.AddBlock(block.get(), label);
        return block.get();
    }

    void Link(IPatch& patch, IBlock* from, const char* output, IBlock* to, const char* input)
    {
        IPin* source = Signature(from).GetOutputs()->GetItem(output)->GetPin();
        IPin* target = Signature(to).GetInputs()->GetItem(input)->GetPin();
        if (!patch.Link(source, target))
            throw std::runtime_error(std::string("Cannot link ") + output + " to " + input);
    }

    // An output to a parameter: each new value is set as the parameter's value.
    void LinkToParameter(IPatch& patch, IBlock* from, const char* output, IBlock* to, const char* parameter)
    {
        IPin* source = Signature(from).GetOutputs()->GetItem(output)->GetPin();
        IPin* target = Signature(to).GetParameters()->GetItem(parameter)->GetPin();
        if (!patch.Link(source, target))
            throw std::runtime_error(std::string("Cannot link ") + output + " to parameter " + parameter);
    }

    // An output to the block's sync-in pin: each new value activates the block.
    void LinkToSyncIn(IPatch& patch, IBlock* from, const char* output, IBlock* to)
    {
        IPin* source = Signature(from).GetOutputs()->GetItem(output)->GetPin();
        if (!patch.Link(source, Signature(to).GetSyncInSignature()->GetPin()))
            throw std::runtime_error(std::string("Cannot link ") + output + " to the sync-in pin");
    }

    // The sync-out pin of one block to the sync-in pin of another: the second
    // is placed after the first in the run's order.
    void LinkSync(IPatch& patch, IBlock* from, IBlock* to)
    {
        if (!patch.Link(Signature(from).GetSyncOutSignature()->GetPin(), Signature(to).GetSyncInSignature()->GetPin()))
            throw std::runtime_error("Cannot link the sync-out pin to the sync-in pin");
    }

    void SetString(IPatch& patch, IBlock* block, const char* id, const char* value)
    {
        counted_ref<IDatatype> datatype(m_services.CreateDatatype("kernel", "string"));
        dynamic_cast<IString&>(*datatype.get()).SetValue(value);
        Set(patch, block, id, datatype.get());
    }
    void SetBool(IPatch& patch, IBlock* block, const char* id, bool value)
    {
        counted_ref<IDatatype> datatype(m_services.CreateDatatype("kernel", "bool"));
        dynamic_cast<IBool&>(*datatype.get()).SetValue(value);
        Set(patch, block, id, datatype.get());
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

    // A ("base", "size2d_int") of width x height as the parameter's value.
    void SetSize2DInt(IPatch& patch, IBlock* block, const char* id, std::int32_t width, std::int32_t height)
    {
        counted_ref<IDatatype> datatype(m_services.CreateDatatype("base", "size2d_int"));
        dynamic_cast<ISize2DInt&>(*datatype.get()).SetValue(width, height);
        Set(patch, block, id, datatype.get());
    }

    // Any datatype as the parameter's value.
    void SetValue(IPatch& patch, IBlock* block, const char* id, IDatatype* value) { Set(patch, block, id, value); }

    // A rows x columns double (or int) matrix whose item (r, c) is item(r, c).
    void SetDoubleMatrix(IPatch& patch, IBlock* block, const char* id, std::int32_t rows, std::int32_t columns,
                         const std::function<double(std::int32_t, std::int32_t)>& item)
    {
        SetMatrix<double>(patch, block, id, "double-matrix", rows, columns, item);
    }
    void SetIntMatrix(IPatch& patch, IBlock* block, const char* id, std::int32_t rows, std::int32_t columns,
                      const std::function<std::int32_t(std::int32_t, std::int32_t)>& item)
    {
        SetMatrix<std::int32_t>(patch, block, id, "int-matrix", rows, columns, item);
    }

    // A periodic bang generator "tick" (period in 100-ns ticks) into an
    // integer Counter "steps" of catalog "base" from 0 to last by 1, of the
    // counter type given (its "TypeCounter": 1 bounded, 2 circular).
    struct TickedSteps {
        IBlock* tick;
        IBlock* steps;
    };
    TickedSteps AddTickedSteps(IPatch& patch, TIME period, std::int32_t last, std::int32_t typeCounter)
    {
        IBlock* tick = Add(patch, "bang_generator", "tick");
        SetBool(patch, tick, "periodic", true);
        SetTime(patch, tick, "period", period);
        IBlock* steps = Add(patch, "base", "Counter", "steps");
        SetInt(patch, steps, "Begin", 0);
        SetInt(patch, steps, "End", last);
        SetInt(patch, steps, "TypeCounter", typeCounter);
        Link(patch, tick, "bang", steps, "Input");
        return {tick, steps};
    }

    // One picture of a sequence per step: an input_selector ("label") of
    // count inputs, its active input set by steps' "Output", input k + 1 a
    // double matrix generator "at_<k>" of rows x columns items item(k, r, c)
    // that tick's bang makes output. The selector returned.
    IBlock* AddSteppedMatrices(IPatch& patch, const char* label, const TickedSteps& ticked, std::int32_t count,
                               std::int32_t rows, std::int32_t columns,
                               const std::function<double(std::int32_t, std::int32_t, std::int32_t)>& item)
    {
        IBlock* selector = Add(patch, "input_selector", label);
        SetInt(patch, selector, "num_inputs", count);
        LinkToParameter(patch, ticked.steps, "Output", selector, "active_input");
        for (std::int32_t k = 0; k < count; ++k) {
            IBlock* generator = Add(patch, "doublematrix_generator", ("at_" + std::to_string(k)).c_str());
            SetDoubleMatrix(patch, generator, "value", rows, columns,
                            [&item, k](std::int32_t r, std::int32_t c) { return item(k, r, c); });
            LinkToSyncIn(patch, ticked.tick, "bang", generator);
            Link(patch, generator, "output", selector, ("input_" + std::to_string(k + 1)).c_str());
        }
        return selector;
    }

    // A periodic bang generator "tick" (period in 100-ns ticks) into a real,
    // bounded Counter "count" of catalog "base" from first to last by 1; the
    // counter's "Output" is returned.
    IBlock* AddTickedCount(IPatch& patch, TIME period, double first, double last)
    {
        constexpr std::int32_t kReal = 1;
        constexpr std::int32_t kBounded = 1;
        IBlock* tick = Add(patch, "bang_generator", "tick");
        SetBool(patch, tick, "periodic", true);
        SetTime(patch, tick, "period", period);
        IBlock* count = Add(patch, "base", "Counter", "count");
        SetInt(patch, count, "Type", kReal);
        SetInt(patch, count, "TypeCounter", kBounded);
        SetDouble(patch, count, "Begin", first);
        SetDouble(patch, count, "Step", 1.0);
        SetDouble(patch, count, "End", last);
        Link(patch, tick, "bang", count, "Input");
        return count;
    }

    // A real, unbounded Counter of catalog "base" (`label`: from 1 by 1,
    // nothing written at patch start) into a 1 x 1 Matrix Composer "row" into
    // a doublematrix_to_file "file" that writes the count into `fileName`.
    // The counter returned: each new value on its "Input" counts one.
    IBlock* AddCountIntoFile(IPatch& patch, const char* label, const char* fileName)
    {
        constexpr std::int32_t kReal = 1;
        constexpr std::int32_t kUnbounded = 0;
        constexpr std::int32_t kNotAtPatchStart = 0;
        constexpr std::int32_t kByRow = 0;
        IBlock* count = Add(patch, "base", "Counter", label);
        SetInt(patch, count, "Type", kReal);
        SetInt(patch, count, "TypeCounter", kUnbounded);
        SetDouble(patch, count, "Begin", 1.0);
        SetDouble(patch, count, "Step", 1.0);
        SetInt(patch, count, "ActivateOnPatchStart", kNotAtPatchStart);
        IBlock* row = Add(patch, "base", "Matrix Composer", "row");
        SetInt(patch, row, "mode", kByRow);
        SetInt(patch, row, "Rows", 1);
        SetInt(patch, row, "Columns", 1);
        IBlock* file = Add(patch, "base", "doublematrix_to_file", "file");
        SetString(patch, file, "filename", fileName);
        Link(patch, count, "Output", row, "input_00");
        Link(patch, row, "output", file, "value");
        return count;
    }

    // A MapMatrixToImage block of catalog "base" linked from the matrix
    // output: a grey picture of that size, the matrix items (0 to 1) on its
    // value channel.
    IBlock* AddGreyPicture(IPatch& patch, const char* label, IBlock* matrix, const char* output, std::int32_t width,
                           std::int32_t height)
    {
        constexpr std::int32_t kBwItem = 0;
        constexpr std::int32_t kMapOnV = 2;
        IBlock* picture = Add(patch, "base", "MatrixDisplay", label);
        SetInt(patch, picture, "color_model", kBwItem);
        SetInt(patch, picture, "Mode", kMapOnV);
        SetDouble(patch, picture, "S", 0.0);
        SetInt(patch, picture, "Width", width);
        SetInt(patch, picture, "Height", height);
        Link(patch, matrix, output, picture, "InputMatrix");
        return picture;
    }

    // An ImageGenerator of catalog "base": a horizontal ramp of the slope
    // (sample slope x column in each channel), of that size and colour model.
    IBlock* AddHorizontalRamp(IPatch& patch, const char* label, std::int32_t width, std::int32_t height,
                              std::int32_t colorModel, double slope)
    {
        constexpr std::int32_t kRamp = 5;
        constexpr std::int32_t kHorizontal = 0;
        IBlock* ramp = Add(patch, "base", "image_generator", label);
        counted_ref<IDatatype> size(m_services.CreateDatatype("base", "size2d_int"));
        dynamic_cast<ISize2DInt&>(*size.get()).SetValue(width, height);
        if (!patch.SetBlockParameterValue(ramp, "size", size.get()))
            throw std::runtime_error("Parameter refused: size");
        SetInt(patch, ramp, "color_model", colorModel);
        SetInt(patch, ramp, "source_type", kRamp);
        SetInt(patch, ramp, "axis", kHorizontal);
        SetDouble(patch, ramp, "ramp_slope", slope);
        return ramp;
    }

    // The generator's choices of sampling rate.
    static constexpr std::int32_t kToneRate44100 = 0;
    static constexpr std::int32_t kToneRate48000 = 1;

    // A periodic bang every 100 ms ("tick") into an AudioGenerator of
    // catalog "base" ("tone"): a sine of that frequency and amplitude in
    // buffers of 100 ms at 48000 samples per second (or the rate chosen).
    // The generator returned.
    IBlock* AddTone(IPatch& patch, double frequency, double amplitude, std::int32_t rateChoice = kToneRate48000)
    {
        constexpr TIME kTickPeriod = 1000000;  // 100 ms in 100-ns ticks
        constexpr std::int32_t kLength100ms = 4;
        constexpr std::int32_t kSine = 1;
        IBlock* tick = Add(patch, "bang_generator", "tick");
        SetBool(patch, tick, "periodic", true);
        SetTime(patch, tick, "period", kTickPeriod);
        IBlock* tone = Add(patch, "base", "GeneratorBufferAudio", "tone");
        SetInt(patch, tone, "typefrequence", rateChoice);
        SetInt(patch, tone, "typesample", kLength100ms);
        SetInt(patch, tone, "type_form", kSine);
        SetDouble(patch, tone, "frequence_form", frequency);
        SetDouble(patch, tone, "amplitude_form", amplitude);
        Link(patch, tick, "bang", tone, "Input_Clock");
        return tone;
    }

private:
    template <class T>
    void SetMatrix(IPatch& patch, IBlock* block, const char* id, const char* classID, std::int32_t rows,
                   std::int32_t columns, const std::function<T(std::int32_t, std::int32_t)>& item)
    {
        counted_ref<IDatatypeInitInfo> info(m_services.CreateDatatypeInitInfo("kernel", classID));
        auto& shape = dynamic_cast<IMatrixInitInfo&>(*info.get());
        shape.rows = rows;
        shape.columns = columns;
        counted_ref<IDatatype> datatype(m_services.CreateDatatype("kernel", classID));
        datatype->Init(info.get());
        auto& matrix = dynamic_cast<IMatrix<T>&>(*datatype.get());
        for (std::int32_t r = 0; r < rows; ++r)
            for (std::int32_t c = 0; c < columns; ++c)
                matrix.SetValue(r, c, item(r, c));
        Set(patch, block, id, datatype.get());
    }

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

// Usage: <program> <kernel library> <output file>. The kernel loads the
// catalogs registered in its folder; the patch, laid out for the editor
// (patch_layout.h), is saved as ("base", "qevx").
inline int WritePatch(int argc, char** argv, const std::function<counted_ref<IPatch>(PatchBuilder&)>& build)
{
    if (argc != 3) {
        std::fprintf(stderr, "Usage: %s <kernel library> <output file>\n", argv[0]);
        return 2;
    }
    try {
        CKernelLoader loader(argv[1], false);
        counted_ref<IKernel> kernel;
        // The kernel's exceptions are read while its library is still loaded.
        std::string failure;
        try {
            kernel = loader.CreateKernel(false);
            // The catalogs of the older modules too, as the hosts load them.
            kernel->Initialize(nullptr, KERNEL_INIT_OLDER_CATALOG_MODULES | KERNEL_INIT_CATALOG_LIST |
                                            KERNEL_INIT_KEEP_DEVICE_MAP | KERNEL_INIT_NO_REMOTE_SERVER);
            PatchBuilder builder(*kernel.get());
            counted_ref<IPatch> patch = build(builder);
            PatchLayout().Apply(*patch.get());
            // The kernel takes a relative name from its own folder; the
            // writer's caller means its working folder.
            patch->SavePatch(std::filesystem::absolute(argv[2]).c_str(), "base", "qevx");
        } catch (const IException& e) {
            failure = e.GetDescription();
        } catch (const std::exception& e) {
            failure = std::string(e.what()) + "\n";
        }
        if (kernel)
            kernel->Deinitialize();
        if (!failure.empty()) {
            std::fprintf(stderr, "%s", failure.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

// WritePatch, then the file the patch reads written beside it by `write`
// (given the patch's folder); `what` names that file in the message of a
// failure.
inline int WritePatchAndBeside(int argc, char** argv, const std::function<counted_ref<IPatch>(PatchBuilder&)>& build,
                               const std::function<bool(const std::filesystem::path& folder)>& write,
                               const char* what)
{
    const int written = WritePatch(argc, argv, build);
    if (written != 0)
        return written;
    if (!write(std::filesystem::absolute(argv[2]).parent_path())) {
        std::fprintf(stderr, "%s was not written\n", what);
        return 1;
    }
    return 0;
}

}  // namespace Qev::examples
