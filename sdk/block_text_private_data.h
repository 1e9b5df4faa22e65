#pragma once
// A block's private data kept as one text that the block makes and reads:
// Block::SavedTexts() gives the text to store, Block::LoadTexts(text) takes a
// stored one (false when it does not read). The block detaches it when it
// goes, so that a reference held elsewhere reads nothing of it.
//
//   counted<CBlockTextPrivateData<CMyBlock>> m_privateData{
//       new CBlockTextPrivateData<CMyBlock>(context, this)};
#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "kernel/objects/object_impl.h"
#include "kernel/objects/sdk_utilities.h"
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

// The texts of a block that keeps one per choice, joined with the separator
// (the escape character doubled and the separator escaped in each), and read
// back: false, the texts kept, unless the stored text splits into exactly as
// many texts as there are.
template <class Texts>
std::string JoinBlockTexts(const Texts& texts, char separator = ';', char escape = '\\')
{
    return JoinEscapedStrings({std::begin(texts), std::end(texts)}, separator, escape);
}
template <class Texts>
bool SplitBlockTexts(const std::string& text, Texts& texts, char separator = ';', char escape = '\\')
{
    try {
        const std::vector<std::string> parts = SplitEscapedString(text, separator, escape);
        if (parts.size() != static_cast<std::size_t>(std::size(texts)))
            return false;
        std::copy(parts.begin(), parts.end(), std::begin(texts));
        return true;
    } catch (const IException&) {
    } catch (const std::exception&) {
    }
    return false;
}

}  // namespace Qev
