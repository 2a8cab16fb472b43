#pragma once

#include <QImage>

#include "Geometry.h"

namespace varna {

// Nearest-neighbour stretches of one picture to many sizes in quick
// succession, as the frame is drawn while the window's edge is dragged. The
// picture is stretched across once per width and kept, so a stretch is one
// copy of a kept row per target row.
class QuickStretcher {
  public:
    // Copies picture stretched to dst into target (ARGB32 premultiplied, no
    // painter active on it), leaving out hole; both in target coordinates,
    // hole may be empty. Picture pixels are copied as they are, like a copy
    // with no blending.
    void Draw(const QImage& picture, QImage& target, const Rect& dst, const Rect& hole);
    // Gives the kept rows back.
    void Clear();

  private:
    void StretchAcross(const QImage& picture, int width);

    QImage across_;
    qint64 pictureKey_ = 0;
};

}  // namespace varna
