#pragma once
// What the pins and block signatures of a patch ask of the patch that holds
// them. The patch object implements it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qev/IObjectClass.h"
#include "qev/IPinSignatures.h"

namespace Qev {

class IBlock;

// The rule that the names a patch's blocks open are held to while a server
// serves the patch to remote clients (qev/IOpenedNames.h): set on the
// outermost patch, it holds for the blocks of its inner patches too.
class IOpenedNameRule {
public:
    virtual ~IOpenedNameRule() = default;
    // Why the block may not open `name` that its pin (a parameter or an input)
    // gave, as the kinds (OpenedNameBit mask) say: a text that names the rule;
    // empty when it may.
    virtual std::string Refusal(IBlock* block, const char* pinID, std::uint32_t kinds,
                                const std::string& name) const = 0;
};

class IPatchLinkage {
public:
    // Removes the link between the two pins (the collection exception when there
    // is none).
    virtual void Unlink(IPin* source, IPin* target) = 0;
    // The datatype class that an output's or input's value will have once the
    // pins upstream are known; null while it cannot be known.
    virtual IObjectClass* ResolvePinDatatype(IBlockPinSignature* signature) = 0;
    // The pins of a block of the patch changed (added, removed, of another
    // class): no resolved datatype class holds any longer.
    virtual void ForgetResolvedDatatypes() = 0;
    // Why the block of the patch may not open the name (IOpenedNameRule::
    // Refusal of the rule that the outermost patch holds); empty when it may
    // or while no server serves the patch. From any thread.
    virtual std::string OpenedNameRefusal(IBlock* block, const char* pinID, std::uint32_t kinds,
                                          const std::string& name) const = 0;

protected:
    ~IPatchLinkage() = default;
};

class IBlock;
class IDatatype;
class IParameterPinSignature;

// What the caller of a change has around it where the change is made (on
// the engine's worker thread for a running block): it calls `change`, which
// answers whether the block took the value, and answers what it answered.
// The caller hears there what the block says of the change and reads what it
// keeps (a remote client's set is answered from them).
using ChangeFrame = std::function<bool(const std::function<bool()>& change)>;

// What a patch asks of the engine that runs it.
class IPatchEngine {
public:
    struct ParameterChange {
        IBlock* block;
        IParameterPinSignature* parameter;
        IDatatype* value;
        ChangeFrame frame = {};  // empty: none
    };
    // Queues a change for a running block; applied on the engine's worker
    // thread, inside the frame when one is given.
    virtual void PostParameterChange(IBlock* block, IParameterPinSignature* parameter, IDatatype* value,
                                     void* originator, const ChangeFrame& frame) = 0;
    // Queues the changes as one request: all of them are queued at once, each
    // with its block, in list order, with no originator.
    virtual void PostParameterChanges(const std::vector<ParameterChange>& changes) = 0;
    // Queues a call that runs on the worker thread once the changes queued
    // for the block before it have been applied.
    virtual void PostAfterParameterChanges(IBlock* block, std::function<void()> call) = 0;

protected:
    ~IPatchEngine() = default;
};

}  // namespace Qev
