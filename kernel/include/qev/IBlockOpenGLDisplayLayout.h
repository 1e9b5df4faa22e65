#pragma once
// The OpenGL side of a display block that renders with OpenGL: the block
// display window makes a context on its window and calls these with it current.
// Not reference counted: the block implements it beside its other interfaces.
#include <cstdint>

#include "qev/IBlockOperations.h"

namespace Qev {

class QEV_EXPORT IBlockOpenGLDisplayLayout {
public:
    // Right after the window's context was made.
    virtual bool InitOpenGL() = 0;
    // Draws the source part of the document into the destination part of the
    // window (both x, y, width, height); the window shows the frame afterwards.
    virtual bool DrawOpenGL(const BlockRect& source, const BlockRect& destination, std::int32_t rotation) = 0;
    // Before the context goes.
    virtual bool DoneOpenGL() = 0;

protected:
    ~IBlockOpenGLDisplayLayout() = default;
};

}  // namespace Qev
