/*
 * Turns a unit record into a small composed picture and copies that to the map. Draw drops units
 * beyond the edges it tests, then asks Look for the picture; Look builds a key from what the
 * record shows and, when nothing is kept under it, has Label and DrawLayers draw into a
 * transparent buffer, which is trimmed and stored. Nothing is drawn into a look until a skin is
 * known, and Bind must have given the record its rectangle, since the layers are laid out from its
 * size. The kept looks belong to one skin and go when another is set.
 */
#include "unitmap/UnitIconPainter.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>

#include "platform/Canvas.h"
#include "skin/SkinCatalog.h"
#include "skin/SkinSet.h"
#include "state/CUnitIcon.h"
#include "widgets/Look.h"
#include "widgets/ShortenText.h"

namespace varna {

namespace {

constexpr std::string_view kButton = "res/PNG/单元button_01.png";
constexpr std::string_view kButtonSelected = "res/PNG/单元button.png";
constexpr std::string_view kMicPicture = "res/BMP/MIC.bmp";
constexpr std::string_view kOtherDevice = "res/PNG/第三方.png";
constexpr std::string_view kChairBadge = "res/PNG/主席.png";
constexpr std::string_view kOnline = "res/BMP/on line.bmp";
constexpr std::string_view kOffline = "res/BMP/off line.bmp";
constexpr std::string_view kMicOpen = "res/PNG/开麦.png";

constexpr FontSpec kUnitFont{FontFace::Hei, 11};
constexpr Point kMicAt{10, 20};
constexpr Point kOtherAt{25, 10};
constexpr Point kCentralAt{15, 25};
constexpr Point kZoneAt{4, 4};
// The badge sits 20 pixels left of the right edge, its bottom 25 above the bottom.
constexpr int kBadgeFromRight = 20;
constexpr int kBadgeFromBottom = 25;
// The label's vertical centre lies this far above the bottom edge.
constexpr int kLabelCentreFromBottom = 11;
constexpr int kLabelSlackPx = 3;
constexpr int kHighestZone = 4;
// Enough for every look of a few rooms; beyond it the set starts again.
constexpr std::size_t kMaxLooks = 4096;

// The picture a type code draws, and whether the chair badge goes with it.
enum class TypePicture { Invalid = 0, Microphone, OtherDevice, CentralUnit };
struct TypeLook {
    TypePicture picture = TypePicture::OtherDevice;
    bool chair = false;
};

// A code without a case of its own still draws as a plain other device, so a unit of an unknown
// type is not left without a picture.
TypeLook LookOfType(int type) {
    switch (type) {
        case 0:
            return {TypePicture::Microphone, true};
        case 1:
            return {TypePicture::Microphone, false};
        case 3:
            return {TypePicture::CentralUnit, false};
        case 6:
            return {TypePicture::OtherDevice, true};
        default:
            return {TypePicture::OtherDevice, false};
    }
}

// A null picture is passed over, so one missing layer does not keep the others from being drawn.
void CopyKeyed(Canvas& canvas, const QImage& img, int x, int y) {
    if (img.isNull()) return;
    canvas.CopyKeyed(img, Rect{0, 0, img.width(), img.height()},
                     Rect::FromSize(x, y, img.width(), img.height()));
}

void DrawAlpha(Canvas& canvas, const QImage& img, int x, int y) {
    if (!img.isNull()) canvas.DrawAlpha(img, x, y);
}

void AppendNumber(std::string& text, int number) {
    // The longest 32-bit number, -2147483648, takes 11 characters, so the conversion cannot run
    // out of room and its error code is not looked at.
    char digits[16];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    text.append(digits, end);
}

// The smallest rectangle holding every pixel that is not fully transparent;
// empty when there is none.
QRect VisibleBounds(const QImage& picture) {
    const int width = picture.width();
    // The edges start crossed, left at the width and right at 0. If no pixel is visible they stay
    // so, and the test at the end gives an empty rectangle.
    int left = width;
    int right = 0;
    int top = picture.height();
    int bottom = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            // In the premultiplied format a fully transparent pixel has zero colour too, so
            // comparing the whole pixel with zero is enough.
            if (line[x] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
        }
    }
    return left < right ? QRect(left, top, right - left, bottom - top) : QRect();
}

}  // namespace

