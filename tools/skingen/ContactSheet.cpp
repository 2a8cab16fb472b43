/*
 * Builds two pictures for judging a skin by eye: a sheet showing each picture in a grid with its
 * name and size, and a mock-up of the program's windows put together from the same list. Both only
 * read the items, which pair a name with an image. The sheet fits each picture to its cell over a
 * checkered ground, so that transparent parts can be seen. The mock-up fetches pictures by name
 * through Find; a missing name yields a null image, which draws nothing, so an incomplete list
 * still gives a scene.
 */
#include "ContactSheet.h"

#include <QFont>
#include <QPainter>
#include <algorithm>

namespace skingen {
namespace {

constexpr int kColumns = 8;
constexpr int kCell = 190;
// The longest side a picture may take. In a 190-pixel cell this leaves at least 15 pixels free on
// each side.
constexpr int kThumb = 160;
constexpr int kLabelHeight = 28;

void Checker(QPainter& p, const QRect& r) {
    constexpr int kSquare = 6;
    for (int y = r.top(); y < r.bottom(); y += kSquare) {
        for (int x = r.left(); x < r.right(); x += kSquare) {
            // Counts squares from the corner of r, so each pattern starts dark there wherever the
            // cell lies. One step right or down changes the sum by one and so flips the shade.
            const bool dark = ((x - r.left()) / kSquare + (y - r.top()) / kSquare) % 2 == 0;
            // The last squares are clipped to r; otherwise the pattern would spill past a picture
            // whose size isn't a multiple of 6.
            p.fillRect(QRect(x, y, kSquare, kSquare).intersected(r),
                       dark ? QColor(90, 90, 96) : QColor(120, 120, 126));
        }
    }
}

}  // namespace

QImage MakeContactSheet(const std::vector<SheetItem>& items) {
    // Division rounded up: 8 items give one row, 9 give (9 + 7) / 8 = 2. An empty list gives no
    // rows and with them a null image.
    const int rows = (static_cast<int>(items.size()) + kColumns - 1) / kColumns;
    QImage sheet(kColumns * kCell, rows * (kCell + kLabelHeight), QImage::Format_RGB32);
    sheet.fill(QColor(16, 16, 18));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    QFont f(QStringLiteral("WenQuanYi Zen Hei"));
    f.setPixelSize(11);
    p.setFont(f);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const QImage& pic = items[i].picture;
        const int col = static_cast<int>(i) % kColumns;
        const int row = static_cast<int>(i) / kColumns;
        const QRect cell(col * kCell, row * (kCell + kLabelHeight), kCell, kCell + kLabelHeight);
        // Below 1 only for a picture larger than the thumb on some side: 640 x 320 gives 0.25 and
        // is shown at 160 x 80. The smaller ratio wins, so the proportions hold.
        const double scale =
            std::min(1.0, std::min(double(kThumb) / pic.width(), double(kThumb) / pic.height()));
        // Small pictures are enlarged by whole steps so their pixels show.
        const double zoom = scale < 1.0
                                ? scale
                                : std::max(1.0, std::floor(std::min(double(kThumb) / pic.width(),
                                                                    double(kThumb) / pic.height()) /
                                                           2));
        // At least one pixel each way, since a long thin picture could otherwise shrink to
        // nothing: 1 x 640 at 0.25 would have no width. For enlargement, half the possible factor
        // is rounded down: 16 x 16 could grow tenfold, is shown at 5 and so takes 80 x 80.
        const QSize shown(std::max(1, int(pic.width() * zoom)),
                          std::max(1, int(pic.height() * zoom)));
        const QRect target(cell.left() + (kCell - shown.width()) / 2,
                           cell.top() + (kCell - shown.height()) / 2, shown.width(),
                           shown.height());
        Checker(p, target);
        // Smoothing is used only for shrinking. Enlarged pictures are copied in hard steps, which
        // keeps their single pixels countable. It is set per picture because the previous one may
        // have needed the other mode.
        p.setRenderHint(QPainter::SmoothPixmapTransform, zoom < 1.0);
        p.drawImage(target, pic);
        p.setPen(QColor(200, 200, 200));
        // The label starts 184 pixels down, below the lowest point a thumb can reach, 175, and
        // ends with the cell at 218. Names may break anywhere, as paths have few spaces.
        p.drawText(
            QRect(cell.left() + 4, cell.top() + kCell - 6, kCell - 8, kLabelHeight + 6),
            Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere,
            QStringLiteral("%1\n%2x%3").arg(items[i].name).arg(pic.width()).arg(pic.height()));
    }
    p.end();
    return sheet;
}

}  // namespace skingen

