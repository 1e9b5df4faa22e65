#pragma once
// What the control blocks of the base blocks module share: the catalog block
// base with the module's reporting rule, and the watch on an input's new
// values (sdk/input_watch.h).
//
// Reporting: an exception of the kernel family in a hook is posted as a Debug
// message with its description (as plain text, never as a format); Init then
// fails and Execute reports success.
#include <cstdint>
#include <exception>
#include <string>

#include "qev/ICatalog.h"
#include "qev/IException.h"
#include "qev/IObjectClass.h"
#include "qev/IPinSignatures.h"
#include "qev/types.h"
#include "sdk/catalog_block.h"
#include "sdk/input_watch.h"

namespace Qev::base {

using Qev::InputWatch;

class CBaseBlock : public CCatalogBlock {
public:
    explicit CBaseBlock(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) {}

protected:
    // Gives the output the class of `source` and initialises it with the
    // source's init info; returns the output's new datatype (a logic
    // exception when there is none).
    IDatatype* TakeClassOf(const char* outputID, IDatatype* source)
    {
        if (!source)
            throw CLogicExceptionImpl();
        const IObjectClass* sourceClass = source->GetClass();
        Signature().SetOutputDatatype(outputID, sourceClass->GetCatalog()->GetID(), sourceClass->GetID());
        IDatatype* output = GetOutputSignature(outputID)->GetDatatype();
        if (!output)
            throw CLogicExceptionImpl();
        output->Init(source->GetInitInfo());
        return output;
    }

    // Gives the block `count` numbered inputs: the ones from `current` up are
    // added by `add(i)`, the ones from `count` up (ids by `id(i)`) removed;
    // a change fires the signature-changed event and becomes `current`.
    template <class Add, class Id>
    void ResizeNumberedInputs(std::int32_t& current, std::int32_t count, Add&& add, Id&& id)
    {
        if (count == current)
            return;
        for (std::int32_t i = current; i < count; ++i)
            add(i);
        for (std::int32_t i = count; i < current; ++i) {
            const std::string removed = id(i);
            SetActivatingInput(removed.c_str(), false);
            RemoveInput(removed.c_str());
        }
        current = count;
        FireSignatureChanged();
    }

    // Runs the look-ups of a stored signature's check; an exception of the
    // kernel family is posted as a Debug message and goes on to the block
    // base, which declares a fresh signature.
    template <class F>
    void Checked(F&& lookups)
    {
        try {
            lookups();
        } catch (const IException& e) {
            NotifyDebug("%s", e.GetDescription());
            throw;
        }
    }

    // Runs the hook; an exception of the kernel family is posted as a Debug
    // message and the hook answers `onException`.
    template <class F>
    bool Guarded(F&& hook, bool onException)
    {
        try {
            return hook();
        } catch (const IException& e) {
            NotifyDebug("%s", e.GetDescription());
            return onException;
        }
    }
};

}  // namespace Qev::base
