// Which size a layer surface's picture must have while its owner asks for new sizes faster than
// the compositor answers (the panel's open and close animations). Our size needs no asking: the
// compositor answers each commit with the size it carried, in order, so an answer that repeats a
// size asked before the newest is late news and is ignored; an answer of a size never asked for
// is the compositor's own choice and is drawn at. Nothing is shown at a size the picture was not
// drawn for. Decides only.
#pragma once
#include <QSize>
#include <deque>

namespace velmora {

class SurfaceSizing {
public:
    // The owner asks for `size`. With `drawAtOnce` (the surface shows a picture already) it is
    // the size to draw at from now on, and the new size goes out with the picture drawn for it;
    // otherwise (not shown yet) nothing may be shown until the compositor has answered. True when
    // the owner must draw a new picture at drawSize() now.
    bool ask(QSize size, bool drawAtOnce);

    enum class Answer {
        late,    // an answer to a size asked before the newest: ignored
        same,    // it agrees with the size drawn at
        resized, // a new size to draw at: drawSize()
    };
    // The compositor's configure, a side it left to us filled in with the size we asked for.
    Answer answer(QSize size);

    // The size pictures must have now (logical pixels); invalid while the compositor has yet to
    // answer.
    QSize drawSize() const { return drawSize_; }
    // A picture of `pixels` drawn at `scale` may be shown now.
    bool fits(QSize pixels, int scale) const { return drawSize_.isValid() && pixels == drawSize_ * scale; }

private:
    std::deque<QSize> asked_; // sizes asked for, oldest first, from the one last answered on
    QSize drawSize_;
};

} // namespace velmora
