#pragma once
// The base of the blocks that hold an inner patch (subpatch, for loop).
//
// The block's inputs, outputs and parameters are not declared by its class:
// they are derived from the pin blocks inside the inner patch every time that
// patch changes, and the value of each exported parameter is kept equal to its
// pin block's "parameter" in both directions. When executed, the block runs its
// inner patch synchronously, on the calling thread, through a private engine
// that shares the outer clock. Its activation is the union of the activations
// of the inner blocks. One inner block may draw the block's face in the patch
// view ("subpatch::owner_drawn_block").
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "kernel/blocks/subpatch/subpatch_kernel_block.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IEngine.h"
#include "qev/IEngineNesting.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/ISubpatchPinBlocks.h"

namespace Qev {

class CSubpatchActivationPinBlockImpl;
class CSubpatchInputPinBlockImpl;
class CSubpatchOutputPinBlockImpl;
class CSubpatchParameterPinBlockImpl;

class CSubpatchBlockBaseImpl : public CSubpatchKernelBlock<ISubpatchBlockOperations>,
                               public IKernelEventDispatcher::IPatchTopologyChangedCallback,
                               public IKernelEventDispatcher::IParameterLayoutChangedCallback,
                               public IKernelEventDispatcher::IParameterValueChangedCallback,
                               public IKernelEventDispatcher::IBlockSignatureChangedCallback,
                               public IKernelEventDispatcher::IOwnerDrawnAreaChangedCallback,
                               public IBlockActivationPredicate {
public:
    static constexpr const char* kOwnerDrawnParameterID = "subpatch::owner_drawn_block";

    CSubpatchBlockBaseImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);
    ~CSubpatchBlockBaseImpl() override;

    // ---- ISubpatchBlockOperations -----------------------------------------------
    IPatch* GetInnerPatch() override;
    bool HasPatch() const override { return m_patch.get() != nullptr; }
    IPatch* GetPatch() override;
    // A patch that is not the kernel's patch class counts as none.
    void SetPatch(IPatch* patch) override;
    void OnInnerParameterChanged(IBlock* block, IParameterPinSignature* parameter) override;

    // The private engine, from Init to Done; null otherwise.
    IEngine* GetEngine() const { return m_engine.get(); }
    // Derives the block's activation from the inner blocks.
    void UpdateSchedulingInfo();
    // Derives the signature from the pin blocks inside again.
    void RebuildSignature();
    // The label of the inner block that draws the block, empty for none.
    const std::string& GetOwnerDrawnBlockLabel() const { return m_ownerDrawnLabel; }

    bool Init(IClock* clock, IEngineServices* engineServices, std::int32_t runLevel, std::int32_t clockMode) override;

    // ---- Display: forwarded to the drawing inner block ------------------------------
    bool IsOwnerDrawn() override { return DrawingLayout() != nullptr; }
    SIZE GetDocumentSize() override;
    bool InvalidateDrawingResources(std::int32_t value) override;
    void DrawOwnerDrawnArea(BlockCanvas* canvas, const BlockRect& area, const BlockRect& update,
                            std::int32_t areaIndex) override;
    void DrawNCAreas(BlockCanvas* canvas, const BlockRect* areas, std::int32_t count, std::int32_t value) override;
    bool ReleaseDrawingResources() override;

    // ---- Event callbacks --------------------------------------------------------------
    void OnPatchTopologyChanged(const IObject* source) override;
    void OnParameterLayoutChanged(const IObject* source, const char* parameterID,
                                  const IDatatypeLayout* layout) override;
    void OnParameterValueChanged(const IObject* source, const IParameterPinSignature* parameter,
                                 const IDatatype* value) override;
    void OnBlockSignatureChanged(const IObject* source, const IBlockSignature* signature) override;
    void OnOwnerDrawnAreaChanged(const IObject* source) override;

    // ---- IBlockActivationPredicate -----------------------------------------------------
    bool Evaluate() override;

protected:
    // Called by SetPatch before the signature is derived from the new patch.
    virtual void OnPatchAssigned(IPatch*) {}

