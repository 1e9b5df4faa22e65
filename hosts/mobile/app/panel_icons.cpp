#include "hosts/mobile/app/panel_icons.h"

namespace Qev::mobile {
namespace {

// A plug: body, two pins and the cable.
juce::Path plug()
{
    juce::Path path;
    path.addRoundedRectangle(9.0f, 12.0f, 12.0f, 10.0f, 2.0f);
    path.addRectangle(21.0f, 13.5f, 6.0f, 2.0f);
    path.addRectangle(21.0f, 18.5f, 6.0f, 2.0f);
    path.addRectangle(3.0f, 16.0f, 6.0f, 2.0f);
    return path;
}

// A sheet of text lines.
juce::Path sheet(int lines)
{
    juce::Path path;
    path.addRectangle(7.0f, 4.0f, 18.0f, 24.0f);
    for (int i = 0; i < lines; ++i)
        path.addRectangle(10.0f, 9.0f + 4.0f * static_cast<float>(i), 12.0f, 1.5f);
    path.setUsingNonZeroWinding(false);
    return path;
}

std::unique_ptr<juce::Drawable> shape(const juce::Path& path, juce::Colour fill)
{
    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath(path);
    drawable->setFill(fill);
    drawable->setStrokeFill(fill.darker(0.6f));
    drawable->setStrokeThickness(0.8f);
    return drawable;
}

std::unique_ptr<juce::Drawable> group(std::unique_ptr<juce::Drawable> first, std::unique_ptr<juce::Drawable> second)
{
    auto drawable = std::make_unique<juce::DrawableComposite>();
    drawable->addAndMakeVisible(first.release());
    drawable->addAndMakeVisible(second.release());
    drawable->setBoundingBox(juce::Rectangle<float>(0.0f, 0.0f, 32.0f, 32.0f));
    return drawable;
}

}  // namespace

std::unique_ptr<juce::Drawable> makePanelIcon(PanelIcon icon)
{
    const juce::Colour green(0xff2e9e4a), red(0xffc83232), blue(0xff3a6fb8), grey(0xff606a78);
    switch (icon) {
    case PanelIcon::Connect: return shape(plug(), green);
    case PanelIcon::Disconnect: {
        juce::Path cross;
        cross.addLineSegment({20.0f, 4.0f, 30.0f, 12.0f}, 2.5f);
        cross.addLineSegment({20.0f, 12.0f, 30.0f, 4.0f}, 2.5f);
        return group(shape(plug(), grey), shape(cross, red));
    }
    case PanelIcon::Start: {
        juce::Path path;
        path.addTriangle(8.0f, 5.0f, 8.0f, 27.0f, 27.0f, 16.0f);
        return shape(path, green);
    }
    case PanelIcon::Stop: {
        juce::Path path;
        path.addRoundedRectangle(7.0f, 7.0f, 18.0f, 18.0f, 2.0f);
        return shape(path, red);
    }
    case PanelIcon::Log: return shape(sheet(4), grey);
    case PanelIcon::Settings: {
        juce::Path path;
        path.addStar({16.0f, 16.0f}, 8, 9.0f, 13.0f);
        path.addEllipse(12.0f, 12.0f, 8.0f, 8.0f);
        path.setUsingNonZeroWinding(false);
        return shape(path, grey);
    }
    case PanelIcon::AllMessages: return shape(sheet(5), grey);
    case PanelIcon::LocalMessages: return shape(sheet(3), blue);
    case PanelIcon::RemoteMessages: return shape(sheet(3), green);
    }
    return nullptr;
}

void recolourEditorText(juce::Component& root)
{
    if (auto* editor = dynamic_cast<juce::TextEditor*>(&root))
        editor->applyColourToAllText(editor->findColour(juce::TextEditor::textColourId), false);
    for (auto* child : root.getChildren())
        recolourEditorText(*child);
}

juce::LookAndFeel& dialogLook()
{
    static juce::LookAndFeel_V4 look(juce::LookAndFeel_V4::getLightColourScheme());
    return look;
}

}  // namespace Qev::mobile