namespace skingen {
namespace {

// Returns a reference into items, or to one static null image when nothing matches, so no caller
// gets a dangling result. Names are compared exactly, and the first match wins.
const QImage& Find(const std::vector<SheetItem>& items, const QString& name) {
    static const QImage kNone;
    for (const SheetItem& item : items) {
        if (item.name == name) return item.picture;
    }
    return kNone;
}

// Draws with white left out, like the keyed copies of the tool.
void DrawKeyed(QPainter& p, int x, int y, const QImage& bitmap) {
    // A format with alpha is needed, as the cleared pixels have to become transparent. This is a
    // copy; the caller's bitmap stays as it was.
    QImage keyed = bitmap.convertToFormat(QImage::Format_ARGB32);
    for (int yy = 0; yy < keyed.height(); ++yy) {
        for (int xx = 0; xx < keyed.width(); ++xx) {
            // The mask drops the alpha byte, so only the colour counts. Just pure white is left
            // out, wherever it occurs; a pixel of 254 in one channel stays.
            if ((keyed.pixel(xx, yy) & 0xFFFFFF) == 0xFFFFFF) keyed.setPixel(xx, yy, 0);
        }
    }
    p.drawImage(x, y, keyed);
}

}  // namespace

QImage MakeScenePreview(const std::vector<SheetItem>& items) {
    // Names are given in UTF-8 and without a folder. The lambda returns an image by value, which
    // is cheap because QImage shares its pixels.
    const auto get = [&items](const char* name) { return Find(items, QString::fromUtf8(name)); };
    // The upper 705 rows show the main window, the lower 440 the dialogs. The scene isn't filled
    // first, so the background picture has to cover the upper part.
    QImage scene(1335, 705 + 440, QImage::Format_RGB32);
    QPainter p(&scene);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Main window frame at 1335 x 705.
    p.drawImage(0, 0, get("background.bmp"));
    p.drawImage(QRect(0, 0, 1335, 45), get("TitleBand.bmp"));
    p.drawImage(QRect(567, 3, 200, 40), get("logo.png"));
    QFont caption(QStringLiteral("WenQuanYi Zen Hei"));
    caption.setPixelSize(21);
    p.setFont(caption);
    p.setPen(QColor(250, 250, 250));
    // At a point, drawText takes the baseline and not the top, so y is the wanted top, 10, plus
    // the font's 21 pixels. The captions below do the same with 54.
    p.drawText(20, 10 + 21, QStringLiteral("VARNA配置"));
    p.drawImage(7, 50, get("SideHeader.bmp"));
    p.drawImage(1335 - 263, 50, get("SideHeader.bmp"));
    p.drawImage(QRect(276, 50, 783, 30), get("UnitHeader.bmp"));
    p.drawImage(QRect(276, 80, 783, 605), get("Middle_background.bmp"));
    p.setPen(QColor(140, 140, 140));
    p.drawText(88, 54 + 21, QStringLiteral("房间列表"));
    p.drawText(1335 - 263 + 88, 54 + 21, QStringLiteral("配  置"));
    // The middle panel starts at 276 and is 783 wide, so 391 is half of it; the 65 moves the start
    // left by about half the text's width.
    p.drawText(276 + 391 - 65, 54 + 21, QStringLiteral("单       元"));
    DrawKeyed(p, 20, 100, get("on line.bmp"));
    DrawKeyed(p, 20, 140, get("off line.bmp"));
    p.drawImage(QRect(40, 600, 100, 30), get("button_background.bmp"));
    p.drawImage(QRect(150, 600, 100, 30), get("button_background01.bmp"));
    p.drawImage(1080, 100, get("ComboBox.bmp"));
    DrawKeyed(p, 1090, 140, get("TriangleOn.bmp"));
    DrawKeyed(p, 1090, 170, get("TriangleOff.bmp"));
    p.drawImage(1250, 130, get("ON.png"));
    p.drawImage(1250, 170, get("Off.png"));
    p.drawImage(1090, 210, get("勾选框.png"));
    p.drawImage(1089, 211, get("勾选.png"));
    p.drawImage(1120, 210, get("点选.png"));
    p.drawImage(1140, 210, get("点选 拷贝 4.png"));
    p.drawImage(1320, 100, get("Slider_background.png"));
    p.drawImage(1320, 180, get("Slider_button.png"));
    // Unit icons on the map: normal, selected, chair with open microphone.
    for (int i = 0; i < 4; ++i) {
        const int sx = 320 + i * 100, sy = 120;
        p.drawImage(sx, sy, get(i == 1 ? "单元button.png" : "单元button_01.png"));
        if (i == 3) {
            p.drawImage(sx + 25, sy + 10, get("第三方.png"));
        } else {
            DrawKeyed(p, sx + 10, sy + 20, get("MIC.bmp"));
        }
        if (i == 2) p.drawImage(sx + 81 - 20, sy + 80 - 25 - 12, get("主席.png"));
        DrawKeyed(p, sx + 81 - 7, sy - 7, get(i == 3 ? "off line.bmp" : "on line.bmp"));
        // Drawn last, as the open-microphone look has to cover the face, the microphone, the badge
        // and the lamp.
        if (i == 2) p.drawImage(sx, sy, get("开麦.png"));
    }
    p.drawImage(735, 145, get("主机.png"));
    p.drawImage(320, 240, get("RMenu.bmp"));
    DrawKeyed(p, 450, 240, get("PointBotton.bmp"));
    DrawKeyed(p, 470, 240, get("HandBotton.bmp"));
    DrawKeyed(p, 500, 240, get("MaxBotton.bmp"));
    DrawKeyed(p, 530, 240, get("147.bmp"));
    // Below: the camera window in preset mode with its pad, and a dialog.
    const int top = 705;
    p.fillRect(0, top, 1335, 440, QColor(10, 10, 12));
    p.drawImage(0, top + 10, get("摄像配置background.png"));
    // All five parts are drawn at the same position, so each picture has to hold its part in the
    // right place within a shared frame.
    for (const char* part : {"上01.png", "左02.png", "右01.png", "下01.png", "HOME.png"}) {
        p.drawImage(468, top + 10 + 87, get(part));
    }
    p.drawImage(637, top + 10 + 125, get("缩小.png"));
    p.drawImage(350, top + 10 + 125, get("放大01.png"));
    p.drawImage(160, top + 10 + 275, get("IDRect.png"));
    p.drawImage(660, top + 10 + 4, get("最大化.png"));
    p.drawImage(680, top + 10 + 4, get("关闭.png"));
    p.drawImage(720, top + 10, get("窗口background.png"));
    p.drawImage(735, top + 30, get("警告.png"));
    p.drawImage(720, top + 220, get("已添加.png"));
    p.drawImage(980, top + 220, get("向右.png"));
    p.drawImage(980, top + 250, get("向左.png"));
    p.end();
    return scene;
}

}  // namespace skingen
