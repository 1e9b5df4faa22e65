#pragma once
// A display block for tests of the display windows: a document of a given
// size that it paints in one colour, with a frame of another colour around the
// destination, and a record of what the window asked of it. The OpenGL variant
// clears the window to its colour with the context the window made.
#include <functional>
#include <vector>

#include "kernel/patch/testing/fake_patch_services.h"
#include "qev/IBlockOpenGLDisplayLayout.h"

namespace Qev::testing {

class TestDisplayBlock : public FakeBlock {
public:
    TestDisplayBlock(FakePatchServices& services, FakeBlockClass& blockClass, int width, int height)
        : FakeBlock(services, blockClass, true, false)
    {
        m_documentSize = {width, height};
    }

    void SetDocumentSize(int width, int height) { m_documentSize = {width, height}; }

    tqc::draw::Rgba8 color{200, 40, 10, 255};
    std::vector<BlockRect> sources;
    std::vector<BlockRect> destinations;
    std::vector<std::vector<std::int32_t>> mouse;  // x, y, flags
    std::vector<std::int32_t> clientSizes;          // width, height, ...
    int marginCalls = 0;

    void DrawOwnerDrawnArea(BlockCanvas* canvas, const BlockRect& source, const BlockRect& destination,
                            std::int32_t) override
    {
        sources.push_back(source);
        destinations.push_back(destination);
        canvas->rectangle(destination, nullptr, color);
    }
    void DrawNCAreas(BlockCanvas* canvas, const BlockRect* areas, std::int32_t count, std::int32_t) override
    {
        ++marginCalls;
        for (std::int32_t i = 0; i < count; ++i) canvas->rectangle(areas[i], nullptr, tqc::draw::Rgba8{0, 0, 0, 255});
    }
    void OnOwnerDrawnAreaEvent(std::int32_t x, std::int32_t y, std::int32_t flags) override
    {
        mouse.push_back({x, y, flags});
    }
    void OnOwnerDrawnAreaSize(std::int32_t width, std::int32_t height) override
    {
        clientSizes.push_back(width);
        clientSizes.push_back(height);
    }
};

class TestOpenGLDisplayBlock final : public TestDisplayBlock, public IBlockOpenGLDisplayLayout {
public:
    using TestDisplayBlock::TestDisplayBlock;

    // Runs with the window's context current.
    std::function<void()> clear;
    int inits = 0;
    int draws = 0;
    int dones = 0;

    bool InitOpenGL() override { return ++inits, true; }
    bool DrawOpenGL(const BlockRect&, const BlockRect&, std::int32_t) override
    {
        ++draws;
        if (clear) clear();
        return true;
    }
    bool DoneOpenGL() override { return ++dones, true; }
};

}  // namespace Qev::testing