void UnitIconPainter::SetSkin(const SkinSet& skin) {
    skin_ = &skin;
    // Sizes only: the pictures are decoded when the first unit is drawn.
    iconSize_ = skin.SizeOr(kButton, kDefaultIconSize);
    const Size mark = skin.SizeOf(kOnline);
    // The online mark is centred on the button's top-right corner, so about half of it lies
    // outside the unit. A mark 20 wide and 18 high gives a margin of 20, of which it uses 10 to
    // the right and 9 above.
    margin_ = std::max({8, mark.width, mark.height});
    // The kept looks were composed with the former pictures, and their places were measured in the
    // former margin.
    looks_.clear();
}

// The size is the current skin's, so a record bound before a change of skin keeps its former size
// until it is bound again.
void UnitIconPainter::Bind(CUnitIcon& unit) const {
    unit.rect = Rect::FromSize(unit.info.x, unit.info.y, iconSize_.width, iconSize_.height);
    unit.bound = true;
}

std::string UnitIconPainter::Label(Canvas& canvas, const CUnitIcon& unit) const {
    canvas.SetFont(kUnitFont);
    if (unit.info.name.empty()) {
        char text[32];
        std::snprintf(text, sizeof text, "ID:%d", unit.info.id);
        return text;
    }
    // The width comes from the record's rectangle: a unit 81 pixels wide leaves 78 for the name.
    return ShortenToWidth(canvas, unit.info.name, unit.rect.Width() - kLabelSlackPx);
}

// Later layers cover earlier ones, so the button comes first and the texts last. Only the size is
// taken from the unit's rectangle; the place is x and y, which lets Look draw the same layers into
// its own buffer.
void UnitIconPainter::DrawLayers(Canvas& canvas, const CUnitIcon& unit, int x, int y,
                                 const std::string& label) {
    if (skin_ == nullptr) return;
    const int w = unit.rect.Width();
    const int h = unit.rect.Height();
    const int right = x + w;
    const int bottom = y + h;
    DrawAlpha(canvas, skin_->Get(unit.selected ? kButtonSelected : kButton), x, y);

    const TypeLook look = LookOfType(unit.info.type);
    switch (look.picture) {
        case TypePicture::Microphone:
            CopyKeyed(canvas, skin_->Get(kMicPicture), x + kMicAt.x, y + kMicAt.y);
            break;
        case TypePicture::CentralUnit:
            DrawAlpha(canvas, skin_->Get(skin::kCentralUnit), x + kCentralAt.x, y + kCentralAt.y);
            break;
        case TypePicture::OtherDevice:
        case TypePicture::Invalid:
            DrawAlpha(canvas, skin_->Get(kOtherDevice), x + kOtherAt.x, y + kOtherAt.y);
            break;
    }
    if (look.chair) {
        const QImage& badge = skin_->Get(kChairBadge);
        DrawAlpha(canvas, badge, right - kBadgeFromRight,
                  bottom - kBadgeFromBottom - badge.height());
    }

    const QImage& mark = skin_->Get(ShowsPresent(unit) ? kOnline : kOffline);
    CopyKeyed(canvas, mark, right - mark.width() / 2, y - mark.height() / 2);
    if (ShowsMicOpen(unit)) DrawAlpha(canvas, skin_->Get(kMicOpen), x, y);

    canvas.SetFont(kUnitFont);
    const Size text = canvas.TextExtent(label);
    // On a unit of 81 by 80, a text of 40 by 12 starts 20 pixels from the left and 63 from the top
    // (80 - 11 - 6).
    canvas.TextOut(x + (w - text.width) / 2, bottom - kLabelCentreFromBottom - text.height / 2,
                   label, look::kTextNormal);
    if (unit.info.zone <= kHighestZone) {
        canvas.TextOut(x + kZoneAt.x, y + kZoneAt.y, std::to_string(unit.info.zone),
                       look::kTextSelected);
    }
}

