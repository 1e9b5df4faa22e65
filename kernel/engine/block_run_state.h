#pragma once
// The run-time state of one block while its patch runs: where its outputs go,
// the converter chains on its links, and the change flags that tell the blocks
// downstream that new data arrived.
//
// Everything that depends only on the patch's topology is built at Init and
// Check; an activation only compares one creation time per output, copies,
// converts and sets flags, without allocating or locking (output listeners
// excepted: they run under their signature's lock).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/engine/datatype_mirror.h"
#include "kernel/objects/collection_impl.h"
#include "kernel/objects/pool_allocator.h"
#include "kernel/objects/profiling.h"
#include "kernel/patch/block_pins.h"
#include "kernel/patch/counted.h"
#include "kernel/patch/pin_signature_impl.h"
#include "kernel/patch/profiling_names.h"
#include "kernel/patch/scheduling_info_impl.h"
#include "qev/IBlockOperations.h"
#include "qev/IDatatypeConverterOperations.h"
#include "qev/IProfiler.h"

namespace Qev {

// Where the converters that links need come from (the kernel services).
class IConverterChainFactory {
public:
    using Chain = std::vector<counted<IDatatypeConverterOperations>>;
    // The converters that lead from the source class to the target class, in
    // order, each told its source and destination classes; empty when none does.
    virtual Chain CreateConverterChain(const char* sourceCatalogID, const char* sourceClassID,
                                       const char* targetCatalogID, const char* targetClassID) = 0;

protected:
    ~IConverterChainFactory() = default;
};

// A list of pointers of the run that holds its one element in place (most
// hold one or none), movable so that records of them lie in a vector.
template <class T>
class run_list : public detail::item_list<T> {
public:
    run_list() noexcept = default;
    run_list(run_list&& other) noexcept { this->take(other); }
    run_list& operator=(run_list&&) = delete;

    T* data() noexcept { return this->begin(); }
    const T* data() const noexcept { return this->begin(); }
    void clear() noexcept
    {
        detail::item_list<T> none;
        this->take(none);
    }
};

class CBlockRunState;
class CBlockSignatureImpl;
class CHugePageRegions;

// What the run states of the blocks of one run share: the buffer owner table,
// which names the block that may write each datatype object (the one that
// made it, or a block that changes it through a read-write input), and the
// run states themselves. The engine implements it.
class IRunStateTable {
public:
    virtual void SetBufferOwner(IObject* buffer, IObject* owner) = 0;
    // Only for a buffer already entered.
    virtual void ReplaceBufferOwner(IObject* buffer, IObject* owner) = 0;
    // Null for a buffer not entered.
    virtual IObject* GetBufferOwner(IObject* buffer) const = 0;
    // The run state of a block of the run, or null.
    virtual CBlockRunState* RunStateOf(IBlock* block) = 0;

protected:
    ~IRunStateTable() = default;
};

class CBlockRunState {
public:
    enum ReportLevel : std::int32_t { kWarning = 2, kError = 3 };
    using ReportFunction = std::function<void(IBlock* block, const std::string& text, std::int32_t level)>;

    // What the run states of one run share, kept once for all of them by the
    // engine. Without a converter factory, a link that needs a conversion
    // fails the Init; without a table, inputs share their source's datatype
    // object whoever writes it.
    struct Shared {
        IConverterChainFactory* converters = nullptr;
        ReportFunction report;
        IRunStateTable* table = nullptr;
    };

    // The block's signature must be the kernel's own (else the cast
    // exception). The shared part outlives the state.
    CBlockRunState(IBlockOperations& block, CBlockSchedulingInfoImpl& info, const Shared& shared);
    ~CBlockRunState() { LeaveProfilingEntries(); }
    CBlockRunState(const CBlockRunState&) = delete;
    CBlockRunState& operator=(const CBlockRunState&) = delete;

    // Before the block's Init: outputs declared generic are remembered, the
    // outputs get their datatype objects, required inputs without a source are
    // reported.
    void PrepareInit();
    // Before the block's Done: the remembered outputs are declared generic
    // again, whatever type the block gave them during the run.
    void RestoreGenericOutputs();
    // After a successful Init: the block owns its outputs' objects; link
    // records and converter chains. Throws the logic exception of a missing
    // conversion or of mismatched init infos.
    void InitLinks();
    // Before the block's Check: an input fed by one of the block's own outputs
    // gets a clone of it, so that writing the output does not change the input.
    void PrepareCheck();
    // After a successful Check: inputs decide whether they buffer their value.
    void AfterCheck();
    // Once every block of the patch has been checked: the linked inputs that
    // buffer, so that propagation does not ask every linked input each time.
    void AfterPatchCheck();
    // One activation: the block's Execute between the bookkeeping of its
    // outputs and inputs; an ill-formed block only does the bookkeeping. The
    // block's Execute is timed into its "profiler::user" entry when it succeeds.
    // Exceptions of the block pass to the caller.
    bool ExecuteBlock(TIME now, std::int32_t kind);
    // After a successful ExecuteBlock: every changed output is stamped with the
    // pass time (when the block left its presentation time unknown), converted
    // along its links, handed to the value listeners of the inputs it feeds,
    // copied into the parameters it feeds, and flags the inputs and sync-in
    // pins it feeds.
    void PropagateOutputs(TIME now);
    // The same for the output of that pin, which the block says has a new
    // value while its Execute runs (IEngineServices::ExecuteAfterPin), so that
    // the blocks after it see the value now; the propagation after Execute
    // then leaves it alone unless it changes again. Nothing for a pin that is
    // no output of the block.
    void PropagateOutputNow(const IBlockPin* pin, TIME now);
    // After every successful execution of the block: the sync-in pins linked
    // from its sync-out are flagged, whether or not an output changed.
    void SignalSyncOut();

