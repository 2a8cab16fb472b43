#pragma once

#include <QImage>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Geometry.h"

namespace varna {

class Canvas;
class PanelHost;
class TextMeter;

// The single-line text field of the windowless panels. Text is GBK bytes;
// the owning panel draws it and feeds it clicks and character codes.
//
// Owner protocol:
//   press inside the field      -> Click(); owner takes the mouse, so that
//                                  characters reach it -> OnChar()
//   press anywhere while focused -> Click(); outside the field that ends the
//                                  focus and re-posts the press on the main
//                                  window; the owner gives the mouse back
//
//   state      | Click inside         | Click outside / LoseFocus
//   unfocused  | focused, caret there | (Click: press re-posted)
//   focused    | caret moves          | unfocused, press re-posted
//
// The caret is an inverting line: a 700 ms timer draws it once more on the
// window while focused, so it toggles; every repaint shows it again.
class CMyEdit {
  public:
    static constexpr int kBlinkIntervalMs = 700;
    static constexpr int kBlinkTimerId = 0xFFFF;

    CMyEdit();
    ~CMyEdit();
    CMyEdit(const CMyEdit&) = delete;
    CMyEdit& operator=(const CMyEdit&) = delete;

    // Takes the main window as owner and starts the blink timer on it.
    void Create(PanelHost& owner);
    // The owning panel's rectangle in client coordinates: origin of the local
    // rectangle and clip of the blinking caret. Set it before Place.
    void SetPanelRect(const Rect& panelRect);
    // The field's rectangle relative to the owning panel.
    Rect Place(const Rect& localRect);

    // Replaces the text; the caret position in pixels is kept.
    void SetText(std::string_view gbkText);
    const std::string& Text() const { return text_; }

    // Draws the field at its local rectangle, origin being the panel's
    // top-left corner on the canvas.
    void Draw(Canvas& canvas, Point panelOrigin);
    // The same drawing, at once on the main window.
    void RepaintNow();

    // Point relative to the field's local rectangle.
    void Click(unsigned flags, Point p);
    void LoseFocus();
    // 5 left, 7 right, 8 backspace; every other code is a byte to insert.
    void OnChar(unsigned code);

    bool Focused() const { return focused_; }
    int CaretX() const { return caretX_; }
    std::size_t CaretIndex() const { return caretIndex_; }
    int Scroll() const { return scroll_; }
    const Rect& LocalRect() const { return localRect_; }
    const Rect& WindowRect() const { return windowRect_; }
    const std::string& LeftPart() const { return left_; }
    const std::string& RightPart() const { return right_; }

  private:
    // Character boundary at or left of x: its byte index and its x.
    struct Boundary {
        std::size_t index = 0;
        int x = 0;
    };
    Boundary SnapToBoundary(int x);
    // Snaps the caret, splits the text at it and keeps it scrolled into view.
    void Settle();
    QImage Compose();
    void AfterAppend();
    void Backspace();
    void MoveLeft();
    void MoveRight();
    void InsertByte(unsigned char byte);
    void ToggleCaretOnWindow();
    int CaretLineX() const;

    std::unique_ptr<TextMeter> meter_;
    PanelHost* owner_ = nullptr;
    Rect localRect_;
    Rect panelRect_;
    Rect windowRect_;
    bool focused_ = false;
    int caretX_ = 0;
    std::size_t caretIndex_ = 0;
    int scroll_ = 0;
    std::string text_;
    std::string left_;
    std::string right_;
    unsigned char pendingLead_ = 0;
    bool awaitingTrail_ = false;
    int caretTop_ = 0;
};

}  // namespace varna
