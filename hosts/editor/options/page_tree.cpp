#include "hosts/editor/options/page_tree.h"

namespace qev::editor {

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

CPageNode* DeepestLast(CPageNode* node)
{
    while (node && !node->children.empty())
        node = node->children.back().get();
    return node;
}

std::size_t IndexInParent(const CPageNode* node)
{
    const auto& siblings = node->parent->children;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == node)
            return i;
    return siblings.size();
}

void Collect(const CPageNode& node, std::vector<CPageNode*>& out)
{
    for (const auto& child : node.children) {
        out.push_back(child.get());
        Collect(*child, out);
    }
}

}  // namespace

static std::string Unescape(std::string part)
{
    ReplaceAll(part, "\\::", "::");
    ReplaceAll(part, "\\\\", "\\");
    return part;
}

std::string TakeFirstPathPart(std::string& path)
{
    std::size_t from = path.compare(0, 2, "::") == 0 ? path.size() : 0;
    for (;;) {
        const std::size_t p = path.find("::", from);
        if (p == std::string::npos || from >= path.size())
            break;
        std::size_t backslashes = 0;
        while (backslashes < p && path[p - 1 - backslashes] == '\\')
            ++backslashes;
        if (p > 0 && backslashes % 2 == 0) {
            std::string part = Unescape(path.substr(0, p));
            path.erase(0, p + 2);
            return part;
        }
        // Escaped, or at the very start: the search goes on after it.
        from = p + 1;
    }
    // The last part is unescaped too, so that "A\\::B" shows "A::B"; a caption
    // that starts with "::" stays as it stands.
    std::string part;
    part.swap(path);
    return part.compare(0, 2, "::") == 0 ? part : Unescape(std::move(part));
}

void CPageTree::Rebuild(const std::vector<std::string>& captions)
{
    m_root.children.clear();
    m_pageCount = static_cast<int>(captions.size());
    for (int i = 0; i < m_pageCount; ++i)
        if (CPageNode* node = AddPageTreePath(captions[static_cast<std::size_t>(i)], nullptr))
            node->page = i;
}

CPageNode* CPageTree::AddPageTreePath(std::string path, CPageNode* parent)
{
    if (!parent)
        parent = &m_root;
    const std::string part = TakeFirstPathPart(path);
    CPageNode* node = nullptr;
    for (const auto& child : parent->children)
        if (child->text == part) {
            node = child.get();
            break;
        }
    if (!node) {
        auto made = std::make_unique<CPageNode>();
        made->text = part;
        made->parent = parent;
        node = made.get();
        parent->children.push_back(std::move(made));
    }
    return path.empty() ? node : AddPageTreePath(std::move(path), node);
}

CPageNode* CPageTree::FindPageItem(int page) const
{
    if (page < 0 || page >= m_pageCount)
        return nullptr;
    for (CPageNode* node : Flatten())
        if (node->page == page)
            return node;
    return nullptr;
}

int StepTabPage(int index, int count, bool forward) noexcept
{
    if (count <= 0)
        return -1;
    if (index < 0 || index >= count)
        return forward ? 0 : count - 1;
    return forward ? (index + 1) % count : (index + count - 1) % count;
}

CPageNode* CPageTree::Next(const CPageNode* node) const
{
    if (m_root.children.empty())
        return nullptr;
    if (!node)
        return m_root.children.front().get();
    if (!node->children.empty())
        return node->children.front().get();
    for (const CPageNode* at = node; at->parent; at = at->parent) {
        const std::size_t i = IndexInParent(at);
        if (i + 1 < at->parent->children.size())
            return at->parent->children[i + 1].get();
    }
    return m_root.children.front().get();
}

CPageNode* CPageTree::Previous(const CPageNode* node) const
{
    if (m_root.children.empty())
        return nullptr;
    if (!node)
        return DeepestLast(m_root.children.back().get());
    const std::size_t i = IndexInParent(node);
    if (i > 0)
        return DeepestLast(node->parent->children[i - 1].get());
    if (node->parent != &m_root)
        return node->parent;
    return DeepestLast(m_root.children.back().get());
}

std::vector<CPageNode*> CPageTree::Flatten() const
{
    std::vector<CPageNode*> out;
    Collect(m_root, out);
    return out;
}

}  // namespace qev::editor