    // The block's profiling statistics of a phase, for its whole bracket
    // ("profiler::all") or for its own hook ("profiler::user"); null without a
    // profiler. Found once per run, when the block is attached.
    void FindProfilingEntries();
    IProfilingStatistics* ProfilingEntry(profiling::Phase phase, bool user) const
    {
        return m_profiling[phase][user ? 1 : 0].get();
    }
    // The samples of the block's activations join its "object::execute"
    // statistics for the run when the profiler can take them so: they are
    // then added here, by the thread of the passes alone, without a lock or
    // a call. Leaving makes them the statistics' own (at Detach, else when
    // the run state goes).
    void LeaveProfilingEntries() noexcept;
    // Whether activations are timed into the phase's entry.
    bool TimesActivations(bool user) const
    {
        return m_activationValues[user ? 1 : 0] || ProfilingEntry(profiling::kExecute, user);
    }
    // One activation's sample from the fast counter's start reading to now,
    // into the entry; the end reading.
    std::int64_t AddActivationSample(bool user, std::int64_t start) noexcept
    {
        const int index = user ? 1 : 0;
        if (!m_activationValues[index])
            return AddSampleSince(ProfilingEntry(profiling::kExecute, user), start);
        const std::int64_t end = tqc::fast_counter();
        m_activationSamples[index].add(end - start);
        return end;
    }
    // After Done: no pin signature of the block keeps a datatype object.
    void ResetPins();

    bool IsIllFormed() const { return m_illFormed; }

    // What an activation reads, into the cache, one stage at a time (see
    // CExecutableObject::Prefetch): stage 0 the output records, the flags
    // that it clears and the list of the objects the block reads; stage 1
    // the outputs' objects and flags, the lists of their links, the objects
    // the block reads and its timing statistics; stage 2 the linked pins'
    // flags.
    void Prefetch(int stage) const noexcept;
    // Addresses within what an activation reads: the records, pins, objects
    // and statistics that the prefetch stages fetch.
    void AddPassAddresses(CHugePageRegions& regions) const;

    // A link of an output that converts: the block that owns the target input
    // (null for a link into a parameter) and the converters in chain order.
    struct ConverterUse {
        IBlock* target = nullptr;
        const IConverterChainFactory::Chain* converters = nullptr;
    };
    // Per output, in signature order, the converting links into inputs (or,
    // with parameters set, into parameters) since the last Init.
    std::vector<std::vector<ConverterUse>> ConverterUses(bool parameters) const;

private:
    struct Conversion {
        IBlock* target = nullptr;  // the block that owns the input
        IConverterChainFactory::Chain converters;
        std::vector<counted<IDatatype>> intermediates;  // the last one is the target's datatype
    };
    // An output linked to a parameter of another block: the value object that
    // the parameter receives, made by the chain's last converter when the link
    // converts.
    struct ParameterFeed {
        IBlock* targetBlock = nullptr;
        CBlockSchedulingInfoImpl* targetInfo = nullptr;
        IParameterPinSignature* parameter = nullptr;
        counted<IDatatype> value;
        Conversion conversion;  // empty without conversion
    };
    // What few outputs have: links into sync-in pins and parameters,
    // conversions, private copies and buffering inputs. Made with the first
    // of them, so that a plain output's record stays small.
    struct RareLinks {
        std::vector<CBlockSyncInPinImpl*> linkedSyncIns;
        std::vector<CInputPinSignatureImpl*> bufferingInputs;  // of the linked inputs, from the patch's Check
        std::vector<Conversion> conversions;
        std::vector<ParameterFeed> feeds;
        // Private objects of inputs that must not share the output's own one.
        std::vector<CDatatypeMirror> clones;
    };
    struct OutputRecord {
        COutputPinSignatureImpl* signature = nullptr;
        IDatatype* datatype = nullptr;  // the signature's, fixed from Init on
        CBlockOutputPinImpl* pin = nullptr;
        CBlockInputPinImpl* inPlacePin = nullptr;
        TIME lastCreationTime = 0;
        // The output pin's engine flag as the last propagation left it: the
        // pin is written only when the flag changes.
        bool engineFlag = false;
        // Whether the output or an input that it feeds has a value listener,
        // as of that generation of the listeners (see Listened).
        bool listened = false;
        std::uint64_t listenerGeneration = kNoGeneration;
        // Most outputs feed one input: its pin, signature and value lie in place.
        run_list<CBlockInputPinImpl*> linkedInputs;
        run_list<CInputPinSignatureImpl*> linkedInputSignatures;
        // What each linked input receives: the output's object, or the last
        // object of its link's conversion.
        run_list<IDatatype*> linkedInputValues;
        std::unique_ptr<RareLinks> rare;  // null while the output has none

