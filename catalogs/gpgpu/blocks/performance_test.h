#pragma once
// PerformanceTest ("performance_test"): what it costs to process a host
// image on the GPU with a fragment program. Each activation uploads the
// input into a texture ("TransferTo"), runs the program over it
// "num_executions " times ("GPUComputation") and reads the result back into
// the output ("TransferFrom"), each stage timed by a profiling info of its
// own (none without a profiler) and each one switched off by its parameter.
//
// Input:  image ("base", "image"; read-write: it gets an earlier frame back),
//         activates the block
// Output: mask ("base", "image", the input's layout), written only when
//         "enable_transfer_from" is on; stamped with the block clock's time
// Parameters: program (string, fixed while the patch runs; a GLSL fragment
//   program defining "vec4 performance_test()" over the rectangle sampler
//   "texturex", by default the texel with its first and third channels
//   exchanged), enable_transfer_to, enable_transfer_from,
//   enable_computation (true), pipelined_mode (false, fixed while the patch
//   runs), "num_executions " (1, from 1 to the shared repetition limit; the
//   id ends with a blank).
//
// The block has an OpenGL context of its own (as the module's worker has)
// on its thread "gpu_pipeline", where every OpenGL call runs; in pipelined
// mode Execute does not wait and the output lags one activation. Images of
// 8 bits and three or four channels, or floats of three channels, travel
// as RGB (or BGRA) texels; Init refuses other layouts, a program that does
// not compile ("Error in performance_test program\n") and a context that
// lacks what the program needs ("Error initializing glew\n").
#include <cstdint>
#include <functional>
#include <memory>

#include "catalogs/gpgpu/gpgpu_block.h"
#include "kernel/patch/counted.h"
#include "qev/IProfiler.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"

namespace tqc {
class worker_thread;
}

namespace Qev {

class CPerformanceTest final : public CGPGPUBlockImpl {
public:
    static const char* const kDefaultProgram;
    static constexpr std::int32_t kDefaultExecutions = 1;

    explicit CPerformanceTest(const OBJECT_CREATIONCTX* context);
    ~CPerformanceTest() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    struct Gpu;
    struct Result {
        bool write = false;
    };

    void BindParameters();
    void SetUpProfiling();
    // On the block's thread, waited for; what the call throws comes back.
    void OnThread(const std::function<void()>& call);
    // The three stages over the working images (on the block's thread).
    Result Stages(bool transferTo, bool computation, bool transferFrom, std::int32_t executions);
    void Deliver(const Result& result);

    IString* m_program = nullptr;
    IBool* m_transferTo = nullptr;
    IBool* m_transferFrom = nullptr;
    IBool* m_computation = nullptr;
    IBool* m_pipelinedMode = nullptr;
    IInt* m_executions = nullptr;
    counted<IProfilingInfo> m_transferToInfo;
    counted<IProfilingInfo> m_transferFromInfo;
    counted<IProfilingInfo> m_computationInfo;
    counted<IDatatype> m_workingInput;
    counted<IDatatype> m_workingOutput;
    std::unique_ptr<Gpu> m_gpu;
    std::unique_ptr<tqc::worker_thread> m_thread;
    std::function<Result()> m_pending;
};

}  // namespace Qev
