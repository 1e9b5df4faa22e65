#pragma once
// The blocks inside a subpatch that stand for the subpatch's input, output and
// parameter pins, as far as the patch model tells them apart.
#include "qev/IBlockOperations.h"
#include "qev/ICollection.h"
#include "qev/IObjectClassReference.h"

namespace Qev {

class IParameterPinSignature;
class IPatch;

// A block that owns an inner patch. It is a kernel block with the block
// operations, so that the block base can implement it.
class QEV_EXPORT ISubpatchBlockOperations : public IKernelBlock {
public:
    virtual IPatch* GetInnerPatch() = 0;
    // A parameter of an inner block changed through the inner patch.
    virtual void OnInnerParameterChanged(IBlock* block, IParameterPinSignature* parameter) = 0;
    // The inner patch: HasPatch tells whether one is set, GetPatch throws
    // without one, SetPatch (null allowed) replaces it and derives the block's
    // pins from the pin blocks inside.
    virtual bool HasPatch() const = 0;
    virtual IPatch* GetPatch() = 0;
    virtual void SetPatch(IPatch* patch) = 0;

protected:
    ~ISubpatchBlockOperations() = default;
};

// What the engine asks of a parameter pin block before it initialises the
// patch that holds it: when the flag is set, the block hands its value to the
// parameters it is linked to.
class QEV_EXPORT ISubpatchParameterPropagation {
public:
    virtual bool GetSetParamsBeforeInit() const = 0;
    virtual void PropagateBeforeInit() = 0;

protected:
    ~ISubpatchParameterPropagation() = default;
};

// The texts of the subpatch pin that a pin block stands for. A text set through
// these stops its later inheritance from a link; while the patch runs they throw.
class QEV_EXPORT IIDBase {
public:
    virtual void SetID(const char* id) = 0;
    virtual const char* GetID() const = 0;

protected:
    ~IIDBase() = default;
};

class QEV_EXPORT INameBase {
public:
    virtual void SetName(const char* name) = 0;
    virtual const char* GetName() const = 0;

protected:
    ~INameBase() = default;
};

class QEV_EXPORT IDescriptionBase {
public:
    virtual void SetDescription(const char* description) = 0;
    virtual const char* GetDescription() const = 0;

protected:
    ~IDescriptionBase() = default;
};

// What a link tells a pin block about the pin at its other end: empty texts
// that the block inherits are taken from that pin.
class QEV_EXPORT ISubpatchPinBlock : public IBlockOperations {
public:
    virtual const char* GetPinID() const = 0;
    virtual void SetPinID(const char* id) = 0;
    virtual const char* GetPinName() const = 0;
    virtual void SetPinName(const char* name) = 0;
    virtual const char* GetPinDescription() const = 0;
    virtual void SetPinDescription(const char* description) = 0;
    virtual bool InheritsID() const = 0;
    virtual bool InheritsName() const = 0;
    virtual bool InheritsDescription() const = 0;
    // Null while unset; it can be set once.
    virtual IObjectClass* GetPinDatatypeClass() const = 0;
    virtual void SetPinDatatypeClass(IObjectClass* datatypeClass) = 0;

protected:
    ~ISubpatchPinBlock() = default;
};

class QEV_EXPORT ISubpatchInputPinBlock : public ISubpatchPinBlock {
public:
    // Replaces the required interfaces and applies them.
    virtual void SetRequiredInterfaces(const IObjectClassReferenceCollection* interfaces) = 0;
    virtual bool InheritsRequiredForInitialization() const = 0;
    virtual bool InheritsRequiredForExecution() const = 0;
    virtual bool InheritsActivatesSubpatch() const = 0;
    // Each taken only while its inherit flag is set (taking it clears the flag).
    virtual void TakeRequiredForInitialization(bool required) = 0;
    virtual void TakeRequiredForExecution(bool required) = 0;
    virtual void TakeActivatesSubpatch(bool activates) = 0;
    // The subpatch's output pin blocks to offer, and a relabelled one.
    virtual void SetOutputPinBlocks(ICollection<IBlock>* outputPinBlocks) = 0;
    virtual void OnOutputPinBlockRelabelled(IBlock* outputPinBlock) = 0;

protected:
    ~ISubpatchInputPinBlock() = default;
};

class QEV_EXPORT ISubpatchOutputPinBlock : public ISubpatchPinBlock {
protected:
    ~ISubpatchOutputPinBlock() = default;
};

class QEV_EXPORT ISubpatchParameterPinBlock : public ISubpatchPinBlock {
public:
    // Takes the parameter's description and its layout flag.
    virtual void Configure(IParameterPinSignature* parameter, bool layoutFlag) = 0;

protected:
    ~ISubpatchParameterPinBlock() = default;
};

}  // namespace Qev
