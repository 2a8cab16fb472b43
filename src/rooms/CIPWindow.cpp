/*
 * Asks for a room's name and address in a frameless modal dialog, beside a live list of found
 * devices to pick from. The search reports through FoundInserted, FoundRemoved and FoundChanged,
 * which keep the selection and scrolling in step with the list. Mouse events pass through PressAt,
 * MoveTo, ReleaseAt and DoubleClickAt, which change pressed_, selected_ and scrollPosition_ and
 * request a repaint; Compose then draws the picture from that state. Ok checks the typed values
 * and either refuses with a prompt or ends the dialog, and Run copies the values out only after
 * Ok.
 */
#include "rooms/CIPWindow.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QWheelEvent>
#include <algorithm>
#include <map>

#include "dialogs/GbkLengthValidator.h"
#include "dialogs/NamePrompt.h"
#include "dialogs/RunModal.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "rooms/AddressWords.h"
#include "skin/SkinSet.h"
#include "widgets/Drawing.h"
#include "widgets/Look.h"
#include "widgets/ShortenText.h"
#include "widgets/TextButton.h"
#include "widgets/Tr.h"

namespace varna {

namespace {

// Client size when the background picture is missing (its shipped size).
constexpr Size kFallbackBackground{450, 200};
constexpr int kButtonInsetPx = 25;
constexpr int kButtonWidthPx = 100;
constexpr int kButtonTopFromBottomPx = 45;
constexpr int kButtonBottomGapPx = 15;
constexpr int kListInsetPx = 25;
constexpr int kListGapBelowPx = 10;
constexpr int kListBottomGapPx = 40;
// Scroll track and thumb inside the MAC column.
constexpr int kTrackRightInsetPx = 15;
constexpr int kThumbRightInsetPx = 5;
constexpr int kTrackTopPx = 30;
constexpr int kTrackHeightPx = 115;
// Height of the end pieces that DrawThreeSlice copies unstretched, so no track or thumb is drawn
// under twice this.
constexpr int kSliceEdgePx = 15;
// Rows: the first centre 37 pixels below the column top.
constexpr int kFirstRowCentrePx = 37;
constexpr int kTitleCentrePx = 12;
// Room between a column's text and its edges.
constexpr int kCellPadPx = 4;

// Field places in dialog units, converted with the standard dialog font's
// base units (6 x 13 at 96 DPI).
constexpr int kDialogBaseWidth = 6;
constexpr int kDialogBaseHeight = 13;
// Integer division drops the fraction: the name field (49, 43, 168, 15) lands at x 73, y 69 and is
// 252 wide and 24 high.
Rect DialogUnits(int x, int y, int w, int h) {
    return Rect::FromSize(x * kDialogBaseWidth / 4, y * kDialogBaseHeight / 8,
                          w * kDialogBaseWidth / 4, h * kDialogBaseHeight / 8);
}
const Rect kNameFieldRect = DialogUnits(49, 43, 168, 15);
const Rect kAddressFieldRect = DialogUnits(49, 65, 168, 15);

constexpr int kSignTop = 25;
constexpr FontSpec kPromptFont{FontFace::Hei, 18};
constexpr FontSpec kLabelFont{FontFace::Hei, 11};
constexpr FontSpec kRowFont{FontFace::Hei, 9};

constexpr std::string_view kColumnHead = "res/PNG/已添加.png";
constexpr std::string_view kTrackPicture = "res/PNG/Slider_background.png";
constexpr std::string_view kThumbPicture = "res/PNG/Slider_button.png";

// Takes UTF-8 and returns GBK. The reference stays valid because map nodes do not move when others
// are added. Entries are never dropped, so text that varies at run time should not go through
// here.
const std::string& Text(std::string_view utf8) {
    // Captions and prompts converted once; the set is small and fixed.
    static std::map<std::string, std::string, std::less<>> converted;
    auto it = converted.find(utf8);
    if (it == converted.end()) it = converted.emplace(utf8, gbk::FromUtf8(utf8)).first;
    return it->second;
}

constexpr std::string_view kPromptEnter = VARNA_TR_NOOP("CIPWindow", "请输入设备名称及IP地址");
constexpr std::string_view kPromptInvalid = VARNA_TR_NOOP("CIPWindow", "IP地址不合法，请重新输入!");
constexpr std::string_view kPromptDuplicate = VARNA_TR_NOOP("CIPWindow", "IP地址重复，请重新输入!");
constexpr std::string_view kDuplicateRoom = VARNA_TR_NOOP("CIPWindow", "已用于房间：");
constexpr std::string_view kListedTag = VARNA_TR_NOOP("CIPWindow", "已添加");
// The mark of a found device that is already a room: not the selection's
// orange, not the rows' grey.
constexpr Rgb kListedTagColour{110, 180, 110};
// The duplicate's room line sits this far under the address box.
constexpr int kDuplicateLineGapPx = 10;
constexpr int kAddressLabelOffsetPx = 50;
constexpr int kFieldPadPx = 10;
constexpr int kFieldPadYPx = 5;

// Names the address: the operator may have taken it from the search list.
std::string UnusableAddressPrompt(std::string_view address, protocol::AddressFault fault) {
    // Joined as UTF-8 and converted in one go, since DeviceAddressFaultText returns UTF-8 while
    // prompt_ holds GBK. It bypasses Text, whose map would otherwise grow with each address
    // refused.
    return gbk::FromUtf8(std::string(address) + " 是" + DeviceAddressFaultText(fault) +
                         "，请重新输入!");
}

// A prompt wider than the window is drawn smaller, down to this size.
constexpr int kSmallestPromptPt = 10;
constexpr int kPromptRightMarginPx = 10;

QString ToQString(std::string_view gbkText) {
    const std::u16string wide = gbk::ToUtf16(gbkText);
    return QString::fromStdU16String(wide);
}

std::string FromQString(const QString& text) {
    return gbk::FromUtf16(text.toStdU16String());
}

}  // namespace

CIPWindow::CIPWindow(QWidget* parent, const SkinSet& skin, Reactor& reactor, MessageSink& messages,
                     RoomExists roomExists)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      skin_(skin),
      roomExists_(std::move(roomExists)),
      prompt_(Text(kPromptEnter)),
      search_(reactor, messages, this),
      addressValue_(kInitialAddress) {
    setModal(true);
    SetUp();
}

// Covers a window destroyed without having been closed; the search holds a pointer to this window
// and must not report to it afterwards.
CIPWindow::~CIPWindow() {
    search_.Stop();
}

DialogResult CIPWindow::Run(QWidget* parent, const SkinSet& skin, Reactor& reactor,
                            MessageSink& messages, RoomExists roomExists, AddDeviceAnswer& answer,
                            RoomNameAt roomName) {
    // The window lives on the stack for one question. The answer is left untouched unless the
    // outcome is Ok, and any other outcome is returned as Cancel.
    CIPWindow window(parent, skin, reactor, messages, std::move(roomExists));
    window.SetRoomNames(std::move(roomName));
    RunModal(window);
    if (window.Outcome() == DialogResult::Ok) {
        answer.gbkName = window.NameValue();
        answer.ipText = window.AddressValue();
    }
    return window.Outcome() == DialogResult::Ok ? DialogResult::Ok : DialogResult::Cancel;
}

// Lays out the window from the background's size, then creates the fields and starts the search.
// With the 450 x 200 fallback the window is 450 x 380, the list spans (25, 210) to (425, 360), and
// the columns meet at half = 225: addresses run from 25 to 214, MACs from 215 to 425.
void CIPWindow::SetUp() {
    const QImage& background = skin_.Get(look::kDialogBackground);
    const Size bg =
        background.isNull() ? kFallbackBackground : Size{background.width(), background.height()};
    const int bw = bg.width;
    const int bh = bg.height;
    // Two copies of the background stacked with a 20 pixel overlap; Compose draws them at the same
    // offset.
    setFixedSize(bw, 2 * bh - 20);
    cancelRect_ = {kButtonInsetPx, bh - kButtonTopFromBottomPx, kButtonInsetPx + kButtonWidthPx,
                   bh - kButtonBottomGapPx};
    okRect_ = {bw - kButtonInsetPx - kButtonWidthPx, bh - kButtonTopFromBottomPx,
               bw - kButtonInsetPx, bh - kButtonBottomGapPx};
    listRect_ = {kListInsetPx, bh + kListGapBelowPx, bw - kListInsetPx, 2 * bh - kListBottomGapPx};
    const int half = listRect_.left + listRect_.Width() / 2;
    addressColumn_ = {listRect_.left, listRect_.top, half - 11, listRect_.bottom};
    macColumn_ = {half - 10, listRect_.top, listRect_.right, listRect_.bottom};
    scrollColumn_ = macColumn_;
    thumb_.Place({macColumn_.right - kTrackRightInsetPx, macColumn_.top + kTrackTopPx,
                  macColumn_.right - kThumbRightInsetPx, macColumn_.bottom - kThumbRightInsetPx});

    nameRect_ = kNameFieldRect;
    addressRect_ = kAddressFieldRect;
    nameField_ = MakeField(nameRect_);
    // Limits the name by its GBK byte count, not its characters. The field is the validator's
    // parent and deletes it.
    nameField_->setValidator(new GbkLengthValidator(kMaxNameBytes, nameField_));
    addressField_ = MakeField(addressRect_);
    // Admits only digits and dots while typing; whether they form an address is decided in Ok.
    addressField_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9.]*")), addressField_));
    // Lets eventFilter see the fields' focus and wheel events, which would otherwise not reach
    // this window's own handlers first.
    addressField_->installEventFilter(this);
    nameField_->installEventFilter(this);
    ShowValuesInFields();

