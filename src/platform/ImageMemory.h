#pragma once

#include <QImage>
#include <QSize>

namespace varna {

// A new, uninitialised image like QImage(size, format), whose pixels of a
// large image live in memory the kernel may back with huge pages. Touching
// fresh memory costs one page fault per 4 KiB, and on a virtual machine the
// few full-window pictures of a first paint spent most of their time there.
// Small images, and systems without huge pages, get ordinary memory.
QImage AllocateImage(QSize size, QImage::Format format);

// Makes the pages of an image's pixels present and writable in one call,
// where touching them one by one would fault once per page (costly on a
// virtual machine). Memory the system cannot populate is left as it is.
void PopulateForWriting(const QImage& image);

// Gives the memory that start-up's temporary pictures left free in the
// allocator back to the system (a no-op where the allocator cannot).
void ReturnFreeMemory();

}  // namespace varna
