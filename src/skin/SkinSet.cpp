#include "SkinSet.h"

#include <QFile>
#include <QImageReader>
#include <QString>

#include "SkinCatalog.h"

namespace varna {
namespace {

QString FilePath(std::string_view path) {
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

QString EmbeddedPath(std::string_view path) {
    return QStringLiteral(":/") + FilePath(path);
}

// Decodes a picture; format nullptr lets the reader guess from the content.
QImage Decode(const QString& path, const char* format) {
    QImageReader reader(path, format);
    reader.setDecideFormatFromContent(format == nullptr);
    return reader.read();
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
            const unsigned a = qAlpha(in[x]);
            out[x] = qRgba(qRed(in[x]) * a / 255, qGreen(in[x]) * a / 255, qBlue(in[x]) * a / 255,
                           static_cast<int>(a));
        }
    }
    return result;
}

}  // namespace

bool LoadImage(QImage& target, std::string_view path) {
    QImage decoded = Decode(FilePath(path), nullptr);
    if (decoded.isNull()) decoded = Decode(EmbeddedPath(path), nullptr);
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
    return false;
}

bool LoadImageFromBitmap(QImage& target, std::string_view path) {
    QImage decoded = Decode(FilePath(path), nullptr);
    if (decoded.isNull()) decoded = Decode(EmbeddedPath(path), "BMP");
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

void LoadEntry(const PictureEntry& entry, QImage& picture) {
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

}  // namespace

void SkinSet::Load() {
    LoadEmbedded(background_, skin::kBackground);
    LoadEmbedded(titleBand_, skin::kTitleBand);
    LoadEmbedded(sideHeader_, skin::kSideHeader);
    LoadEmbedded(unitHeader_, skin::kUnitHeader);
    LoadEmbedded(unitFrame_, skin::kUnitFrame);
    // The other pictures are decoded when first asked for: most belong to
    // pages and windows the first paint does not show.
    pictures_.clear();
    for (const PictureEntry& entry : SkinPictures()) catalog_.emplace(entry.path, &entry);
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

}  // namespace varna
