#pragma once

#include <QImage>
#include <vector>

#include "Geometry.h"

namespace varna {

// Nearest-neighbour stretches of one picture to many sizes in quick
// succession, as the frame is drawn while the window's edge is dragged. From
// the second stretch to one width on, the picture is kept stretched across,
// so a stretch is one copy of a kept row per target row. A stretch to a new
// width samples only the pixels left visible, each source row once.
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
    void StretchAcross(const QImage& source, int width);
    // The source column of every target column, for a stretch to width.
    const std::vector<int>& ColumnsFor(int sourceWidth, int width);

    QImage across_;
    qint64 pictureKey_ = 0;  // what across_ holds
    qint64 lastKey_ = 0;     // what the last stretch drew
    int lastWidth_ = 0;
    std::vector<int> columns_;
    int columnsSourceWidth_ = 0;
};

}  // namespace varna
