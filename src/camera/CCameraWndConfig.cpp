// The camera window's configuration tab: its drawing, its mouse, Apply and
// the configuration report.
#include "camera/CCameraWnd.h"

#include "camera/CameraWndParts.h"
#include "link/CHost.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "protocol/Commands.h"
#include "protocol/Numbers.h"
#include "protocol/ReportReaders.h"
#include "skin/SkinSet.h"
#include "widgets/Look.h"
#include "widgets/PanelHost.h"

#include <cstdint>

namespace varna {

using namespace camwnd;
namespace cmd = protocol::cmd;

void CCameraWnd::DrawConfig(Canvas& canvas) {
    canvas.Copy(skin_->Get(kConfigBackground), 0, 0);
    DrawTabs(canvas);
    const ListId fieldLists[] = {kListCameraCfg, kListBaud,   kListDataBits,
                                 kListStopBits,  kListParity, kListProtocol};
    for (int item = kCfgCamera; item <= kCfgProtocol; ++item) {
        const ListId list = fieldLists[item];
        const std::vector<tr::TrText>& items = lists_[list];
        const int position = Selection(list);
        const bool valid = position >= 0 && position < static_cast<int>(items.size());
        DrawField(canvas, configHits_[item], valid ? items[position].Gbk() : std::string());
    }
    addressEdit_.Draw(canvas, Point{0, 0});
    cameraIdEdit_.Draw(canvas, Point{0, 0});
    const Rect& check = configHits_[kCfgPreviewCheck];
    canvas.DrawAlpha(skin_->Get(kCheckBox), check.left, check.top);
    if (previewCheck_) canvas.DrawAlpha(skin_->Get(kCheckMark), check.left, check.top);

    const std::pair<int, const tr::TrText*> labels[] = {
        {kCfgBaud, &texts_->baudLabel},         {kCfgDataBits, &texts_->dataBitsLabel},
        {kCfgStopBits, &texts_->stopBitsLabel}, {kCfgParity, &texts_->parityLabel},
        {kCfgProtocol, &texts_->protocolLabel},
    };
    for (const auto& [item, text] : labels) {
        canvas.TextOut(configHits_[item].left, configHits_[item].top - kLabelAbove, *text,
                       look::kTextNormal);
    }
    const Rect& addressEdit = configHits_[kCfgAddressEdit];
    const Size addressExtent = canvas.TextExtent(texts_->addressLabel);
    const int labelY = addressEdit.top + 10 - addressExtent.height / 2;
    canvas.TextOut(50, labelY, texts_->addressLabel, look::kTextNormal);
    const Size idExtent = canvas.TextExtent(texts_->cameraIdLabel);
    canvas.TextOut(configHits_[kCfgCameraIdEdit].left - 5 - idExtent.width, labelY,
                   texts_->cameraIdLabel, look::kTextNormal);

    const Rect& apply = configHits_[kCfgApply];
    const Rect& exit = configHits_[kCfgExit];
    canvas.FillRect(Rect{50, apply.bottom + 15, size_.width - 25, exit.top - 15}, look::kFieldFill);
    for (int camera = 0; camera < kCameraCount; ++camera) {
        canvas.TextOut(60, apply.bottom + 20 * (camera + 1), statusLines_[camera],
                       look::kTextNormal);
    }
    DrawButton(canvas, apply, texts_->apply, pressed_.apply);
    DrawButton(canvas, exit, texts_->exit, pressed_.exitConfig);
}

// Rewrites the edit only when its number exceeds the largest address of the selected protocol; a
// number at or below the limit keeps the text as typed. The repaint happens in both cases.
void CCameraWnd::LimitCameraId() {
    const int value = protocol::FoldDigits(cameraIdEdit_.Text());
    const int limit = protocolIndex_ == kVisca ? kViscaMaxAddress : kPelcoMaxAddress;
    if (value > limit) cameraIdEdit_.SetText(std::to_string(limit));
    Redraw();
}

// An open list is offered the press first, then an edit that is still pressed, and only then the
// hit table. The item found stays in configPressed_, which is all ConfigUp has to go by.
void CCameraWnd::ConfigDown(unsigned flags, Point p) {
    if (HandleListPress(p)) return;
    if (configPressed_ == kCfgAddressEdit || configPressed_ == kCfgCameraIdEdit) {
        CMyEdit& edit = configPressed_ == kCfgAddressEdit ? addressEdit_ : cameraIdEdit_;
        // configPressed_ goes in twice: by value as the item, and by reference so that EditPress
        // can change it when the press ends the edit.
        EditPress(edit, configPressed_, configPressed_, flags, p);
        return;
    }
    // The table is searched only while nothing is pressed, and the first match wins, so the lower
    // position would take a point shared by two rectangles.
    if (configPressed_ == -1) {
        for (int item = 0; item < kConfigItemCount; ++item) {
            if (configHits_[item].ContainsStrictly(p)) {
                configPressed_ = item;
                break;
            }
        }
    }
    const int item = configPressed_;
    switch (item) {
        case kCfgCamera:
        case kCfgBaud:
        case kCfgDataBits:
        case kCfgStopBits:
        case kCfgParity:
        case kCfgProtocol: {
            const Rect& f = configHits_[item];
            // The cast holds because the first six positions of ConfigItem and ListId agree, for
            // example kCfgBaud and kListBaud are both 1. Inserting an entry in only one of the
            // enums would open the wrong list.
            OpenList(static_cast<ListId>(item),
                     Rect{f.left, f.top + kComboHeight, f.right - kListAnchorInset,
                          f.bottom + kComboHeight});
            Redraw();
            break;
        }
        case kCfgAddressEdit:
        case kCfgCameraIdEdit: {
            // The local variable takes whatever EditPress writes, so configPressed_ keeps naming
            // the edit and the next press goes to it.
            int none = -1;
            EditPress(item == kCfgAddressEdit ? addressEdit_ : cameraIdEdit_, item, none, flags, p);
            break;
        }
        case kCfgApply:
            pressed_.apply = true;
            host_->CaptureMouse();
            Redraw();
            break;
        case kCfgPresetTab:
            SwitchToPreset();
            break;
        case kCfgExit:
            pressed_.exitConfig = true;
            pressed_.exitPreset = true;
            host_->CaptureMouse();
            Redraw();
            break;
        // The preview check box waits for the release in ConfigUp, and the configuration tab is
        // already the one showing.
        default:
            break;
    }
}

void CCameraWnd::ConfigUp() {
    const int item = configPressed_;
    switch (item) {
        case kCfgPreviewCheck:
            previewCheck_ = !previewCheck_;
            Redraw();
            break;
        case kCfgApply:
            Apply();
            break;
        case kCfgExit:
            Close();
            break;
        default:
            break;
    }
    // An edit outlives the release: configPressed_ must stay set, or the next press would not
    // reach EditPress through the branch at the top of ConfigDown.
    if (item == kCfgAddressEdit || item == kCfgCameraIdEdit) return;
    host_->ReleaseMouse();
    configPressed_ = -1;
}

// Stores the preview settings of the selected camera, rebuilds its status line and sends one
// configuration command. The lists are indexed without a check, so every selection must be a valid
// position here.
void CCameraWnd::Apply() {
    pressed_.apply = false;
    const std::string& camera = lists_[kListCameraCfg][cameraCfg_];
    const std::string& baud = lists_[kListBaud][baudIndex_];
    const std::string& dataBits = lists_[kListDataBits][dataBitsIndex_];
    const std::string& stopBits = lists_[kListStopBits][stopBitsIndex_];
    const std::string& parity = lists_[kListParity][parityIndex_];
    const std::string& protocolText = lists_[kListProtocol][protocolIndex_];
    previewAddress_[cameraCfg_] = addressEdit_.Text();
    previewOn_[cameraCfg_] = previewCheck_;
    const Texts& t = *texts_;
    statusLines_[cameraCfg_] =
        camera + t.baudPart + baud + t.dataBitsPart + dataBits + t.stopBitsPart + stopBits +
        t.parityPart + parity + t.protocolPart + protocolText + " " + addressEdit_.Text() + " " +
        (previewCheck_ ? t.previewStarted : t.previewNotStarted) + ",ID " + cameraIdEdit_.Text();
    constexpr int kBaudDivisor = 100;
    // The baud rate travels in hundreds, so 9600 goes out as 96, and OnConfigReport multiplies it
    // back. Parity, stop bits and protocol go out as list position plus one, parity ahead of stop
    // bits.
    Send(cmd::SetCameraConfig(CameraNumberCfg(), protocol::FoldDigits(cameraIdEdit_.Text()),
                              protocol::FoldDigits(baud) / kBaudDivisor, dataBits, parityIndex_ + 1,
                              stopBitsIndex_ + 1, protocolIndex_ + 1));
    Redraw();
}

// Every check comes before the first assignment, so a report that is turned down leaves the
// selections, the edit and the status line as they were.
void CCameraWnd::OnConfigReport(std::string_view line) {
    constexpr std::size_t kCameraOffset = 14;
    // The length is tested first so that reading offset 14 stays inside the line. The character
    // there must be the number of the camera now selected: cameraCfg_ 2 accepts only '3'.
    if (line.size() <= kCameraOffset ||
        line[kCameraOffset] != static_cast<char>('0' + CameraNumberCfg()))
        return;
    protocol::CameraConfig report;
    if (!protocol::ReadCameraConfig(line, report)) return;
    constexpr std::int64_t kBaudFactor = 100;
    // The multiplication is done in 64 bits so that a large reported value cannot overflow an int;
    // it merely finds no matching item. A reported 96 looks for "9600".
    const int baud =
        FindItem(lists_[kListBaud], std::to_string(std::int64_t{report.baudDiv100} * kBaudFactor));
    const int dataBits = FindItem(lists_[kListDataBits], std::to_string(report.dataBits));
    if (baud < 0 || dataBits < 0) return;
    // Reported parity, stop bits and protocol run from 1 to 3, as Apply sends them.
    auto inRange = [](int v) { return v >= 1 && v <= 3; };
    // These values less one become list positions that Apply uses unchecked, so 0 or 4 must not
    // get through.
    if (!inRange(report.parity) || !inRange(report.stopBits) || !inRange(report.protocol)) return;
    // The camera ID edit holds what Apply sends back: only an address the
    // reported protocol can carry.
    const int addressLimit = report.protocol - 1 == kVisca ? kViscaMaxAddress : kPelcoMaxAddress;
    if (report.address < 0 || report.address > addressLimit) return;
    baudIndex_ = baud;
    dataBitsIndex_ = dataBits;
    parityIndex_ = report.parity - 1;
    stopBitsIndex_ = report.stopBits - 1;
    protocolIndex_ = report.protocol - 1;
    cameraAddress_ = report.address;
    cameraIdEdit_.SetText(std::to_string(cameraAddress_));
    const Texts& t = *texts_;
    // The preview part comes from what Apply last stored for this camera, not from the address
    // edit and check box, which may hold changes not yet applied.
    statusLines_[cameraCfg_] =
        lists_[kListCameraCfg][cameraCfg_] + t.baudPart + lists_[kListBaud][baudIndex_] +
        t.dataBitsPart + lists_[kListDataBits][dataBitsIndex_] + t.stopBitsPart +
        lists_[kListStopBits][stopBitsIndex_] + t.parityPart + lists_[kListParity][parityIndex_] +
        t.protocolPart + lists_[kListProtocol][protocolIndex_] + " " + previewAddress_[cameraCfg_] +
        " " + (previewOn_[cameraCfg_] ? t.previewStarted : t.previewNotStarted) + " ID " +
        std::to_string(cameraAddress_);
    Redraw();
}

}  // namespace varna
