#pragma once

#include <QDialog>
#include <QImage>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/DialogHost.h"
#include "link/LanSearch.h"
#include "platform/Geometry.h"
#include "protocol/Ipv4.h"
#include "widgets/ScrollThumb.h"

class QLineEdit;

namespace varna {

class Canvas;
class Reactor;
class SkinSet;

// The add-device window: a room name and a central unit's address, typed or
// taken from the central units that answer a LAN search while it is open.
// OK ends it only with a name varna-ctl would take too (see gbk::CheckName)
// and a valid address a device can have that is not listed yet.
//
// The handlers below are what Qt's events call; tests call them directly.
//   press in Cancel / OK        -> pressed, mouse captured
//   press on the scroll thumb   -> thumb dragged until the release
//   press on a found row        -> row selected (anything else: no selection)
//   release, wherever it is     -> the pressed button acts
//   double-click on a found row -> its address goes into the address field
class CIPWindow : public QDialog, private LanSearchObserver {
  public:
    using RoomExists = std::function<bool(protocol::Ipv4)>;
    // The name (GBK) of the listed room at an address, empty when none.
    using RoomNameAt = std::function<std::string(protocol::Ipv4)>;
    using FoundDevice = LanSearch::FoundDevice;

    static constexpr std::string_view kInitialAddress = "169.254.19.253";
    static constexpr int kMaxNameBytes = 20;
    static constexpr int kRowsShown = 5;
    static constexpr int kRowHeightPx = 25;
    // The search's own timers and bound, named here for the window's callers.
    static constexpr int kAgeTimer = LanSearch::kAgeTimer;
    static constexpr int kSearchTimer = LanSearch::kSearchTimer;
    static constexpr int kMaxFound = LanSearch::kMaxFound;

    CIPWindow(QWidget* parent, const SkinSet& skin, Reactor& reactor, MessageSink& messages,
              RoomExists roomExists);
    ~CIPWindow() override;

    // Runs the window modally; on OK answer holds the name and the
    // canonical address.
    static DialogResult Run(QWidget* parent, const SkinSet& skin, Reactor& reactor,
                            MessageSink& messages, RoomExists roomExists, AddDeviceAnswer& answer,
                            RoomNameAt roomName = {});
    // Names the room that already holds an address when OK is refused for
    // a duplicate (a line under the address field).
    void SetRoomNames(RoomNameAt roomName) { roomName_ = std::move(roomName); }
    // GBK, empty unless the last OK was refused for a listed address.
    const std::string& DuplicateLine() const { return duplicateLine_; }
    // Whether a found device's address is already a room of the list (its
    // row is marked "已添加").
    bool FoundIsListed(const FoundDevice& entry) const;

    static std::string SearchKey(protocol::Ipv4 address) { return LanSearch::SearchKey(address); }

    // Client points.
    void PressAt(Point p);
    void ReleaseAt(Point p);
    void DoubleClickAt(Point p);
    void MoveTo(Point p);
    // Positive away from the user: one row up; else one row down.
    void Wheel(int distance);
    void Ok();
    void Cancel();
    // A search answer as read from the socket.
    void TakeAnswer(std::string_view datagram, protocol::Ipv4 source) {
        search_.TakeAnswer(datagram, source);
    }

    // The whole client area as it is painted.
    QImage Compose();

    DialogResult Outcome() const { return outcome_; }
    const std::string& Prompt() const { return prompt_; }
    const std::string& NameValue() const { return nameValue_; }
    const std::string& AddressValue() const { return addressValue_; }
    const std::vector<FoundDevice>& Found() const { return search_.Found(); }
    int ScrollPosition() const { return scrollPosition_; }
    int Selected() const { return selected_; }
    bool Searching() const { return search_.Running(); }
    QLineEdit& NameField() { return *nameField_; }
    QLineEdit& AddressField() { return *addressField_; }
    const Rect& OkRect() const { return okRect_; }
    const Rect& CancelRect() const { return cancelRect_; }
    const Rect& ListRect() const { return listRect_; }
    const Rect& ThumbRect() const { return thumb_.Area(); }

    void done(int r) override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class PressedItem {
        Invalid = 0,
        None,
        Cancel,
        Ok,
        Thumb,
    };

    void SetUp();
    QLineEdit* MakeField(const Rect& r);
    void Refresh();
    void LimitScroll();
    void PlaceThumb();
    void FoundInserted(int index) override;
    void FoundRemoved(int index) override;
    void FoundChanged() override;
    // Index of the found entry at a client point, or -1.
    int EntryAt(Point p) const;
    void TakeFieldValues();
    // Keeps the window open with this prompt (GBK).
    void Refuse(std::string gbkPrompt);
    void ShowValuesInFields();
    void End(DialogResult result);
    void DrawFields(Canvas& canvas);
    void DrawList(Canvas& canvas);
    void DrawDuplicateLine(Canvas& canvas, int fieldTextHeight);
    void DrawThreeSlice(Canvas& canvas, const QImage& image, int x, int y, int h);

    const SkinSet& skin_;
    RoomExists roomExists_;
    RoomNameAt roomName_;
    std::string duplicateLine_;  // GBK
    Rect okRect_;
    Rect cancelRect_;
    Rect listRect_;
    Rect addressColumn_;
    Rect macColumn_;
    Rect scrollColumn_;
    ScrollThumb thumb_;
    PressedItem pressed_ = PressedItem::None;
    std::string prompt_;
    LanSearch search_;
    int scrollPosition_ = 0;
    int selected_ = -1;
    std::string nameValue_;  // GBK
    std::string addressValue_;
    Rect nameRect_;
    Rect addressRect_;
    QLineEdit* nameField_ = nullptr;
    QLineEdit* addressField_ = nullptr;
    DialogResult outcome_ = DialogResult::Invalid;
};

}  // namespace varna
