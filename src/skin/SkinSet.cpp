#include "SkinSet.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QResource>
#include <QString>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "PlainBitmap.h"
#include "PlainPng.h"
#include "SkinCatalog.h"

namespace varna {
namespace {

QString FilePath(std::string_view path) {
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

QString EmbeddedPath(std::string_view path) {
    return QStringLiteral(":/") + FilePath(path);
}

// The bytes of a file or of an embedded copy. Embedded bitmaps are stored
// uncompressed, so their bytes are read in place (inPlace tells).
QByteArray ReadBytes(const QString& path, bool& inPlace) {
    inPlace = false;
    if (path.startsWith(QLatin1Char(':'))) {
        const QResource resource(path);
        if (!resource.isValid()) return {};
        if (resource.compressionAlgorithm() == QResource::NoCompression) {
            inPlace = true;
            return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                           static_cast<qsizetype>(resource.size()));
        }
        return resource.uncompressedData();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

bool IsBitmapPath(const QString& path) {
    return path.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive);
}

QImage Read(QImageReader& reader, const char* format) {
    reader.setDecideFormatFromContent(format == nullptr);
    return reader.read();
}

// Decodes a picture; format nullptr lets the reader guess from the content.
// Plain 24-bit bitmaps, every bitmap of the skin, take a direct path that
// gives the same pixels as the reader at a fraction of its cost; other
// bitmaps go to the reader from the same bytes, so nothing is read twice.
QImage DecodeBitmap(QByteArray& bytes, const char* format) {
    QImage plain = DecodePlainBitmap(bytes);
    if (!plain.isNull()) return plain;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return Read(reader, format);
}

// The pages of an embedded copy read in place (bytes) stay resident once read,
// although the decoded picture is all that is used afterwards: they are
// given back (read again from the program file should they be needed).
void ReleaseReadPages(const QByteArray& bytes) {
#ifdef __linux__
    if (bytes.size() > 0) {
        const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        const auto begin = reinterpret_cast<std::uintptr_t>(bytes.constData());
        const std::uintptr_t first = (begin + page - 1) / page * page;
        const std::uintptr_t last =
            (begin + static_cast<std::uintptr_t>(bytes.size())) / page * page;
        if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    }
#else
    (void)bytes;
#endif
}

// The format a picture's name gives. Guessing from the content instead
// loads every image plugin to ask it, a cost to each start.
const char* FormatOfName(const QString& path) {
    return path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? "PNG" : nullptr;
}

// A PNG of the skin's kind decoded straight from its bytes, else what kept
// it from being decoded.
PlainPngResult ReadPlainPngAt(const QString& path) {
    bool inPlace = false;
    const QByteArray bytes = ReadBytes(path, inPlace);
    PlainPngResult read = ReadPlainPng(bytes);
    if (inPlace) ReleaseReadPages(bytes);
    return read;
}

QImage Decode(const QString& path, const char* format) {
    if (!IsBitmapPath(path)) {
        // The reader would go on to try the name with every known suffix
        // added, loading every image plugin to list them.
        if (!QFile::exists(path)) return {};
        if (const char* named = format == nullptr ? FormatOfName(path) : nullptr) {
            PlainPngResult plain = ReadPlainPngAt(path);
            if (plain.outcome == PngOutcome::Decoded) return std::move(plain.picture);
            // Qt's readers would fail on it as well, each with libpng's
            // error on stderr; the caller names the file once instead.
            if (plain.outcome == PngOutcome::Damaged) return {};
            QImageReader reader(path, named);
            reader.setAutoDetectImageFormat(false);
            QImage image = reader.read();
            if (!image.isNull()) return image;
        }
        // A picture that is not what its name says is still read.
        QImageReader reader(path, format);
        return Read(reader, format);
    }
    bool inPlace = false;
    QByteArray bytes = ReadBytes(path, inPlace);
    if (bytes.isEmpty()) return {};
    QImage decoded = DecodeBitmap(bytes, format);
    if (inPlace) ReleaseReadPages(bytes);
    return decoded;
}

// Premultiplies with truncating division, channel * alpha / 255, as the
// drawing code expects; Qt's own conversion rounds and would differ by one.
QImage PremultiplyTruncating(const QImage& source) {
    const QImage straight = source.convertToFormat(QImage::Format_ARGB32);
    QImage result(straight.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < straight.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < straight.width(); ++x) {
            const int a = qAlpha(in[x]);
            out[x] =
                qRgba(qRed(in[x]) * a / 255, qGreen(in[x]) * a / 255, qBlue(in[x]) * a / 255, a);
        }
    }
    return result;
}

// A replacement picture in res/ that is there but does not decode: one line
// on stderr naming it, once per file for the life of the process (the skin
// may decode a picture again after releasing it).
void ReportUnreadFile(std::string_view path, bool builtInUsed) {
    static std::mutex mutex;
    static std::set<std::string, std::less<>> reported;
    const std::lock_guard lock(mutex);
    if (!reported.emplace(path).second) return;
    std::fprintf(
        stderr, "varna: %.*s is damaged or no picture; %s\n", static_cast<int>(path.size()),
        path.data(),
        builtInUsed ? "the built-in copy is used" : "it has no built-in copy, none is shown");
}

// The file failed to decode: says so when it is there at all.
void ReportIfThere(std::string_view path, bool builtInUsed) {
    if (QFile::exists(FilePath(path))) ReportUnreadFile(path, builtInUsed);
}

}  // namespace

bool LoadImage(QImage& target, std::string_view path) {
    QImage decoded = Decode(FilePath(path), nullptr);
    if (decoded.isNull()) {
        decoded = Decode(EmbeddedPath(path), nullptr);
        ReportIfThere(path, !decoded.isNull());
    }
    if (decoded.isNull()) {
        target = QImage();
        return false;
    }
    // Pictures with an alpha channel are the 32-bit ones; the rest have no
    // alpha to apply and are kept as opaque pixels.
    target = decoded.hasAlphaChannel() ? PremultiplyTruncating(decoded)
                                       : decoded.convertToFormat(QImage::Format_RGB32);
    return true;
}

bool LoadBitmap(QImage& target, std::string_view path) {
    const QImage file = Decode(FilePath(path), "BMP");
    if (!file.isNull()) {
        target = file.convertToFormat(QImage::Format_RGB32);
        return true;
    }
    const QImage embedded = Decode(EmbeddedPath(path), "BMP");
    if (!embedded.isNull()) target = embedded.convertToFormat(QImage::Format_RGB32);
    ReportIfThere(path, !embedded.isNull());
    return false;
}

bool LoadImageFromBitmap(QImage& target, std::string_view path) {
    QImage decoded = Decode(FilePath(path), nullptr);
    if (decoded.isNull()) {
        decoded = Decode(EmbeddedPath(path), "BMP");
        ReportIfThere(path, !decoded.isNull());
    }
    if (decoded.isNull()) return false;
    target = decoded.convertToFormat(decoded.hasAlphaChannel() ? QImage::Format_ARGB32
                                                               : QImage::Format_RGB32);
    return true;
}

bool LoadEmbedded(QImage& target, std::string_view path) {
    const QImage decoded = Decode(EmbeddedPath(path), nullptr);
    if (decoded.isNull()) return false;
    target = decoded.hasAlphaChannel() ? PremultiplyTruncating(decoded)
                                       : decoded.convertToFormat(QImage::Format_RGB32);
    return true;
}

namespace {

// The embedded copy of a picture is there (without decoding it).
bool HasEmbeddedCopy(std::string_view path) {
    return QResource(EmbeddedPath(path)).isValid();
}

// Draws from the bytes of a picture's embedded copy, read in place, and
// gives their pages back afterwards.
template <typename Draw>
bool DrawFromEmbeddedCopy(std::string_view path, const Draw& draw) {
    bool inPlace = false;
    const QByteArray bytes = ReadBytes(EmbeddedPath(path), inPlace);
    const bool drawn = draw(bytes);
    if (inPlace) ReleaseReadPages(bytes);
    return drawn;
}

// Stretches a frame picture straight from its embedded copy while the frame
// holds no decoded one; false when it does, or when the copy cannot be drawn
// so, and then nothing is drawn.
bool StretchUndecoded(const QImage& decoded, std::string_view path, QImage& target, const Rect& dst,
                      const Rect& hole) {
    return decoded.isNull() && DrawFromEmbeddedCopy(path, [&](const QByteArray& bytes) {
               return StretchPlainBitmapInto(bytes, target, dst, hole);
           });
}

bool HasFile(std::string_view path) {
    return QFile::exists(FilePath(path));
}

}  // namespace

void SkinSet::Load() {
    // The background, the title band and the unit header are decoded only
    // when they are to be stretched again: the first paint draws them
    // straight from their embedded copies.
    LoadEmbedded(sideHeader_, skin::kSideHeader);
    // The unit frame, the largest after the background, waits for its first
    // smooth stretch: a quick one draws straight from the embedded copy.
    // The other pictures are decoded when first asked for: most belong to
    // pages and windows the first paint does not show.
    pictures_.clear();
    for (const PictureEntry& entry : SkinPictures()) catalog_.emplace(entry.path, &entry);
}

const QImage& SkinSet::TitleBand() const {
    if (titleBand_.isNull()) LoadEmbedded(titleBand_, skin::kTitleBand);
    return titleBand_;
}

const QImage& SkinSet::UnitHeader() const {
    if (unitHeader_.isNull()) LoadEmbedded(unitHeader_, skin::kUnitHeader);
    return unitHeader_;
}

bool SkinSet::DrawTitleBandQuick(QImage& target, const Rect& dst) const {
    return StretchUndecoded(titleBand_, skin::kTitleBand, target, dst, Rect{});
}

bool SkinSet::DrawUnitHeaderQuick(QImage& target, const Rect& dst) const {
    return StretchUndecoded(unitHeader_, skin::kUnitHeader, target, dst, Rect{});
}

const QImage& SkinSet::Background() const {
    if (background_.isNull()) LoadEmbedded(background_, skin::kBackground);
    return background_;
}

void SkinSet::ReleaseBackground() {
    background_ = QImage();
}

const QImage& SkinSet::UnitFrame() const {
    if (unitFrame_.isNull()) LoadEmbedded(unitFrame_, skin::kUnitFrame);
    return unitFrame_;
}

bool SkinSet::HasUnitFrame() const {
    return !unitFrame_.isNull() || HasEmbeddedCopy(skin::kUnitFrame);
}

bool SkinSet::DrawUnitFrameQuick(QImage& target, const Rect& dst, const Rect& hole) const {
    return StretchUndecoded(unitFrame_, skin::kUnitFrame, target, dst, hole);
}

const QImage& SkinSet::MapBackground() const {
    // The frame's copy first, so that the panels' entry shares it.
    const QImage& frame = UnitFrame();
    const QImage& picture = Get(skin::kUnitFrame);
    return picture.isNull() ? frame : picture;
}

void SkinSet::ReleaseFramePictures() {
    background_ = QImage();
    unitFrame_ = QImage();
    if (const auto shared = pictures_.find(skin::kUnitFrame); shared != pictures_.end()) {
        pictures_.erase(shared);
    }
}

bool SkinSet::DrawBackgroundAtOwnSize(QImage& target, const Rect& skip) const {
    return DrawFromEmbeddedCopy(skin::kBackground, [&](const QByteArray& bytes) {
        return ConvertPlainBitmapInto(bytes, target,
                                      QRect(skip.left, skip.top, skip.Width(), skip.Height()));
    });
}

// A frame picture decoded from the same embedded copy, or nullptr. The
// small ones the window keeps once decoded are decoded for the asker.
const QImage* SkinSet::FramePicture(std::string_view path) const {
    if (path == skin::kTitleBand || path == skin::kUnitHeader) {
        const QImage& kept = path == skin::kTitleBand ? TitleBand() : UnitHeader();
        return kept.isNull() ? nullptr : &kept;
    }
    const std::pair<std::string_view, const QImage*> frames[] = {
        {skin::kBackground, &background_},
        {skin::kSideHeader, &sideHeader_},
        {skin::kUnitFrame, &unitFrame_},
    };
    for (const auto& [framePath, picture] : frames) {
        if (framePath == path && !picture->isNull()) return picture;
    }
    return nullptr;
}

void SkinSet::LoadEntry(const PictureEntry& entry, QImage& picture) const {
    // A picture the frame has decoded already is shared, not decoded twice,
    // unless a file replaces it for the panels.
    if (const QImage* frame = FramePicture(entry.path);
        frame != nullptr && entry.kind == PictureKind::Bitmap &&
        (entry.source == PictureSource::EmbeddedOnly || !HasFile(entry.path))) {
        picture = *frame;
        return;
    }
    if (entry.source == PictureSource::EmbeddedOnly) {
        LoadEmbedded(picture, entry.path);
        return;
    }
    switch (entry.kind) {
        case PictureKind::Image:
            LoadImage(picture, entry.path);
            break;
        case PictureKind::Bitmap:
            LoadBitmap(picture, entry.path);
            break;
        case PictureKind::ImageFromBitmap:
            LoadImageFromBitmap(picture, entry.path);
            break;
        case PictureKind::Invalid:
            break;
    }
}

const QImage& SkinSet::Get(std::string_view path) const {
    const auto it = pictures_.find(path);
    if (it != pictures_.end()) return it->second;
    const auto known = catalog_.find(path);
    if (known == catalog_.end()) return empty_;
    QImage& picture = pictures_[std::string(path)];
    LoadEntry(*known->second, picture);
    return picture;
}

Size SkinSet::SizeOf(std::string_view path) const {
    const auto decoded = pictures_.find(path);
    const auto known = catalog_.find(path);
    const bool fileMayReplace = known != catalog_.end() &&
                                known->second->source == PictureSource::FileFirst && HasFile(path);
    if (decoded == pictures_.end() && known != catalog_.end() && !fileMayReplace) {
        // The embedded copies are shipped at the catalogue's sizes.
        const PictureEntry& entry = *known->second;
        return HasEmbeddedCopy(path) ? Size{entry.width, entry.height} : Size{};
    }
    const QImage& picture = Get(path);
    return {picture.width(), picture.height()};
}

Size SkinSet::SizeOr(std::string_view path, Size fallback) const {
    const Size size = SizeOf(path);
    return size.width > 0 && size.height > 0 ? size : fallback;
}

}  // namespace varna
