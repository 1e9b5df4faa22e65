#pragma once
// Objects that the fixture catalog modules create; their destructors count, so a
// test sees which module's code ended them.
#include <atomic>

#include "kernel/objects/object_impl.h"
#include "kernel/objects/serialize_impl.h"
#include "qev/IBlock.h"
#include "qev/IDatatype.h"

namespace fixture {

// Objects of this module ended so far.
inline std::atomic<int> g_destroyed{0};

class CountedBlock : public Qev::CSignedObjectImpl<Qev::IBlock, Qev::IObjectClass> {
public:
    using CSignedObjectImpl::CSignedObjectImpl;
    ~CountedBlock() override { ++g_destroyed; }
};

class CountedInitInfo : public Qev::CObjectImpl<Qev::CSerializeImpl<Qev::IDatatypeInitInfo>> {
public:
    using CObjectImpl::CObjectImpl;
    ~CountedInitInfo() override { ++g_destroyed; }
};

template <class T>
Qev::IObject* Create(const Qev::OBJECT_CREATIONCTX* context)
{
    return new T(context);
}

}  // namespace fixture
