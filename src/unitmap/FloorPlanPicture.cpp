/*
 * Turns the bytes of a picture file into the dimmed image the map draws under its units.
 * ReadFloorPlanFile only fetches bytes; FitFloorPlan judges them, going from cheap header checks
 * to the full decode, and returns at the first problem. The two share no state, so bytes already
 * in memory can be fitted again for another canvas without the file.
 */
#include "unitmap/FloorPlanPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <filesystem>
#include <fstream>

namespace varna {
namespace {

// Low enough that unit icons and labels read clearly over any picture.
constexpr double kFloorPlanOpacity = 0.35;
// Qt refuses decodes over 256 MB by default; the largest picture allowed,
// 8192 x 8192 in 32 bits, is exactly that.
constexpr int kDecodeLimitMb = 300;

bool AcceptedFormat(const QByteArray& format) {
    return format == "png" || format == "jpeg" || format == "jpg" || format == "svg";
}

// Painting at reduced opacity onto a transparent image puts the dimming into the alpha itself:
// opaque pixels end at about 0.35 cover and clear ones stay clear.
QImage Dimmed(const QImage& scaled) {
    QImage dimmed(scaled.size(), QImage::Format_ARGB32_Premultiplied);
    dimmed.fill(Qt::transparent);
    QPainter painter(&dimmed);
    painter.setOpacity(kFloorPlanOpacity);
    painter.drawImage(0, 0, scaled);
    return dimmed;
}

}  // namespace

FloorPlanProblem ReadFloorPlanFile(const std::string& pathUtf8, std::string& bytes) {
    std::error_code error;
    const std::filesystem::path path(pathUtf8);
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return FloorPlanProblem::Unreadable;
    if (size > FloorPlanLimits::kMaxFileBytes) return FloorPlanProblem::TooLarge;
    std::ifstream in(path, std::ios::binary);
    if (!in) return FloorPlanProblem::Unreadable;
    bytes.resize(static_cast<std::size_t>(size));
    // A file that shrank after its size was taken comes up short here and counts as unreadable.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) {
        return FloorPlanProblem::Unreadable;
    }
    return FloorPlanProblem::None;
}

FloorPlanProblem FitFloorPlan(std::string_view bytes, Size canvas, FittedFloorPlan& fitted) {
    if (bytes.size() > FloorPlanLimits::kMaxFileBytes) return FloorPlanProblem::TooLarge;
    // Wraps the caller's bytes without copying them, so they must stay alive until the decode
    // below is done.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(kDecodeLimitMb);
    if (!reader.canRead() || !AcceptedFormat(reader.format())) {
        return FloorPlanProblem::NotAPicture;
    }
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return FloorPlanProblem::Damaged;
    if (size.width() > FloorPlanLimits::kMaxSidePx || size.height() > FloorPlanLimits::kMaxSidePx) {
        return FloorPlanProblem::TooManyPixels;
    }
    // A 4000 x 2000 picture on a 1000 x 800 canvas becomes 1000 x 500, and the centring below puts
    // it at (0, 150).
    const QSize fit = size.scaled(canvas.width, canvas.height, Qt::KeepAspectRatio);
    // A drawing is rendered at the size it is shown; a raster picture is
    // decoded whole and scaled once.
    const bool vector = reader.format() == "svg";
    if (vector) reader.setScaledSize(fit);
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull()) return FloorPlanProblem::Damaged;
    const QImage scaled =
        vector ? decoded : decoded.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Reached only on success; every earlier return leaves the caller's fitted as it was.
    fitted.picture = Dimmed(scaled);
    fitted.at = {(canvas.width - fit.width()) / 2, (canvas.height - fit.height()) / 2};
    return FloorPlanProblem::None;
}

}  // namespace varna