    // Started after the columns and fields are in place, because a found device leads to Refresh,
    // which places the thumb from them.
    search_.Start();
    scrollPosition_ = 0;
}

QLineEdit* CIPWindow::MakeField(const Rect& r) {
    auto* field = new QLineEdit(this);
    field->setGeometry(r.left, r.top, r.Width(), r.Height());
    field->setFont(Canvas::MakeFont(look::kEditFont));
    field->setFrame(false);
    // The dark box behind it is part of the window's own picture.
    field->setStyleSheet(QStringLiteral(
        "QLineEdit { background: transparent; border: none; color: rgb(144, 144, 144); }"));
    return field;
}

// Keeps the selection on the same device when one is inserted at or above it. With nothing
// selected, -1 is below any index and stays.
void CIPWindow::FoundInserted(int index) {
    if (selected_ >= index) ++selected_;
}

// The selection is cleared when its own device goes and moves up by one when an earlier one does.
void CIPWindow::FoundRemoved(int index) {
    if (selected_ == index) {
        selected_ = -1;
    } else if (selected_ > index) {
        --selected_;
    }
}

void CIPWindow::FoundChanged() {
    Refresh();
}

// The order matters: a list shorter than kRowsShown makes the first limit negative, and the second
// brings it back to 0.
void CIPWindow::LimitScroll() {
    scrollPosition_ = std::min(scrollPosition_, static_cast<int>(Found().size()) - kRowsShown);
    scrollPosition_ = std::max(scrollPosition_, 0);
}

