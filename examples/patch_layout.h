#pragma once
// The editor's layout of a patch written without the editor: every block and
// link of the patch and of its subpatches gets the keys of the property set
// "gui-mdi" that the editor reads when it opens the patch, so the patch opens
// laid out and without a warning for a missing key.
//
// Blocks stand as the editor lays out a patch without positions (the graph
// layout of the drawing layer, common/drawing/graph_layout.h): in columns by
// the longest chain of links that reaches them, the rows of a column ordered
// by the places of their neighbours, a loop's feedback link round below the
// blocks, each link with the bends that keep it clear of every block. A
// block takes the room it is drawn in, which the editor's block geometry
// gives (hosts/editor/views/block_geometry.h: its picture with a margin of 8
// around, its pins in rows), and at least the stored size (sizes follow the
// pin counts: each pin 10 long with a gap of 5, 5 more at both ends of a row)
// with room for its label below. Links leave and reach the pins where that
// geometry puts them.
// Values are written in the editor's text forms: points "x;y", integers
// "%i", colours "r; g; b", fonts "face; points; ".
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/drawing/graph_layout.h"
#include "hosts/editor/views/block_geometry.h"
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
    double columnGap = 100;    // right of a column's widest block as drawn, room for its links
    double rowGap = 50;        // below a block's stored size, room for its label
    double blockWidth = 60;
    double minimumHeight = 40;
    double drawnRowGap = 24;   // below a block as drawn, room for its label
    double grid = 10;          // the editor's grid step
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

        const SyncUsers sync = SyncUsersOf(links);
        std::map<IBlock*, std::size_t> index;
        std::vector<Drawn> drawn;
        tqc::draw::GraphLayoutInput graph;
        graph.grid = {m_metrics.grid, m_metrics.grid};
        // The editor snaps to its grid: it levels a link's end bends within a step.
        graph.levelling = graph.grid;
        graph.gap = m_metrics.drawnRowGap;
        graph.columnGap = m_metrics.columnGap;
        for (IBlock* block : blocks) {
            index[block] = drawn.size();
            drawn.push_back(DrawnOf(block, SizeOf(block, sync), sync, links));
            // The stored size with its label's room below, at least.
            const Size stored = SizeOf(block, sync);
            graph.sizes.push_back({drawn.back().width,
                                   std::max(drawn.back().height, stored.height + m_metrics.rowGap - graph.gap)});
        }
        std::vector<std::size_t> routed(links.size(), links.size());
        for (std::size_t k = 0; k < links.size(); ++k) {
            IBlock* from = BlockOf(links[k]->GetSourcePin());
            IBlock* to = BlockOf(links[k]->GetTargetPin());
            if (from == nullptr || to == nullptr || !index.contains(from) || !index.contains(to))
                continue;
            const std::size_t a = index.at(from), b = index.at(to);
            routed[k] = graph.links.size();
            graph.links.push_back({a, b, drawn[a].AnchorOf(links[k]->GetSourcePin()),
                                   drawn[b].AnchorOf(links[k]->GetTargetPin())});
        }
        const tqc::draw::GraphLayout laid = tqc::draw::LayOutGraph(graph);
        // From the layout's corner (a gap from the origin, on the grid) to the patch's.
        const double corner = std::ceil(graph.gap / m_metrics.grid) * m_metrics.grid;
        const double dx = m_metrics.left - corner, dy = m_metrics.top - corner;
        int order = 0;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            IBlock* block = blocks[i];
            const char* label = patch.GetBlockLabel(block);
            WriteBlock(block, label != nullptr ? label : "", laid.places[i].x + dx, laid.places[i].y + dy,
                       SizeOf(block, sync), order++, sync);
            if (auto* subpatch = dynamic_cast<ISubpatchBlockOperations*>(block); subpatch && subpatch->HasPatch())
                Apply(*subpatch->GetPatch());
        }
        for (std::size_t k = 0; k < links.size(); ++k) {
            std::vector<tqc::draw::PointD> bends;
            if (routed[k] < graph.links.size())
                for (const tqc::draw::PointD& bend : laid.bends[routed[k]])
                    bends.push_back({bend.x + dx, bend.y + dy});
            WriteLink(links[k], order++, bends);
        }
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

    // A block as the editor draws it: its body (a generator view keeps the
    // size it is given; a display at least its picture with the margin
    // around; any other block its picture with the margin, or its pins'
    // rows where longer), its outputs standing out at its right, and where
    // each of its pins meets a link.
    struct Drawn {
        double width = 0;  // with the outputs standing out
        double height = 0;
        std::map<const IPin*, tqc::draw::PointD> anchors;
        tqc::draw::PointD AnchorOf(const IPin* pin) const
        {
            const auto found = anchors.find(pin);
            return found != anchors.end() ? found->second : tqc::draw::PointD{width / 2, height / 2};
        }
    };
    Drawn DrawnOf(IBlock* block, Size stored, const SyncUsers& sync, const std::vector<ILink*>& links) const
    {
        using namespace qev::editor;
        IBlockSignatureOperations& signature = Signature(block);
        BlockShapeInput shape;
        shape.orientation = 1;
        HBITMAP bitmap = nullptr;
        auto* layout = dynamic_cast<IBlockLayoutOperations*>(dynamic_cast<IBlockOperations&>(*block).GetLayout());
        if (layout != nullptr)
            bitmap = layout->GetBitmap();
        if (bitmap == nullptr && block->GetClass() != nullptr)
            bitmap = block->GetClass()->GetBitmap();
        if (bitmap != nullptr && !bitmap->picture.empty()) {
            shape.bitmapWidth = bitmap->picture.width();
            shape.bitmapHeight = bitmap->picture.height();
        }
        if (IBlockDisplayLayout* display = layout != nullptr ? layout->GetBlockDisplayLayout() : nullptr) {
            shape.hasDisplayLayout = true;
            const SIZE document = display->GetDocumentSize();
            shape.documentWidth = document.cx;
            shape.documentHeight = document.cy;
        }
        const std::string type = ClassOf(block);
        shape.keepSize = type == "bang_generator" || type == "bool_generator" || type == "int_generator" ||
                         type == "double_generator";
        shape.besideControl = shape.keepSize;
        shape.currentSize = {stored.width, stored.height};
        // Each row led by its sync pin where a link uses it.
        std::vector<const IPin*> inputs, outputs, parameters;
        if (sync.Uses(block, true) && signature.GetSyncInSignature() != nullptr)
            inputs.push_back(signature.GetSyncInSignature()->GetPin());
        for (std::int32_t i = 0; i < signature.GetInputs()->GetCount(); ++i)
            inputs.push_back(signature.GetInputs()->GetAt(i)->GetPin());
        if (sync.Uses(block, false) && signature.GetSyncOutSignature() != nullptr)
            outputs.push_back(signature.GetSyncOutSignature()->GetPin());
        for (std::int32_t i = 0; i < signature.GetOutputs()->GetCount(); ++i)
            outputs.push_back(signature.GetOutputs()->GetAt(i)->GetPin());
        // A parameter a link reaches stands on the top, in the signature's order.
        for (std::int32_t i = 0; i < signature.GetParameters()->GetCount(); ++i) {
            const IPin* pin = signature.GetParameters()->GetAt(i)->GetPin();
            if (std::any_of(links.begin(), links.end(), [&](ILink* link) { return link->GetTargetPin() == pin; }))
                parameters.push_back(pin);
        }
        shape.inputs = static_cast<int>(inputs.size());
        shape.outputs = static_cast<int>(outputs.size());
        shape.parameters = static_cast<int>(parameters.size());
        BlockBodySize body = ComputeBodySize(shape);
        if (body.limited) {
            body.width = std::max(body.width, body.minWidth);
            body.height = std::max(body.height, body.minHeight);
        }
        const BlockPlaces places = PlaceBlock(shape, {0, 0}, {body.width, body.height});
        Drawn drawn;
        drawn.width = body.width + (outputs.empty() ? 0 : kPinThickness);
        drawn.height = body.height;
        const auto put = [&](const std::vector<const IPin*>& pins, const std::vector<PinPlace>& at, int edge) {
            for (std::size_t i = 0; i < pins.size() && i < at.size(); ++i) {
                const CTQRectReal& r = at[i].rect;
                drawn.anchors[pins[i]] = edge == 0   ? tqc::draw::PointD{r.left, (r.top + r.bottom) / 2}
                                         : edge == 1 ? tqc::draw::PointD{r.right, (r.top + r.bottom) / 2}
                                                     : tqc::draw::PointD{(r.left + r.right) / 2, r.top};
            }
        };
        put(inputs, places.inputs, 0);
        put(outputs, places.outputs, 1);
        put(parameters, places.parameters, 2);
        return drawn;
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

    static void WriteLink(ILink* link, int order, const std::vector<tqc::draw::PointD>& bends)
    {
        link->AddPropertySet("gui-mdi");
        Put(link, "Private.SrcPinDelta", Point(0, 0));
        Put(link, "Private.SrcPinNdx", "-1");
        Put(link, "Private.DstPinDelta", Point(0, 0));
        Put(link, "Private.DstPinNdx", "-1");
        Put(link, "Private.NumPins", std::to_string(bends.size()));
        for (std::size_t i = 0; i < bends.size(); ++i)
            Put(link, ("Private.Pin_" + std::to_string(i)).c_str(), Point(bends[i].x, bends[i].y));
        Put(link, "Private.Selected", "0");
        Put(link, "Private.ZOrder", std::to_string(order));
    }

    LayoutMetrics m_metrics;
};

}  // namespace Qev::examples
