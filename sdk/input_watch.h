#pragma once
// Whether an input of a block carries a new value in this activation.
#include "qev/IDatatype.h"
#include "qev/IPinSignatures.h"
#include "qev/types.h"

namespace Qev {

// An input and the creation time its datatype had when last read: the input
// has a new value for this activation when that time moved or a datatype
// arrived. An input that is not linked has no datatype and no new value.
class InputWatch {
public:
    void Bind(IInputPinSignature* input)
    {
        m_input = input;
        m_datatype = input ? input->GetDatatype() : nullptr;
        m_seen = m_datatype ? m_datatype->GetCreationTime() : TIME{};
    }
    // The input's datatype as a T, or null.
    template <class T>
    T* Get() const
    {
        return m_input ? dynamic_cast<T*>(m_input->GetDatatype()) : nullptr;
    }
    // Whether the value is new since the last call (and takes it as seen).
    bool Fresh()
    {
        IDatatype* datatype = m_input ? m_input->GetDatatype() : nullptr;
        if (!datatype)
            return false;
        const TIME created = datatype->GetCreationTime();
        const bool fresh = datatype != m_datatype || created != m_seen;
        m_datatype = datatype;
        m_seen = created;
        return fresh;
    }
    void Release() { Bind(nullptr); }

private:
    IInputPinSignature* m_input = nullptr;
    IDatatype* m_datatype = nullptr;
    TIME m_seen{};
};

}  // namespace Qev