// Maps the scroll position onto the 115 pixel track. With 23 devices one row is 5 pixels, so
// position 4 puts the thumb 20 pixels below the track's top. A list that fits gets a thumb filling
// the track.
void CIPWindow::PlaceThumb() {
    const int n = static_cast<int>(Found().size());
    const int trackTop = scrollColumn_.top + kTrackTopPx;
    Rect thumb = thumb_.Area();
    if (n > kRowsShown) {
        thumb.top = trackTop + scrollPosition_ * kTrackHeightPx / n;
        thumb.bottom = thumb.top + kRowsShown * kTrackHeightPx / n;
    } else {
        thumb.top = trackTop;
        thumb.bottom = scrollColumn_.bottom - kThumbRightInsetPx;
    }
    thumb_.Place(thumb);
}

void CIPWindow::Refresh() {
    LimitScroll();
    PlaceThumb();
    update();
}

// Returns the index of the device under p, or -1. Row 0 is the title band, so devices start at row
// 1: scrolled by 3, a point in row 2 gives 2 + 3 - 1 = 4. A row past the last device also gives
// -1.
int CIPWindow::EntryAt(Point p) const {
    if (!listRect_.ContainsStrictly(p)) return -1;
    const int row = (p.y - listRect_.top) / kRowHeightPx;
    if (row <= 0 || row > kRowsShown) return -1;
    const int entry = row + scrollPosition_ - 1;
    return entry < static_cast<int>(Found().size()) ? entry : -1;
}

