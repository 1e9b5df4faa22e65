#pragma once
// The editor's layout of a patch written without the editor: every block and
// link of the patch and of its subpatches gets the keys of the property set
// "gui-mdi" that the editor reads when it opens the patch, so the patch opens
// laid out and without a warning for a missing key.
//
// Blocks stand left to right along the links: a block's column is one past
// the furthest column of the blocks that feed it, and the blocks of a column
// stand one below the other in the order of the patch. Sizes follow the pin
// counts (each pin 10 long with a gap of 5, 5 more at both ends of a row).
// Places follow the size each block is drawn at, which its picture sets (the
// picture with a margin of 8 around): a column starts a gap right of the
// widest block of the one before as drawn, a block a gap below the one above
// it, and never nearer than the pitch and row gap give blocks of the stored
// sizes.
// Values are written in the editor's text forms: points "x;y", integers
// "%i", colours "r; g; b", fonts "face; points; ".
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kernel/objects/module_bitmaps.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlockOperations.h"
#include "qev/IObjectClass.h"
#include "qev/IPatch.h"
#include "qev/IPinSignatures.h"
#include "qev/IPins.h"
#include "qev/IPropertyContainer.h"
#include "qev/ISubpatchPinBlocks.h"

namespace Qev::examples {

struct LayoutMetrics {
    double left = 40;
    double top = 40;
    double columnPitch = 170;  // from one column's left edge to the next, at least
    double rowGap = 50;        // below a block's stored size, room for its label
    double blockWidth = 60;
    double minimumHeight = 40;
    double columnGap = 20;     // right of a column's widest block as drawn, room for its links
    double drawnRowGap = 24;   // below a block as drawn, room for its label
    double pictureMargin = 8;  // around a block's picture, as the editor draws it
    double leastSide = 30;     // of a block as drawn
};

class PatchLayout {
public:
    explicit PatchLayout(LayoutMetrics metrics = {}) : m_metrics(metrics) {}

    // Lays out the patch and, within their own canvases, its subpatches.
    void Apply(IPatch& patch) const
    {
        std::vector<IBlock*> blocks;
        IObjectCollection<IBlock>* all = patch.GetBlocks();
        for (std::int32_t i = 0; i < all->GetCount(); ++i)
            blocks.push_back(all->GetAt(i));
        std::vector<ILink*> links;
        ILinkCollection* linked = patch.GetLinks();
        for (std::int32_t i = 0; i < linked->GetCount(); ++i)
            links.push_back(linked->GetAt(i));

        const std::map<IBlock*, int> columns = Columns(blocks, links);
        const SyncUsers sync = SyncUsersOf(links);
        // Each column's left edge, a gap right of the widest block drawn in
        // the column before.
        std::map<int, double> widest;
        for (IBlock* block : blocks) {
            double& width = widest[columns.at(block)];
            width = std::max(width, DrawnSizeOf(block, SizeOf(block, sync)).width);
        }
        std::map<int, double> lefts;
        double left = m_metrics.left;
        for (int column = 0; !widest.empty() && column <= widest.rbegin()->first; ++column) {
            lefts[column] = left;
            const auto width = widest.find(column);
            left += std::max(m_metrics.columnPitch,
                             (width != widest.end() ? width->second : m_metrics.blockWidth) + m_metrics.columnGap);
        }
        std::map<int, double> nextTop;
        int order = 0;
        for (IBlock* block : blocks) {
            const int column = columns.at(block);
            const Size size = SizeOf(block, sync);
            double& top = nextTop.try_emplace(column, m_metrics.top).first->second;
            const char* label = patch.GetBlockLabel(block);
            WriteBlock(block, label != nullptr ? label : "", lefts.at(column), top, size, order++, sync);
            top += std::max(size.height + m_metrics.rowGap, DrawnSizeOf(block, size).height + m_metrics.drawnRowGap);
            if (auto* subpatch = dynamic_cast<ISubpatchBlockOperations*>(block); subpatch && subpatch->HasPatch())
                Apply(*subpatch->GetPatch());
        }
        for (ILink* link : links)
            WriteLink(link, order++);
    }

private:
    struct Size {
        double width;
        double height;
    };

