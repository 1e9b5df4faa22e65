#pragma once
// Pin signatures: the static description of one pin of one block instance. The
// operation order is fixed: catalog modules call these interfaces by position.
#include <cstdint>

#include "qev/ICollection.h"
#include "qev/IDatatype.h"
#include "qev/IObjectClass.h"
#include "qev/IObjectClassReference.h"
#include "qev/IPins.h"

namespace Qev {

class QEV_EXPORT IPinSignature : public tqc::I_ReferenceCountedClass {
public:
    // Null for sync pins.
    virtual IObjectClass* GetDatatypeClass() = 0;
    virtual const char* GetID() const = 0;
    virtual const char* GetName() const = 0;
    virtual const char* GetDescription() const = 0;
    virtual IBlockPin* GetPin() = 0;
    virtual const IBlockPin* GetPin() const = 0;

protected:
    ~IPinSignature() = default;
};

class QEV_EXPORT IBlockPinSignature : public IPinSignature {
public:
    // The object that carries the pin's value; may be null.
    virtual IDatatype* GetDatatype() = 0;
    virtual const IDatatype* GetDatatype() const = 0;
    virtual std::int32_t GetGroupIndex() const = 0;
    virtual void SetGroupIndex(std::int32_t index) = 0;
    // Takes a reference on the new datatype, then releases the old one.
    virtual void SetDatatype(IDatatype* datatype) = 0;

protected:
    ~IBlockPinSignature() = default;
};

class QEV_EXPORT IInputPinSignature : public IBlockPinSignature {
public:
    // Told of every new value that a link delivers to the input (after the
    // link's conversion): on the thread of the pass that made it, right after
    // the feeding block's Execute, whether or not the input's own block runs.
    class QEV_EXPORT ICallback {
    public:
        virtual void OnInputValue(IInputPinSignature* input, IDatatype* value) = 0;

    protected:
        ~ICallback() = default;
    };

    virtual bool IsRequiredForInitialization() const = 0;
    virtual bool IsRequiredForExecution() const = 0;
    // Both of the former.
    virtual bool IsRequired() const = 0;
    virtual void SetReadWrite(bool readWrite) = 0;
    virtual bool IsReadWrite() const = 0;
    virtual IObjectClassReferenceCollection* GetRequiredInterfaces() = 0;
    virtual const IObjectClassReferenceCollection* GetRequiredInterfaces() const = 0;
    virtual std::int32_t GetInputTag() const = 0;
    virtual void SetInputTag(std::int32_t tag) = 0;
    // One callback an input, replacing the one before; null removes it. Once
    // this returns, a delivery already under way may still reach the old one.
    virtual void SetCallback(ICallback* callback) = 0;

protected:
    ~IInputPinSignature() = default;
};

class QEV_EXPORT IOutputPinSignature : public IBlockPinSignature {
public:
    virtual bool HasInPlaceId() const = 0;
    virtual const char* GetInPlaceId() const = 0;
    virtual bool HasInheritedId() const = 0;
    virtual const char* GetInheritedId() const = 0;
    // The inputs of the same block that the two ids name; an unknown id throws
    // the collection exception.
    virtual IInputPinSignature* GetInPlaceInput() = 0;
    virtual const IInputPinSignature* GetInPlaceInput() const = 0;
    virtual IInputPinSignature* GetInheritedInput() = 0;
    virtual const IInputPinSignature* GetInheritedInput() const = 0;

protected:
    ~IOutputPinSignature() = default;
};

class QEV_EXPORT IParameterPinSignature : public IBlockPinSignature {
public:
    virtual IDatatypeDomain* GetDomain() = 0;
    virtual const IDatatypeDomain* GetDomain() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetDesignTime(bool designTime) = 0;
    virtual bool IsDesignTime() const = 0;
    virtual void SetRunTime(bool runTime) = 0;
    virtual bool IsRunTime() const = 0;
    virtual void SetDesignTimeInitInfo(bool designTime) = 0;
    virtual bool IsDesignTimeInitInfo() const = 0;
    virtual void SetRunTimeInitInfo(bool runTime) = 0;
    virtual bool IsRunTimeInitInfo() const = 0;
    // 0 follows the kernel default, 1 on, 2 off.
    virtual void SetRemoveDuplicatesMode(std::int32_t mode) = 0;
    virtual std::int32_t GetRemoveDuplicatesMode() const = 0;
    virtual bool GetRemoveDuplicates() const = 0;

protected:
    ~IParameterPinSignature() = default;
};

class QEV_EXPORT ISyncInPinSignature : public IBlockPinSignature {
protected:
    ~ISyncInPinSignature() = default;
};

class QEV_EXPORT ISyncOutPinSignature : public IBlockPinSignature {
protected:
    ~ISyncOutPinSignature() = default;
};

// Pin signatures of one kind, also searched by pin id (byte for byte).
template <class T>
class QEV_EXPORT IPinSignatureCollection : public ICollection<T> {
public:
    using ICollection<T>::Contains;
    virtual bool Contains(const char* id) = 0;
    virtual T* GetItem(const char* id) = 0;
    virtual const T* GetItem(const char* id) const = 0;
    // The index of the first element with the id; none throws the collection
    // exception.
    virtual std::int32_t IndexOf(const char* id) = 0;

protected:
    ~IPinSignatureCollection() = default;
};

}  // namespace Qev
