// Draws every skin picture into <root>/res/... and, on request, a contact
// sheet of them with a preview of the pictures put together beside it.
//   skingen [root] [--sheet sheet.png] [--icons dir]
// root defaults to the current directory; --icons also writes the program's
// icon as dir/hicolor/NxN/apps/varna.png in the desktop's usual sizes.

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <cstdio>
#include <vector>

#include "Artwork.h"
#include "ContactSheet.h"

namespace {

bool Save(const QImage& picture, const QString& file, varna::PictureKind kind) {
    QDir().mkpath(QFileInfo(file).path());
    if (kind == varna::PictureKind::Image) {
        // Kept as 32-bit with alpha even where every pixel is opaque.
        return picture.convertToFormat(QImage::Format_ARGB32).save(file, "PNG");
    }
    // 24-bit device bitmaps.
    return picture.convertToFormat(QImage::Format_RGB888).save(file, "BMP");
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QString root = QStringLiteral(".");
    QString sheetFile;
    QString iconDir;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--sheet") && i + 1 < args.size()) {
            sheetFile = args[++i];
        } else if (args[i] == QLatin1String("--icons") && i + 1 < args.size()) {
            iconDir = args[++i];
        } else {
            root = args[i];
        }
    }
    std::vector<skingen::SheetItem> sheet;
    int failures = 0;
    for (const varna::PictureEntry& entry : varna::SkinPictures()) {
        const QString path = QString::fromUtf8(entry.path.data(), entry.path.size());
        const QImage picture = skingen::DrawPicture(entry);
        if (picture.width() != entry.width || picture.height() != entry.height) {
            std::fprintf(stderr, "%s: drawn %dx%d, listed %dx%d\n", qPrintable(path),
                         picture.width(), picture.height(), entry.width, entry.height);
            ++failures;
            continue;
        }
        if (!Save(picture, root + QLatin1Char('/') + path, entry.kind)) {
            std::fprintf(stderr, "%s: cannot write\n", qPrintable(path));
            ++failures;
            continue;
        }
        sheet.push_back({QFileInfo(path).fileName(), picture});
    }
    if (!sheetFile.isEmpty()) {
        const QString sceneFile = QFileInfo(sheetFile).path() + QStringLiteral("/skin-scenes.png");
        if (!skingen::MakeContactSheet(sheet).save(sheetFile) ||
            !skingen::MakeScenePreview(sheet).save(sceneFile)) {
            std::fprintf(stderr, "%s: cannot write\n", qPrintable(sheetFile));
            ++failures;
        }
    }
    if (!iconDir.isEmpty()) {
        for (int side : {48, 128, 256}) {
            const QString file =
                QStringLiteral("%1/hicolor/%2x%2/apps/varna.png").arg(iconDir).arg(side);
            if (!Save(skingen::AppIcon(side), file, varna::PictureKind::Image)) {
                std::fprintf(stderr, "%s: cannot write\n", qPrintable(file));
                ++failures;
            }
        }
    }
    std::printf("%zu pictures written under %s/res\n", sheet.size(), qPrintable(root));
    return failures == 0 ? 0 : 1;
}