    static IBlockSignatureOperations& Signature(IBlock* block)
    {
        return dynamic_cast<IBlockSignatureOperations&>(*dynamic_cast<IBlockOperations&>(*block).GetSignature());
    }
    static IBlock* BlockOf(IPin* pin)
    {
        auto* blockPin = dynamic_cast<IBlockPin*>(pin);
        return blockPin != nullptr ? blockPin->GetBlock() : nullptr;
    }
    // The blocks with a link on their sync input and on their sync output.
    struct SyncUsers {
        std::set<IBlock*> in;
        std::set<IBlock*> out;
        bool Uses(IBlock* block, bool syncIn) const { return (syncIn ? in : out).contains(block); }
    };
    static SyncUsers SyncUsersOf(const std::vector<ILink*>& links)
    {
        SyncUsers users;
        for (ILink* link : links) {
            if (IPin* target = link->GetTargetPin(); dynamic_cast<ISyncInPin*>(target) != nullptr)
                users.in.insert(BlockOf(target));
            if (IPin* source = link->GetSourcePin(); dynamic_cast<ISyncOutPin*>(source) != nullptr)
                users.out.insert(BlockOf(source));
        }
        return users;
    }

    // The longest chain of links from a block that nothing feeds; a loop
    // stops growing after as many rounds as there are blocks.
    static std::map<IBlock*, int> Columns(const std::vector<IBlock*>& blocks, const std::vector<ILink*>& links)
    {
        std::map<IBlock*, int> columns;
        for (IBlock* block : blocks)
            columns[block] = 0;
        // The links between two different blocks of the patch.
        std::vector<std::pair<IBlock*, IBlock*>> edges;
        for (ILink* link : links) {
            IBlock* from = BlockOf(link->GetSourcePin());
            IBlock* to = BlockOf(link->GetTargetPin());
            if (from != nullptr && to != nullptr && from != to && columns.contains(from) && columns.contains(to))
                edges.emplace_back(from, to);
        }
        // Without a loop, a block is placed once every block that feeds it is:
        // one step per link. A loop takes the rounds below.
        std::map<IBlock*, int> feeders;
        std::map<IBlock*, std::vector<IBlock*>> fed;
        for (const auto& [from, to] : edges) {
            ++feeders[to];
            fed[from].push_back(to);
        }
        std::vector<IBlock*> ready;
        for (const auto& [block, column] : columns)
            if (!feeders.contains(block))
                ready.push_back(block);
        std::size_t placed = 0;
        while (!ready.empty()) {
            IBlock* block = ready.back();
            ready.pop_back();
            ++placed;
            for (IBlock* to : fed[block]) {
                columns[to] = std::max(columns[to], columns[block] + 1);
                if (--feeders[to] == 0)
                    ready.push_back(to);
            }
        }
        if (placed == columns.size())
            return columns;
        for (auto& [block, column] : columns)
            column = 0;
        for (std::size_t round = 0; round < blocks.size(); ++round) {
            bool moved = false;
            for (const auto& [from, to] : edges) {
                if (columns[to] < columns[from] + 1) {
                    columns[to] = columns[from] + 1;
                    moved = true;
                }
            }
            if (!moved)
                break;
        }
        return columns;
    }

    static std::string ClassOf(IBlock* block)
    {
        const IObjectClass* type = block->GetClass();
        return type != nullptr && type->GetID() != nullptr ? type->GetID() : "";
    }

    // Generator views keep the size they are given; other blocks take the
    // size their pins need, at least the minimum.
    Size SizeOf(IBlock* block, const SyncUsers& sync) const
    {
        const std::string type = ClassOf(block);
        if (type == "bang_generator" || type == "bool_generator")
            return {80, 50};
        if (type == "int_generator" || type == "double_generator")
            return {150, 20};
        IBlockSignatureOperations& signature = Signature(block);
        const std::int32_t inputs = signature.GetInputs()->GetCount() + (sync.Uses(block, true) ? 1 : 0);
        const std::int32_t outputs = signature.GetOutputs()->GetCount() + (sync.Uses(block, false) ? 1 : 0);
        const std::int32_t pins = std::max(inputs, outputs);
        const double extent = pins > 0 ? 15.0 * pins - 5 + 10 : 0;
        return {m_metrics.blockWidth, std::max(m_metrics.minimumHeight, extent)};
    }

