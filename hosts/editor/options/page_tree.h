#pragma once
// The tree of a property sheet's pages, without the toolkit: page captions
// name paths ("Advanced::Kernel" puts the page "Kernel" under the category
// "Advanced"; "\::" is a literal "::" and "\\" a literal backslash), every
// node holds its page index or -1 for a category, and Ctrl+Tab walks the nodes
// in display order.
#include <memory>
#include <string>
#include <vector>

namespace qev::editor {

// Splits the first part off `path`: the part before the first "::" that is
// preceded by an even number of backslashes, unescaped; `path` keeps the rest.
// Without a separator the part is the whole path and `path` becomes empty.
// A caption that starts with "::" is not split: it is shown as it stands.
std::string TakeFirstPathPart(std::string& path);

// Ctrl+Tab without the tree: the next (or previous) page in tab order,
// wrapping at either end; -1 when there is no page. From no page (-1) the
// first page comes next and the last one before.
int StepTabPage(int index, int count, bool forward) noexcept;

struct CPageNode {
    std::string text;
    int page = -1;  // -1: a category without a page of its own
    CPageNode* parent = nullptr;
    std::vector<std::unique_ptr<CPageNode>> children;
};

class CPageTree {
 public:
    // Empties the tree and adds one path per caption, in page order.
    void Rebuild(const std::vector<std::string>& captions);
    // The node of a path under `parent` (null: the root), made where missing.
    CPageNode* AddPageTreePath(std::string path, CPageNode* parent);

    const std::vector<std::unique_ptr<CPageNode>>& Roots() const noexcept { return m_root.children; }
    // The node that shows the page (depth first), null when none or out of range.
    CPageNode* FindPageItem(int page) const;
    // Ctrl+Tab: first child, else next sibling, else the next sibling of the
    // nearest ancestor that has one, else the first root.
    CPageNode* Next(const CPageNode* node) const;
    // Ctrl+Shift+Tab: the previous sibling's deepest last descendant, else the
    // parent; from the first node the deepest last descendant of the last root.
    CPageNode* Previous(const CPageNode* node) const;
    // The nodes in display order.
    std::vector<CPageNode*> Flatten() const;

 private:
    int m_pageCount = 0;
    CPageNode m_root;
};

}  // namespace qev::editor