    void DoneSignature() override;
    void OnChangedParameter(IParameterPinSignature* parameter) override;
    bool OnCheck() override;
    bool OnStart() override;
    void OnStop() override;
    void OnDone() override;

    // The steps that Execute combines, on the executing thread.
    void SampleInputs();
    void TakeFeedbackValues();
    void ArmActivationPins();
    // One pass of the inner patch; the kind of pass follows the outer one.
    bool RunOnce();
    // Lets the inner engine apply what is queued without executing a block.
    void Flush();
    // Whether the engine that runs this block is being stopped.
    bool StopRequested() const;
    void PublishOutputs();
    // Runs the steps; a kernel exception is posted as a Debug message, false.
    template <class F>
    bool ExecutingSteps(F&& steps)
    {
        try {
            return steps();
        } catch (const IException& e) {
            NotifyDebug("%s", e.GetDescription());
            return false;
        }
    }
    // An inner phase that failed (`succeeded` false) is the block's own
    // failure, with the reason the inner engine gives (the inner block, its
    // call and its own message), so that the outer run names them.
    bool InnerPhase(bool succeeded);
    // Ends the inner engine's run and lets it go.
    void ReleaseEngine();
    // The clock handed to the inner engine (the block's own unless a derived
    // block wraps it).
    virtual IClock* InnerClock() { return GetClock(); }
    // The engine services that the inner engine has for its parent's (the
    // block's own unless a derived block wraps them).
    virtual IEngineServices* InnerParentServices(IEngineServices* outer) { return outer; }
    CPatchImpl* InnerPatch() const { return m_patch.get(); }
    IKernelEventDispatcher* KernelEvents() const
    {
        return dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher());
    }

private:
    struct OuterMirror {
        CSubpatchParameterPinBlockImpl* pinBlock;
        IDatatype* inner;
        IParameterPinSignature* innerParameter;
    };
    struct InnerMirror {
        IDatatype* outer;
        IDatatype* inner;
        IParameterPinSignature* outerParameter;
    };

    void UnlinkOuterPins();
    void DeriveInputs();
    void DeriveOutputs();
    void DeriveParameters();
    void ResetActivation();
    void WatchPinBlocks(const std::vector<IBlock*>& previous);
    void MirrorInnerToOuter(const IParameterPinSignature* inner);
    void RebuildOnEvent();
    // Everything the signature is derived from (the pin blocks with their
    // texts, types, flags, domains and layouts, the inner blocks that could
    // draw the face, the inner scheduling): two equal shapes give the same
    // signature.
    std::string PinShape();
    void FireInnerSignatureChanged(IBlock* block);
    std::int32_t PassKind() const;

    // Owner-drawn face.
    void DeclareOwnerDrawnParameter();
    void SelectDrawingBlock(std::int32_t index);
    IBlockDisplayLayout* DrawingLayout();
    void DropDrawingBlock();

    counted<CPatchImpl> m_patch;
    counted<IEngine> m_engine;
    IEngineNesting* m_nesting = nullptr;
    std::map<IParameterPinSignature*, OuterMirror> m_outerMirror;
    std::map<const IParameterPinSignature*, InnerMirror> m_innerMirror;
    std::vector<IBlock*> m_watched;
    // The shape the signature was last derived from.
    std::string m_builtShape;
    std::vector<std::pair<IInputPinSignature*, CSubpatchInputPinBlockImpl*>> m_inputs;
    std::vector<std::pair<IOutputPinSignature*, CSubpatchOutputPinBlockImpl*>> m_outputs;
    std::vector<CSubpatchActivationPinBlockImpl*> m_activationPins;
    bool m_hasTimeBasedBlocks = false;
    bool m_subscribesPatchStart = false;
    bool m_subscribesClockTick = false;
    bool m_firstExecution = false;
    std::size_t m_activationChanges = 0;

    std::string m_ownerDrawnLabel;
    IParameterPinSignature* m_ownerDrawnParameter = nullptr;
    counted<IBlock> m_drawingBlock;
    bool m_firingGuard = false;
};

}  // namespace Qev
