#pragma once
// The IObject part of every object with an identity, and the counted holder.
#include <cstdint>

#include "kernel/objects/exception_impl.h"
#include "kernel/objects/module.h"
#include "qev/IBlock.h"
#include "qev/IDatatype.h"
#include "qev/IKernelServices.h"
#include "qev/IObject.h"
#include "qev/IObjectClass.h"

namespace Qev {

// I is the object's interface (possibly wrapped, e.g. CSerializeImpl<I>); C the
// type of its class object. Destroy goes through the kernel services, so the
// object is deleted by the module that made it. Every object counts among the
// live objects of the module whose code it is (GetModuleObjectCount).
template <class I, class C = IObjectClass>
class CObjectImpl : public tqc::default_delete<tqc::reference_counted_class_impl<I>> {
public:
    explicit CObjectImpl(const OBJECT_CREATIONCTX* context) { InitFromContext(context); }

    // For objects that kernel code makes itself, without a catalog allocator.
    CObjectImpl(IKernelServices* services, IObjectClass* objectClass)
    {
        OBJECT_CREATIONCTX context;
        MakeCreationContext(&context, services, objectClass);
        InitFromContext(&context);
    }

    CObjectImpl(const CObjectImpl&) = delete;
    CObjectImpl& operator=(const CObjectImpl&) = delete;
    ~CObjectImpl() override { CountModuleObject(-1); }

    void Destroy() override { m_services->DestroyObject(this); }
    void DeleteInstance() override { delete this; }
    INST_ID GetInstanceID() const override { return m_instanceID; }
    IObjectClass* GetClass() override { return m_class; }
    const IObjectClass* GetClass() const override { return m_class; }
    IKernelServices* GetKernelServices() override { return m_services; }
    const IKernelServices* GetKernelServices() const override { return m_services; }

    C* GetObjectClass() const { return m_class; }
    // The kernel property "kernel"/"abort_timeout", read at construction (an
    // object cannot be made while it cannot be read) and again when asked: no
    // object keeps a copy, nothing in the kernel acts on it.
    TIME GetObjectAbortTimeout() const { return GetAbortTimeout(m_services); }

private:
    void InitFromContext(const OBJECT_CREATIONCTX* context)
    {
        if (!context)
            throw CLogicExceptionImpl("Null pointer to creation context.\n");
        if (context->instanceID == 0)
            throw CLogicExceptionImpl("Null (zero) object identifier.\n");
        if (!context->kernelServices)
            throw CLogicExceptionImpl("Null pointer to kernel services.\n");
        m_instanceID = context->instanceID;
        m_class = context->objectClass ? CheckCastResult(dynamic_cast<C*>(context->objectClass)) : nullptr;
        m_services = context->kernelServices;
        static_cast<void>(GetAbortTimeout(m_services));
        CountModuleObject(1);
    }

    IKernelServices* m_services = nullptr;
    INST_ID m_instanceID = 0;
    C* m_class = nullptr;
};

// Base of objects whose class is a signed class (blocks, clocks, datatypes,
// converters).
template <class I, class C>
class CSignedObjectImpl : public CObjectImpl<I, C> {
public:
    using CObjectImpl<I, C>::CObjectImpl;
};

// Holds one counted reference to an I.
template <class I>
class CSmartPtrBase {
public:
    CSmartPtrBase() = default;
    CSmartPtrBase(const CSmartPtrBase&) = delete;
    CSmartPtrBase& operator=(const CSmartPtrBase&) = delete;
    virtual ~CSmartPtrBase()
    {
        if (m_pointer)
            m_pointer->Release();
    }

    // Guarded access: an empty holder throws.
    I* operator->() const
    {
        if (!m_pointer)
            throw CLogicExceptionImpl();
        return m_pointer;
    }
    I* Get() const { return m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }

    // Takes a reference on the object viewed as I; an object of another kind
    // throws the cast exception.
    template <class B>
    I* operator=(B* object)
    {
        I* pointer = nullptr;
        if (object)
            pointer = CheckCastResult(dynamic_cast<I*>(object));
        Replace(pointer);
        return m_pointer;
    }

protected:
    void Replace(I* pointer)
    {
        if (pointer)
            pointer->AddRef();
        I* old = m_pointer;
        m_pointer = pointer;
        if (old)
            old->Release();
    }

private:
    I* m_pointer = nullptr;
};

// F creates through the kernel services: F::Create(services, arguments...).
template <class I, class F>
class CSmartPtr : public CSmartPtrBase<I> {
public:
    using CSmartPtrBase<I>::operator=;

    template <class... Args>
    I* Create(IKernelServices* services, Args&&... args)
    {
        if (this->Get())
            throw CLogicExceptionImpl();
        I* created = F::Create(services, static_cast<Args&&>(args)...);
        this->Replace(created);
        return created;
    }
};

namespace detail {
// The created object viewed as I; an object of another kind is ended and the
// cast exception thrown.
template <class I, class B>
I* ViewCreated(B* created)
{
    if (!created)
        return nullptr;
    if (I* pointer = dynamic_cast<I*>(created))
        return pointer;
    created->Destroy();
    throw CCastExceptionImpl();
}

inline IKernelServices* CheckServices(IKernelServices* services)
{
    if (!services)
        throw CLogicExceptionImpl("Null pointer to kernel services.\n");
    return services;
}
}  // namespace detail

template <class I = IDatatype>
struct CDatatypeFactory {
    static I* Create(IKernelServices* services, const char* catalogID, const char* classID)
    {
        return detail::ViewCreated<I>(detail::CheckServices(services)->CreateDatatype(catalogID, classID));
    }
};

template <class I = IDatatypeInitInfo>
struct CDatatypeInitInfoFactory {
    static I* Create(IKernelServices* services, const char* catalogID, const char* classID)
    {
        return detail::ViewCreated<I>(detail::CheckServices(services)->CreateDatatypeInitInfo(catalogID, classID));
    }
};

template <class I = IDatatypeDomain>
struct CDatatypeDomainFactory {
    static I* Create(IKernelServices* services, const char* catalogID, const char* classID)
    {
        return detail::ViewCreated<I>(detail::CheckServices(services)->CreateDatatypeDomain(catalogID, classID));
    }
};

template <class I = IBlock>
struct CBlockFactory {
    static I* Create(IKernelServices* services, const char* catalogID, const char* classID)
    {
        return detail::ViewCreated<I>(detail::CheckServices(services)->CreateBlock(catalogID, classID));
    }
};

template <class I = IBlockSignature>
struct CBlockSignatureFactory {
    static I* Create(IKernelServices* services, IBlock* block)
    {
        return detail::ViewCreated<I>(detail::CheckServices(services)->CreateBlockSignature(block));
    }
};

template <class I = IBlockLayout>
struct CBlockLayoutFactory {
    static I* Create(IKernelServices* services, IBlock* block)
    {
        return detail::ViewCreated<I>(detail::CheckServices(services)->CreateBlockLayout(block));
    }
};

}  // namespace Qev