// Buttons only change their look here and act in ReleaseAt. The thumb is tested before the list
// because it lies inside the MAC column, where a press would otherwise change the selection. A
// press elsewhere selects the device under it, or clears the selection if there is none.
void CIPWindow::PressAt(Point p) {
    if (cancelRect_.ContainsStrictly(p)) {
        pressed_ = PressedItem::Cancel;
    } else if (okRect_.ContainsStrictly(p)) {
        pressed_ = PressedItem::Ok;
    } else if (thumb_.Area().ContainsStrictly(p)) {
        pressed_ = PressedItem::Thumb;
        thumb_.Grab(p);
    } else {
        selected_ = EntryAt(p);
        pressed_ = PressedItem::None;
    }
    Refresh();
}

// Turns the drag's travel into whole rows: with 23 devices, 10 pixels give 23 * 10 / 115 = 2 rows.
// Both directions round towards zero, so dragging up and down feels the same.
void CIPWindow::MoveTo(Point p) {
    if (pressed_ != PressedItem::Thumb) return;
    const int n = static_cast<int>(Found().size());
    int d = 0;
    const int travel = thumb_.Travel(p);
    if (travel > 0) {
        d = n * travel / kTrackHeightPx;
    } else {
        d = -(-travel * n / kTrackHeightPx);
    }
    // Less than a row so far: 4 pixels with 23 devices give 0. StepTo is not called, so slow
    // movement adds up instead of being lost at every event.
    if (d == 0) return;
    scrollPosition_ += d;
    thumb_.StepTo(p);
    Refresh();
}

// What was pressed decides, not where the button is let go. pressed_ is cleared before Cancel or
// Ok runs, so a refusal leaves the button drawn in its normal look.
void CIPWindow::ReleaseAt(Point /*p*/) {
    const PressedItem was = pressed_;
    pressed_ = PressedItem::None;
    Refresh();
    if (was == PressedItem::Cancel) Cancel();
    if (was == PressedItem::Ok) Ok();
}

void CIPWindow::DoubleClickAt(Point p) {
    // Quick clicks in the scroll bar's strip must not pick a device, so its whole x range is left
    // out, above and below the thumb too.
    if (p.x >= thumb_.Area().left && p.x <= thumb_.Area().right) return;
    const int entry = EntryAt(p);
    selected_ = entry;
    if (entry >= 0) {
        // Keep a name typed meanwhile; only the address is taken.
        TakeFieldValues();
        addressValue_ = Found()[static_cast<std::size_t>(entry)].address;
        ShowValuesInFields();
    }
    pressed_ = PressedItem::None;
    Refresh();
}

// Moves one row per event whatever the distance; Refresh then limits the position, so it may
// briefly leave the range here.
void CIPWindow::Wheel(int distance) {
    scrollPosition_ += distance <= 0 ? 1 : -1;
    Refresh();
}

void CIPWindow::TakeFieldValues() {
    nameValue_ = FromQString(nameField_->text());
    addressValue_ = FromQString(addressField_->text());
}

void CIPWindow::ShowValuesInFields() {
    nameField_->setText(ToQString(nameValue_));
    addressField_->setText(ToQString(addressValue_));
}