        RareLinks& Rare()
        {
            if (!rare)
                rare = std::make_unique<RareLinks>();
            return *rare;
        }
    };

    // The block's linked sync-in pin, and the sync-in pins that its sync-out
    // pin reaches.
    struct SyncLinks {
        CBlockSyncInPinImpl* syncIn = nullptr;
        run_list<CBlockSyncInPinImpl*> syncOutTargets;
    };

    struct GenericOutput {
        std::string id;
        std::string catalogID;
        std::string classID;
    };

    static constexpr std::uint64_t kNoGeneration = ~std::uint64_t{0};
    static bool IsUnknown(TIME time) { return time == static_cast<TIME>(0x8000000000000000ULL); }
    // Whether the output's value has listeners to notify: asked of the
    // signatures only when some listener came or went since the last time.
    static bool Listened(OutputRecord& record);
    void RememberGenericOutputs();
    // A clone of the output's object that the output keeps current, for an input
    // of another block; null when the output does not take part in the run.
    IDatatype* CloneOutput(COutputPinSignatureImpl* output);
    // The object is the source output's own but another block writes it.
    bool NeedsClone(IDatatype* datatype, COutputPinSignatureImpl* source) const;
    void PrepareOutput(COutputPinSignatureImpl& output);
    void ResolveInputSource(CInputPinSignatureImpl& input);
    void InitOutputLinks(OutputRecord& record);
    // Whether the link from the source value to a pin of the class converts.
    bool NeedsConversion(IDatatype& source, const IObjectClass* target) const;
    // The class that a link into the input converts to: the input's declared
    // class, or for a generic input that requires interfaces which the
    // source's class lacks, the first datatype class of the kernel that has
    // them all and that the source converts to (null: no conversion).
    const IObjectClass* ConversionTarget(IDatatype& source, CInputPinSignatureImpl& input) const;
    ParameterFeed MakeParameterFeed(IDatatype& source, CParameterPinSignatureImpl& parameter);
    void Feed(ParameterFeed& feed, IDatatype* source);
    // The chain and its intermediate objects; throws when there is none.
    Conversion BuildConversion(IDatatype& source, const std::string& catalogID, const char* classID);
    bool PropagateOutput(OutputRecord& record, TIME now, bool changedAnyway = false);
    static void RunConversion(Conversion& conversion, IDatatype* source);

    // What an activation reads and writes comes first, so that it lies in
    // the first lines of the executable that holds this state.
    IBlockOperations& m_block;
    IBlockSignatureOperations& m_signature;
    // The same when it is the kernel's own signature, else null.
    const CBlockSignatureImpl* m_exactSignature;
    CBlockSchedulingInfoImpl& m_info;
    bool m_illFormed = false;
    // Made for a block whose sync pins are linked (few are): null otherwise.
    std::unique_ptr<SyncLinks> m_sync;
    std::vector<OutputRecord, detail::pool_allocator<OutputRecord>> m_outputs;
    // Decided at Check and at Init: the inputs that buffer their value, and the pins whose
    // change flag an execution clears (those of inputs not in place).
    run_list<CInputPinSignatureImpl*> m_bufferedInputs;
    run_list<CBlockInputPinImpl*> m_consumedPins;
    // Decided once the patch is checked: the objects that the block's Execute
    // is likely to read, its inputs' and its own parameters' datatypes, for
    // the prefetch.
    run_list<const IDatatype*> m_readObjects;
    // The activations' samples ("all", "user"), in the fast counter's counts,
    // and the statistics they have joined (null: not joined).
    std::array<profiling_statistics_values*, 2> m_activationValues{};
    std::array<sample_accumulator, 2> m_activationSamples{sample_accumulator{sample_accumulator::in_counter_counts},
                                                          sample_accumulator{sample_accumulator::in_counter_counts}};

    const Shared& m_shared;
    run_list<CInputPinSignatureImpl*> m_inputs;
    // Only outputs not in place whose class is generic have one (null: none).
    std::unique_ptr<std::vector<GenericOutput>> m_genericOutputs;
    // The statistics of the block's infos, held for the run.
    std::array<std::array<counted<IProfilingStatistics>, 2>, profiling::kBlockPhaseCount> m_profiling{};
};

}  // namespace Qev
