#pragma once
// Display blocks that show a document of one known colour, so that a test can
// find their frames on the screen: one paints through the canvas of its window,
// the other clears its window's OpenGL context to the same kind of colour, a
// third changes its colour with each bang it gets.
#include <atomic>
#include <cstdint>

#include "hosts/window_qt/test_fixtures/solid_display_frame.h"
#include "qev/IBlockOpenGLDisplayLayout.h"
#include "sdk/catalog_block.h"

namespace window_fixture {

class CSolidDisplayBlock : public Qev::CCatalogBlockImplBase {
public:
    explicit CSolidDisplayBlock(const Qev::OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override {}
    void DrawOwnerDrawnArea(Qev::BlockCanvas* canvas, const Qev::BlockRect& source,
                            const Qev::BlockRect& destination, std::int32_t rotation) override;
};

class CSolidOpenGLDisplayBlock final : public CSolidDisplayBlock, public Qev::IBlockOpenGLDisplayLayout {
public:
    using CSolidDisplayBlock::CSolidDisplayBlock;

    bool InitOpenGL() override { return true; }
    bool DrawOpenGL(const Qev::BlockRect& source, const Qev::BlockRect& destination, std::int32_t rotation) override;
    bool DoneOpenGL() override { return true; }
};

// A canvas display whose colour tells how many bangs reached its trigger
// input "bang": kIdleColor before the first, then kBangColor and kIdleColor in
// turn. It runs when a bang arrives.
class CBangDisplayBlock final : public Qev::CCatalogBlockImplBase {
public:
    explicit CBangDisplayBlock(const Qev::OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    bool OnExecute() override;
    void DrawOwnerDrawnArea(Qev::BlockCanvas* canvas, const Qev::BlockRect& source,
                            const Qev::BlockRect& destination, std::int32_t rotation) override;

private:
    std::atomic<int> m_bangs{0};
};

}  // namespace window_fixture