// Look's key and DrawLayers both ask this method and ShowsMicOpen, so key and picture agree, and a
// change of the room's state picks other looks without emptying the kept ones.
bool UnitIconPainter::ShowsPresent(const CUnitIcon& unit) const {
    return roomOnline_ && unit.info.valid;
}

bool UnitIconPainter::ShowsMicOpen(const CUnitIcon& unit) const {
    return roomOnline_ && unit.info.micOn;
}

// The reference holds until looks_ is emptied, by SetSkin or by a later call that finds the set
// full, so it is for use at once and not for keeping.
const UnitIconPainter::TrimmedLook& UnitIconPainter::Look(const CUnitIcon& unit) {
    const UnitInfo& info = unit.info;
    // Made in one kept buffer: every unit of every paint asks.
    std::string& key = keyBuffer_;
    key.clear();
    // Whatever DrawLayers and Label read from the record must be in the key, or units that look
    // different would share a picture. The name comes last, so no character in it can be taken for
    // the start of another field. A selected, present unit with its microphone closed has the
    // flags 1 + 2 = 3; with id 7, 81 by 80 and the name A, its key ends in 7:81x80:A.
    key += static_cast<char>(info.type);
    key += static_cast<char>((unit.selected ? 1 : 0) | (ShowsPresent(unit) ? 2 : 0) |
                             (ShowsMicOpen(unit) ? 4 : 0));
    key += static_cast<char>(info.zone);
    AppendNumber(key, info.id);
    key += ':';
    AppendNumber(key, unit.rect.Width());
    key += 'x';
    AppendNumber(key, unit.rect.Height());
    key += ':';
    key += info.name;
    if (auto it = looks_.find(key); it != looks_.end()) return it->second;
    if (looks_.size() >= kMaxLooks) looks_.clear();

    QImage picture(unit.rect.Width() + 2 * margin_, unit.rect.Height() + 2 * margin_,
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        Canvas canvas(picture);
        const std::string label = Label(canvas, unit);
        DrawLayers(canvas, unit, margin_, margin_, label);
    }
    const QRect visible = VisibleBounds(picture);
    TrimmedLook look{visible.isEmpty() ? QImage() : picture.copy(visible),
                     Point{visible.left(), visible.top()}};
    return looks_.emplace(key, std::move(look)).first->second;
}

void UnitIconPainter::Draw(Canvas& canvas, const CUnitIcon& unit, Point viewOffset, Point origin) {
    // The unit's own rectangle decides here, not the wider picture with its margin.
    if (viewOffset.x >= unit.rect.right || viewOffset.y >= unit.rect.bottom) return;
    const int sx = unit.rect.left - viewOffset.x;
    const int sy = unit.rect.top - viewOffset.y;
    // Wholly outside the canvas picture: nothing would show.
    const QImage& target = canvas.Target();
    // The picture starts margin_ before the unit, so that edge is compared: with a margin of 8 and
    // a target 400 wide, a unit is skipped from x 408 on.
    if (origin.x + sx - margin_ >= target.width() || origin.y + sy - margin_ >= target.height()) {
        return;
    }
    const TrimmedLook& look = Look(unit);
    // Adding look.at puts the trimmed pixels where the untrimmed picture would have had them. With
    // a margin of 8 and look.at (8, 0), a unit due at (100, 50) is copied to (100, 42).
    canvas.DrawAlpha(look.picture, origin.x + sx - margin_ + look.at.x,
                     origin.y + sy - margin_ + look.at.y);
}

}  // namespace varna