// Checks the name, then the address form, then whether a device can have it, then whether a room
// already does. The first failure sets the prompt and keeps the dialog open.
void CIPWindow::Ok() {
    TakeFieldValues();
    const gbk::NameFault nameFault = CheckTypedName(nameField_->text());
    if (nameFault != gbk::NameFault::None) {
        Refuse(Text(NamePrompt(nameFault)));
        return;
    }
    protocol::Ipv4 address = 0;
    if (!protocol::ParseLeadingDecimalIpv4(addressValue_, address)) {
        Refuse(Text(kPromptInvalid));
        return;
    }
    // Stored and shown in its plain form: "192.168.001.010" is 192.168.1.10.
    const std::string canonical = protocol::FormatIpv4(address);
    // No mask is known here, so an address at the edge of a subnet passes.
    if (const auto fault = protocol::DeviceAddressFault(address, 0);
        fault != protocol::AddressFault::None) {
        Refuse(UnusableAddressPrompt(canonical, fault));
        return;
    }
    // roomExists_ may be an empty function, in which case duplicates are not looked for.
    if (roomExists_ && roomExists_(address)) {
        Refuse(Text(kPromptDuplicate));
        const std::string name = roomName_ ? roomName_(address) : std::string();
        // Set after Refuse, which clears this line. The repaint Refuse asked for comes later, from
        // the event loop, and so shows both texts.
        if (!name.empty()) duplicateLine_ = Text(kDuplicateRoom) + name;
        return;
    }
    // Run reads this value after the dialog ends, so the caller receives the plain form rather
    // than what was typed.
    addressValue_ = canonical;
    ShowValuesInFields();
    End(DialogResult::Ok);
}

void CIPWindow::Refuse(std::string gbkPrompt) {
    prompt_ = std::move(gbkPrompt);
    duplicateLine_.clear();
    update();
}

void CIPWindow::Cancel() {
    End(DialogResult::Cancel);
}

// The outcome is set before closing. The qualified call goes straight to QDialog and past this
// class's done().
void CIPWindow::End(DialogResult result) {
    search_.Stop();
    outcome_ = result;
    QDialog::done(result == DialogResult::Ok ? QDialog::Accepted : QDialog::Rejected);
}

void CIPWindow::done(int r) {
    // Closing through the window system counts as Cancel.
    search_.Stop();
    // An outcome already set is kept; only a window that closed without Ok or Cancel becomes a
    // Cancel.
    if (outcome_ == DialogResult::Invalid) outcome_ = DialogResult::Cancel;
    QDialog::done(r);
}