    // The size the editor draws the block at: a generator view keeps the size
    // it is given; any other block is at least its picture with the margin
    // around it (the block's own picture, else its class's).
    Size DrawnSizeOf(IBlock* block, Size stored) const
    {
        const std::string type = ClassOf(block);
        if (type == "bang_generator" || type == "bool_generator" || type == "int_generator" ||
            type == "double_generator")
            return stored;
        HBITMAP bitmap = nullptr;
        if (auto* layout =
                dynamic_cast<IBlockLayoutOperations*>(dynamic_cast<IBlockOperations&>(*block).GetLayout()))
            bitmap = layout->GetBitmap();
        if (bitmap == nullptr && block->GetClass() != nullptr)
            bitmap = block->GetClass()->GetBitmap();
        if (bitmap == nullptr || bitmap->picture.empty())
            return {std::max(stored.width, m_metrics.leastSide), std::max(stored.height, m_metrics.leastSide)};
        return {std::max({stored.width, m_metrics.leastSide, bitmap->picture.width() + 2 * m_metrics.pictureMargin}),
                std::max({stored.height, m_metrics.leastSide, bitmap->picture.height() + 2 * m_metrics.pictureMargin})};
    }

    static std::string Point(double x, double y)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.15g;%.15g", x, y);
        return text;
    }
    static void Put(IPropertyContainer* object, const char* key, const std::string& text)
    {
        object->SetPropertyValueFromText("gui-mdi", key, text.c_str());
    }

    static void WriteBlock(IBlock* block, const std::string& label, double x, double y, Size size, int order,
                           const SyncUsers& sync)
    {
        auto* object = dynamic_cast<IPropertyContainer*>(block);
        object->AddPropertySet("gui-mdi");
        Put(object, "Appearance.Pos", Point(x, y));
        Put(object, "Appearance.Size", Point(size.width, size.height));
        Put(object, "Appearance.Orientation", "1");
        Put(object, "Private.ZOrder", std::to_string(order));
        Put(object, "Private.ExportedParams", "");
        Put(object, "Private.Selected", "0");
        Put(object, "DisplaySyncInVisible", sync.Uses(block, true) ? "1" : "0");
        Put(object, "DisplaySyncOutVisible", sync.Uses(block, false) ? "1" : "0");

        const std::string type = ClassOf(block);
        if (type == "bang_generator" || type == "bool_generator") {
            Put(object, "Appearance.Caption", label);
            Put(object, "Appearance.Font", "Tahoma; 8.25; ");
            Put(object, "Appearance.FontColor", "0; 0; 0");
            Put(object, "Appearance.FillColor", type == "bang_generator" ? "240; 240; 240" : "255; 255; 255");
            if (type == "bang_generator")
                Put(object, "Appearance.Flat", "0");
        } else if (type == "int_generator" || type == "double_generator") {
            const bool integral = type == "int_generator";
            // The slider's range and step as the editor gives a new one.
            Put(object, "Behaviour.RangeMin", "0");
            Put(object, "Behaviour.RangeMax", integral ? "100" : "1");
            Put(object, "Behaviour.Step", integral ? "1" : "0.01");
            Put(object, "Behaviour.Invert", "0");
        }
    }

    static void WriteLink(ILink* link, int order)
    {
        link->AddPropertySet("gui-mdi");
        Put(link, "Private.SrcPinDelta", Point(0, 0));
        Put(link, "Private.SrcPinNdx", "-1");
        Put(link, "Private.DstPinDelta", Point(0, 0));
        Put(link, "Private.DstPinNdx", "-1");
        Put(link, "Private.NumPins", "0");
        Put(link, "Private.Selected", "0");
        Put(link, "Private.ZOrder", std::to_string(order));
    }

    LayoutMetrics m_metrics;
};

}  // namespace Qev::examples
