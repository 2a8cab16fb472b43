#pragma once

#include <QDialog>
#include <QImage>
#include <optional>
#include <string>

#include "DialogHost.h"
#include "platform/Geometry.h"

class QLineEdit;

namespace varna {

class Canvas;
class SkinSet;

// A frameless modal window painted from the skin: the small-dialog
// background, a Cancel and an OK text button, and whatever the subclass
// draws. The handlers below are what Qt's events call; tests call them
// directly, without a modal loop.
//
//   press inside Cancel / OK (strictly) -> that button shows pressed
//                                          (a one-button dialog has no Cancel)
//   press elsewhere                     -> no button pressed
//   release, wherever the pointer is    -> the pressed button acts
//   Enter / Esc                         -> OK / Cancel
class SkinnedDialog : public QDialog {
  public:
    enum class PressedButton {
        Invalid = 0,
        None,
        Cancel,
        Ok,
    };

    enum class Buttons {
        Invalid = 0,
        OkAndCancel,
        OkOnly,  // one OK button, centred; Esc still closes as Cancel
    };

    // Client size used when the skin has no background picture.
    static constexpr Size kFallbackSize{450, 200};

    SkinnedDialog(QWidget* parent, const SkinSet& skin);

    // OK and Cancel (the start), or OK alone for a plain notice.
    void SetButtons(Buttons buttons);
    // A line above the buttons naming the room the operation acts on
    // ("房间：name  IP：address"); none by default.
    void SetRoom(const DialogRoom& room);
    const std::optional<DialogRoom>& Room() const { return room_; }
    // The line as drawn with the canvas's font (GBK), empty without a room.
    std::string RoomLine(Canvas& canvas) const;
    // Top of that line, client coordinates: below every other line of the
    // warning and the password window, above the buttons.
    static constexpr int kRoomLineTop = 126;

    // Client points.
    void PressAt(Point p);
    void ReleaseAt(Point p);
    // Qt key codes; true when the key was used.
    bool PressKey(int qtKey);

    // The whole client area as it is painted.
    QImage Compose();

    // Invalid until the dialog was closed by OK or Cancel.
    DialogResult Outcome() const { return outcome_; }
    PressedButton Pressed() const { return pressed_; }
    const Rect& CancelRect() const { return cancelRect_; }
    const Rect& OkRect() const { return okRect_; }

    void done(int r) override;

  protected:
    // Between the background and the buttons.
    virtual void DrawContent(Canvas& canvas) = 0;
    // Called first on every left-button press.
    virtual void BeforePress() {}
    virtual void OnOk() { Finish(DialogResult::Ok); }
    virtual void OnCancel() { Finish(DialogResult::Cancel); }
    void Finish(DialogResult result);

    // Sizes the window; subclasses may ask for a taller client area.
    void SetClientSize(Size size);
    Size ClientSize() const { return clientSize_; }
    const SkinSet& Skin() const { return skin_; }
    // A borderless line edit on the dark backdrop, in the 11-point font.
    QLineEdit* MakeField(const Rect& r);
    // Pixels from dialog units (the standard dialog font's base units).
    static Rect DialogUnitsToPixels(int x, int y, int w, int h);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void DrawRoomLine(Canvas& canvas) const;

    const SkinSet& skin_;
    Size clientSize_;
    Buttons buttons_ = Buttons::OkAndCancel;
    Rect cancelRect_;
    Rect okRect_;
    PressedButton pressed_ = PressedButton::None;
    DialogResult outcome_ = DialogResult::Invalid;
    std::string cancelCaption_;
    std::string okCaption_;
    std::optional<DialogRoom> room_;
};

}  // namespace varna
