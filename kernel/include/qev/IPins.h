#pragma once
// Pins, the run-time objects that links attach to, and the links themselves.
// The operation order is fixed: catalog modules call these interfaces by position.
#include <cstdint>

#include "qev/ICollection.h"
#include "qev/IObject.h"
#include "qev/IPropertyContainer.h"

namespace Qev {

class IBlock;
class IBlockPinSignature;
class ILinkCollection;

// An object with an identity and a property container.
class QEV_EXPORT IPropertyObject : public IObject, public IPropertyContainer {
protected:
    ~IPropertyObject() = default;
};

class QEV_EXPORT IPin : public IPropertyObject {
public:
    // May this pin be the source of a link to the target?
    virtual bool CanLinkTo(IPin* target) = 0;
    // May this pin be the target of a link from the source?
    virtual bool CanBeLinkedFrom(IPin* source) = 0;
    virtual ILinkCollection* GetIncomingLinks() = 0;
    virtual const ILinkCollection* GetIncomingLinks() const = 0;
    virtual ILinkCollection* GetOutgoingLinks() = 0;
    virtual const ILinkCollection* GetOutgoingLinks() const = 0;

protected:
    ~IPin() = default;
};

class QEV_EXPORT IBlockPin : public IPin {
public:
    virtual IBlock* GetBlock() = 0;
    virtual const IBlock* GetBlock() const = 0;
    virtual IBlockPinSignature* GetPinSignature() = 0;
    virtual const IBlockPinSignature* GetPinSignature() const = 0;

protected:
    ~IBlockPin() = default;
};

class QEV_EXPORT IInputPin : public IBlockPin {
public:
    virtual bool GetEngineFlag() const = 0;

protected:
    ~IInputPin() = default;
};

class QEV_EXPORT IOutputPin : public IBlockPin {
public:
    // The pin has at least one outgoing link.
    virtual bool IsLinked() const = 0;
    virtual bool GetEngineFlag() const = 0;

protected:
    ~IOutputPin() = default;
};

class QEV_EXPORT IParameterPin : public IBlockPin {
protected:
    ~IParameterPin() = default;
};

class QEV_EXPORT ISyncInPin : public IBlockPin {
protected:
    ~ISyncInPin() = default;
};

class QEV_EXPORT ISyncOutPin : public IBlockPin {
protected:
    ~ISyncOutPin() = default;
};

// A pin of a patch level that passes links across the boundary of a subpatch.
// Patch pins of one level that share a non-empty name act as one pin.
class QEV_EXPORT IPatchPin : public IPin {
public:
    virtual void SetName(const char* name) = 0;
    virtual const char* GetName() const = 0;

protected:
    ~IPatchPin() = default;
};

class QEV_EXPORT ILink : public IPropertyObject {
public:
    // Null once the link has been disconnected.
    virtual IPin* GetSourcePin() = 0;
    virtual const IPin* GetSourcePin() const = 0;
    virtual IPin* GetTargetPin() = 0;
    virtual const IPin* GetTargetPin() const = 0;
    virtual void Disconnect() = 0;

protected:
    ~ILink() = default;
};

class QEV_EXPORT ILinkCollection : public IObjectCollection<ILink> {
public:
    using IObjectCollection<ILink>::Contains;
    using IObjectCollection<ILink>::IndexOf;
    // Pins are compared by identity.
    virtual bool Contains(const IPin* source, const IPin* target) const = 0;
    virtual ILink* GetLink(const IPin* source, const IPin* target) = 0;
    // The first link with these pins; none throws the collection exception.
    virtual std::int32_t IndexOf(const IPin* source, const IPin* target) const = 0;

protected:
    ~ILinkCollection() = default;
};

}  // namespace Qev
