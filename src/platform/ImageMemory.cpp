/*
 * Places the pixels of large images in anonymous mappings that start on a 2 MiB boundary and asks
 * the kernel for huge pages there; small images, and those whose mapping fails, get plain QImage
 * memory. A mapping belongs to its QImage, which hands it to ReleaseMapping when the last copy
 * sharing the pixels goes. Two helpers fault an image's pages in ahead of writing and trim the
 * allocator's free memory.
 */
#include "ImageMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdint>
#include <limits>

namespace varna {
namespace {

constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
// Below this, a huge page would mostly be waste.
constexpr std::size_t kMinBytes = std::size_t{1} << 20;

std::size_t RoundUp(std::size_t bytes, std::size_t to) {
    return (bytes + to - 1) / to * to;
}

struct Mapping {
    void* address;
    std::size_t bytes;
};

void ReleaseMapping(void* info) {
    auto* mapping = static_cast<Mapping*>(info);
    ::munmap(mapping->address, mapping->bytes);
    delete mapping;
}

// A mapping of `bytes` (a multiple of the huge page size) starting on a huge
// page boundary, or nullptr.
void* MapAligned(std::size_t bytes) {
    // One extra huge page leaves room for a boundary wherever the mapping starts: if it starts 1
    // MiB past one, 1 MiB goes from the head and 1 MiB from the tail.
    const std::size_t padded = bytes + kHugePageBytes;
    void* raw = ::mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = RoundUp(start, kHugePageBytes);
    // Give back the unaligned head and the unused tail.
    if (aligned > start) ::munmap(raw, aligned - start);
    const std::uintptr_t end = aligned + bytes;
    if (start + padded > end) ::munmap(reinterpret_cast<void*>(end), start + padded - end);
    return reinterpret_cast<void*>(aligned);
}

}  // namespace

QImage AllocateImage(QSize size, QImage::Format format) {
    if (size.isEmpty()) return QImage(size, format);
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits and take 12 bytes.
    const std::int64_t bytesPerLine = (std::int64_t{size.width()} * depth + 31) / 32 * 4;
    const std::int64_t total = bytesPerLine * size.height();
    if (depth == 0 || total < static_cast<std::int64_t>(kMinBytes) ||
        bytesPerLine > std::numeric_limits<qsizetype>::max() / size.height()) {
        return QImage(size, format);
    }
    const std::size_t bytes = RoundUp(static_cast<std::size_t>(total), kHugePageBytes);
    void* memory = MapAligned(bytes);
    if (memory == nullptr) return QImage(size, format);
    // Advice only: without huge pages the memory is ordinary.
    ::madvise(memory, bytes, MADV_HUGEPAGE);
    auto* mapping = new Mapping{memory, bytes};
    QImage image(static_cast<uchar*>(memory), size.width(), size.height(),
                 static_cast<qsizetype>(bytesPerLine), format, ReleaseMapping, mapping);
    // A null image has not taken the mapping over, so it is freed here.
    if (image.isNull()) ReleaseMapping(mapping);
    return image;
}

void PopulateForWriting(const QImage& image) {
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(image.constBits());
    // madvise needs a page-aligned start, so it is rounded down: with 4096-byte pages 0x5010
    // becomes 0x5000.
    const std::uintptr_t first = begin / page * page;
    const std::uintptr_t end = begin + static_cast<std::uintptr_t>(image.sizeInBytes());
    if (begin != 0 && end > first) {
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
    }
#else
    (void)image;
#endif
}

void ReturnFreeMemory() {
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

}  // namespace varna
