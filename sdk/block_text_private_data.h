#pragma once
// A block's private data kept as one text that the block makes and reads:
// Block::SavedTexts() gives the text to store, Block::LoadTexts(text) takes a
// stored one (false when it does not read). The block detaches it when it
// goes, so that a reference held elsewhere reads nothing of it.
//
//   counted<CBlockTextPrivateData<CMyBlock>> m_privateData{
//       new CBlockTextPrivateData<CMyBlock>(context, this)};
#include <cstring>
#include <string>

#include "kernel/objects/object_impl.h"
#include "kernel/objects/serialize_impl.h"
#include "qev/ISerialize.h"

namespace Qev {

template <class Block>
class CBlockTextPrivateData final : public CObjectImpl<CSerializeImpl<ISerialize>> {
public:
    CBlockTextPrivateData(const OBJECT_CREATIONCTX* context, Block* block) : CObjectImpl(context), m_block(block) {}
    char* SerializeAsText() override { return strdup(m_block ? m_block->SavedTexts().c_str() : ""); }
    bool UnserializeFromText(const char* text) override { return m_block && text && m_block->LoadTexts(text); }
    void Detach() { m_block = nullptr; }

private:
    Block* m_block;
};

}  // namespace Qev
