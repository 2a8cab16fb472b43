#pragma once

#include <QImage>
#include <QSize>

namespace varna {

// The picture the main window composes into, one per window. A new size
// reuses the memory while it fits: while the window's edge is dragged every
// paint has a new size, and fresh memory costs a page fault per page. It
// grows with room to spare, so a growing drag allocates only now and then.
class BackBuffer {
  public:
    // An image of exactly this size (ARGB32 premultiplied, contents undefined
    // after a size change); the same image while the size stays.
    QImage& Sized(QSize size);
    QImage& Image() { return view_; }

  private:
    QImage store_;  // the memory, at least as large as view_
    QImage view_;   // the window's size over store_'s memory
};

}  // namespace varna
