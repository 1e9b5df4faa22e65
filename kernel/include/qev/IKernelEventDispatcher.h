#pragma once
// The kernel's event dispatcher with its eleven event kinds. Each kind has a
// fire operation, a registration table and a one-operation callback interface;
// a callback registered for (kind, source) receives the events of that kind
// fired with that very source pointer. The dispatcher holds callbacks as plain
// pointers: whoever registers one unregisters it before it goes away.
//
// Kinds, in their order: Message, BlockSignatureChanged, ParameterLayoutChanged,
// ParameterValueChanged, ParameterEnabled, BitmapChanged, OwnerDrawnAreaChanged,
// PatchTopologyChanged, SubpatchPinInfoChanged, DocumentSizeChanged,
// ComboItemsChanged. The fire operations of the patch model's events come from
// IPatchModelEvents, that of Message from IEventDispatcher.
#include "qev/IBlock.h"
#include "qev/IDatatype.h"
#include "qev/IEventDispatcher.h"
#include "qev/types.h"

// Applies X to every event kind, in kind order.
#define QEV_EVENT_KINDS(X)                                                                                   \
    X(Message) X(BlockSignatureChanged) X(ParameterLayoutChanged) X(ParameterValueChanged) X(ParameterEnabled) \
        X(BitmapChanged) X(OwnerDrawnAreaChanged) X(PatchTopologyChanged) X(SubpatchPinInfoChanged)           \
            X(DocumentSizeChanged) X(ComboItemsChanged)

namespace Qev {

class IParameterPinSignature;

// The events of the patch model that the event dispatcher delivers to the sinks
// registered for their source. The kernel's event dispatcher implements it
// beside IEventDispatcher.
class QEV_EXPORT IPatchModelEvents {
public:
    // On whose behalf a parameter change was made; the dispatcher's sinks.
    class QEV_EXPORT IParameterValueChangedCallback {
    protected:
        ~IParameterValueChangedCallback() = default;
    };

    virtual void FirePatchTopologyChanged(IObject* source) = 0;
    virtual void FireParameterValueChanged(IObject* source, IParameterPinSignature* parameter, IDatatype* value,
                                           IParameterValueChangedCallback* originator) = 0;
    virtual void FireParameterValueChanged(IObject* source, IParameterPinSignature* parameter,
                                           IDatatype* value) = 0;
    virtual void FireBlockSignatureChanged(IObject* source, IBlockSignature* signature) = 0;
    virtual void FireBitmapChanged(IObject* source, IBlockLayout* layout) = 0;

protected:
    ~IPatchModelEvents() = default;
};

class QEV_EXPORT IKernelEventDispatcher : public IEventDispatcher, public IPatchModelEvents {
public:
    using EMessageLevel = MessageLevel;

    class QEV_EXPORT IMessageCallback {
    public:
        virtual void OnMessage(const IObject* source, EMessageLevel level, const char* text) = 0;

    protected:
        ~IMessageCallback() = default;
    };
    class QEV_EXPORT IBlockSignatureChangedCallback {
    public:
        virtual void OnBlockSignatureChanged(const IObject* source, const IBlockSignature* signature) = 0;

    protected:
        ~IBlockSignatureChangedCallback() = default;
    };
    class QEV_EXPORT IParameterLayoutChangedCallback {
    public:
        virtual void OnParameterLayoutChanged(const IObject* source, const char* parameterID,
                                              const IDatatypeLayout* layout) = 0;

    protected:
        ~IParameterLayoutChangedCallback() = default;
    };
    // Also what the patch model names as the originator of a change, which is
    // not called back for it.
    class QEV_EXPORT IParameterValueChangedCallback : public IPatchModelEvents::IParameterValueChangedCallback {
    public:
        virtual void OnParameterValueChanged(const IObject* source, const IParameterPinSignature* parameter,
                                             const IDatatype* value) = 0;

    protected:
        ~IParameterValueChangedCallback() = default;
    };
    class QEV_EXPORT IParameterEnabledCallback {
    public:
        virtual void OnParameterEnabled(const IObject* source, const char* parameterID, bool enabled) = 0;

    protected:
        ~IParameterEnabledCallback() = default;
    };
    class QEV_EXPORT IBitmapChangedCallback {
    public:
        virtual void OnBitmapChanged(const IObject* source, const IBlockLayout* layout) = 0;

    protected:
        ~IBitmapChangedCallback() = default;
    };
    class QEV_EXPORT IOwnerDrawnAreaChangedCallback {
    public:
        virtual void OnOwnerDrawnAreaChanged(const IObject* source) = 0;

    protected:
        ~IOwnerDrawnAreaChangedCallback() = default;
    };
    class QEV_EXPORT IPatchTopologyChangedCallback {
    public:
        virtual void OnPatchTopologyChanged(const IObject* source) = 0;

    protected:
        ~IPatchTopologyChangedCallback() = default;
    };
    class QEV_EXPORT ISubpatchPinInfoChangedCallback {
    public:
        virtual void OnSubpatchPinInfoChanged(const IObject* source) = 0;

    protected:
        ~ISubpatchPinInfoChangedCallback() = default;
    };
    class QEV_EXPORT IDocumentSizeChangedCallback {
    public:
        virtual void OnDocumentSizeChanged(const IObject* source) = 0;

    protected:
        ~IDocumentSizeChangedCallback() = default;
    };
    class QEV_EXPORT IComboItemsChangedCallback {
    public:
        virtual void OnComboItemsChanged(const IObject* source, const char* parameterID,
                                         const IDatatypeLayout* layout) = 0;

    protected:
        ~IComboItemsChangedCallback() = default;
    };

    using IPatchModelEvents::FireParameterValueChanged;

    virtual void FireParameterLayoutChanged(IObject* source, const char* parameterID, IDatatypeLayout* layout) = 0;
    virtual void FireParameterEnabled(IObject* source, const char* parameterID, bool enabled) = 0;
    // Delivered in deferred mode by the first pass whose clock has reached the time.
    virtual void FireOwnerDrawnAreaChanged(IObject* source, TIME dueTime) = 0;
    virtual void FireSubpatchPinInfoChanged(IObject* source) = 0;
    virtual void FireDocumentSizeChanged(IObject* source) = 0;
    virtual void FireComboItemsChanged(IObject* source, const char* parameterID, IDatatypeLayout* layout) = 0;

#define QEV_EVENT_REGISTER_OPERATION(Kind) \
    virtual void Register##Kind##Callback(const IObject* source, I##Kind##Callback* callback) = 0;
#define QEV_EVENT_UNREGISTER_OPERATION(Kind) \
    virtual void Unregister##Kind##Callback(const IObject* source, I##Kind##Callback* callback) = 0;
    // A pair registered twice is held once; unknown pairs are ignored.
    QEV_EVENT_KINDS(QEV_EVENT_REGISTER_OPERATION)
    QEV_EVENT_KINDS(QEV_EVENT_UNREGISTER_OPERATION)
#undef QEV_EVENT_REGISTER_OPERATION
#undef QEV_EVENT_UNREGISTER_OPERATION

protected:
    ~IKernelEventDispatcher() = default;
};

}  // namespace Qev