// Draws back to front: backgrounds, fields, buttons, then the list. The text of the two edit
// fields is not part of it; those are child widgets that Qt paints on top.
QImage CIPWindow::Compose() {
    QImage picture(width(), height(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    Canvas canvas(picture);
    const QImage& background = skin_.Get(look::kDialogBackground);
    const int bh = background.isNull() ? kFallbackBackground.height : background.height();
    canvas.DrawAlpha(background, 0, 0);
    canvas.DrawAlpha(background, 0, bh - 20);
    DrawFields(canvas);
    canvas.SetFont(look::kButtonFont);
    DrawTextButton(canvas, skin_, cancelRect_, Text("取 消"),
                   pressed_ == PressedItem::Cancel ? ButtonLook::Pressed : ButtonLook::Normal);
    DrawTextButton(canvas, skin_, okRect_, Text("确 定"),
                   pressed_ == PressedItem::Ok ? ButtonLook::Pressed : ButtonLook::Normal);
    DrawList(canvas);
    return picture;
}

void CIPWindow::DrawFields(Canvas& canvas) {
    canvas.SetFont(kLabelFont);
    // The height of a sample text stands for all labels, so both boxes are equally high whatever
    // they hold.
    const int h = canvas.TextExtent(Text("字高")).height;
    const Rect* fields[] = {&nameRect_, &addressRect_};
    const std::string_view labels[] = {"名称：", "IP ："};
    const int labelOffsets[] = {55, 50};
    for (int i = 0; i < 2; ++i) {
        const Rect& r = *fields[i];
        canvas.FillRect({r.left - 10, r.top - 5, r.right + 10, r.top + h + 5}, look::kFieldFill);
        canvas.TextOut(r.left - labelOffsets[i], r.top, Text(labels[i]), look::kTextNormal);
    }
    const QImage& sign = skin_.Get(look::kWarningSign);
    canvas.DrawAlpha(sign, nameRect_.left - 20, kSignTop);
    const int promptLeft = nameRect_.left + sign.width();
    FontSpec font = kPromptFont;
    canvas.SetFont(font);
    Size extent = canvas.TextExtent(prompt_);
    // Goes from 18 points down one at a time until the prompt fits between the sign and the right
    // margin. It stops at 10 points even if the text is still too wide, so the loop always ends.
    while (extent.width > width() - kPromptRightMarginPx - promptLeft &&
           font.points > kSmallestPromptPt) {
        --font.points;
        canvas.SetFont(font);
        extent = canvas.TextExtent(prompt_);
    }
    canvas.TextOut(promptLeft, kSignTop + (sign.height() - extent.height) / 2, prompt_,
                   look::kTextSelected);
    if (!duplicateLine_.empty()) DrawDuplicateLine(canvas, h);
}

void CIPWindow::DrawDuplicateLine(Canvas& canvas, int fieldTextHeight) {
    // Under the address box, from its label to the box's right end.
    canvas.SetFont(kLabelFont);
    const int left = addressRect_.left - kAddressLabelOffsetPx;
    const int right = addressRect_.right + kFieldPadPx;
    // A long room name is shortened to the width left; the line starts 15 pixels below the field's
    // text: 5 of box padding and a gap of 10.
    canvas.TextOut(left, addressRect_.top + fieldTextHeight + kFieldPadYPx + kDuplicateLineGapPx,
                   ShortenToWidth(canvas, duplicateLine_, right - left), look::kTextSelected);
}

// The exact parser is used here, so an answer that is not a plain dotted address is never tagged.
// The order of the tests matters: address is only meaningful once parsing has succeeded.
bool CIPWindow::FoundIsListed(const FoundDevice& entry) const {
    protocol::Ipv4 address = 0;
    return roomExists_ && protocol::ParseExactDecimalIpv4(entry.address, address) &&
           roomExists_(address);
}

void CIPWindow::DrawList(Canvas& canvas) {
    const QImage& head = skin_.Get(kColumnHead);
    canvas.SetFont(look::kButtonFont);
    const Rect* columns[] = {&addressColumn_, &macColumn_};
    const std::string_view titles[] = {"IP地址", "MAC地址"};
    for (int i = 0; i < 2; ++i) {
        const Rect& c = *columns[i];
        canvas.DrawAlpha(head, Rect{0, 0, head.width(), listRect_.Height()}, c);
        DrawCentredText(canvas, Point{(c.left + c.right) / 2, c.top + kTitleCentrePx},
                        Text(titles[i]), look::kTextNormal);
    }
    // Repeated at each drawing so that the rows and thumb fit the list's present length, even if
    // it changed without a Refresh.
    LimitScroll();
    PlaceThumb();
    const int trackX = scrollColumn_.right - kTrackRightInsetPx;
    DrawThreeSlice(canvas, skin_.Get(kTrackPicture), trackX, scrollColumn_.top + kTrackTopPx,
                   kTrackHeightPx);
    const int n = static_cast<int>(Found().size());
    const Rect& thumb = thumb_.Area();
    DrawThreeSlice(canvas, skin_.Get(kThumbPicture), thumb.left, thumb.top,
                   n > kRowsShown ? thumb.Height() : kTrackHeightPx);
    canvas.SetFont(kRowFont);
    const int rowHeight = canvas.TextExtent(Text("字高")).height;
    // A long answer (any LAN host may send one) stays inside its column; the
    // MAC column's text also keeps off the scroll bar.
    const Rect addressCells{addressColumn_.left + kCellPadPx, addressColumn_.top,
                            addressColumn_.right - kCellPadPx, addressColumn_.bottom};
    const Rect macCells{macColumn_.left + kCellPadPx, macColumn_.top, trackX - kCellPadPx,
                        macColumn_.bottom};
    // Stops at the last visible row or the end of the list, whichever comes first.
    for (int k = 0; k < kRowsShown && scrollPosition_ + k < n; ++k) {
        const int index = scrollPosition_ + k;
        const FoundDevice& entry = Found()[static_cast<std::size_t>(index)];
        const Rgb colour = index == selected_ ? look::kTextSelected : look::kTextNormal;
        const int centreY = addressColumn_.top + kFirstRowCentrePx + kRowHeightPx * k;
        const int top = centreY - rowHeight / 2;
        Rect cells = addressCells;
        if (FoundIsListed(entry)) {
            canvas.TextOut(cells.left, top, Text(kListedTag), kListedTagColour);
            // Moves the left edge past the tag, leaving the address the rest of its column. The
            // centre passed below stays that of the whole column, in line with untagged rows.
            cells.left += canvas.TextExtent(Text(kListedTag)).width + kCellPadPx;
        }
        DrawColumnText(canvas, cells, (addressColumn_.left + addressColumn_.right) / 2, top,
                       entry.address, colour);
        DrawColumnText(canvas, macCells, (macColumn_.left + macColumn_.right) / 2, top, entry.mac,
                       colour);
    }
}

// This window's own three-slice rule: at least 30 high; the middle is
// stretched only when the picture is shorter than h, else copied as is.
void CIPWindow::DrawThreeSlice(Canvas& canvas, const QImage& image, int x, int y, int h) {
    if (image.isNull()) return;
    // Two end pieces of 15 pixels need 30; at exactly that height there is no middle to copy.
    h = std::max(h, 2 * kSliceEdgePx);
    const int w = image.width();
    const int ih = image.height();
    canvas.DrawAlpha(image, Rect{0, 0, w, kSliceEdgePx}, Rect::FromSize(x, y, w, kSliceEdgePx));
    // For h = 115 the middle is 85 high. A picture 60 high has rows 15 to 45 stretched over it;
    // one 200 high gives its rows 15 to 100 unscaled.
    if (ih < h) {
        canvas.DrawAlpha(image, Rect{0, kSliceEdgePx, w, ih - kSliceEdgePx},
                         Rect::FromSize(x, y + kSliceEdgePx, w, h - 2 * kSliceEdgePx));
    } else if (h > 2 * kSliceEdgePx) {
        canvas.DrawAlpha(image, Rect{0, kSliceEdgePx, w, h - kSliceEdgePx},
                         Rect::FromSize(x, y + kSliceEdgePx, w, h - 2 * kSliceEdgePx));
    }
    canvas.DrawAlpha(image, Rect{0, ih - kSliceEdgePx, w, ih},
                     Rect::FromSize(x, y + h - kSliceEdgePx, w, kSliceEdgePx));
}

void CIPWindow::paintEvent(QPaintEvent* /*event*/) {
    // Composed off screen and shown in one step, so no half-drawn state appears.
    const QImage picture = Compose();
    QPainter painter(this);
    painter.drawImage(0, 0, picture);
}

void CIPWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    PressAt({p.x(), p.y()});
    // Grabbed after a press on a button or the thumb, so the moves and the release reach this
    // window even when the pointer has left it.
    if (pressed_ != PressedItem::None) grabMouse();
}

void CIPWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    releaseMouse();
    const QPoint p = event->position().toPoint();
    ReleaseAt({p.x(), p.y()});
}

void CIPWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    releaseMouse();
    const QPoint p = event->position().toPoint();
    // Qt sends this event in place of the second press. The release that follows finds pressed_ at
    // None and only repaints.
    DoubleClickAt({p.x(), p.y()});
}

void CIPWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    MoveTo({p.x(), p.y()});
}

void CIPWindow::wheelEvent(QWheelEvent* event) {
    Wheel(event->angleDelta().y());
}

// Enter and Escape are handled here instead of in QDialog, so they go through the same checks and
// clean-up as the two buttons.
void CIPWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Ok();
            return;
        case Qt::Key_Escape:
            Cancel();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

bool CIPWindow::eventFilter(QObject* watched, QEvent* event) {
    // Taken from the fields as well, so the list scrolls with the pointer over them; returning
    // true keeps the event from going further.
    if (event->type() == QEvent::Wheel) {
        Wheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
        return true;
    }
    // Returning to a field takes back the last refusal and its room line. The event is still
    // passed on, so the field gets its focus as usual.
    if ((watched == addressField_ || watched == nameField_) && event->type() == QEvent::FocusIn) {
        prompt_ = Text(kPromptEnter);
        duplicateLine_.clear();
        update();
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace varna
