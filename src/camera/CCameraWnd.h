#pragma once

#include <QImage>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "camera/CameraVideoArea.h"
#include "widgets/CDropList.h"
#include "widgets/CMyEdit.h"
#include "widgets/Panel.h"

namespace varna {

class CHost;
class DialogHost;
class VideoSurface;

enum class CameraMode { Invalid = 0, Configuration, Preset };
// Which microphone a preset is bound to by the bind button.
enum class BindSource { Invalid = 0, OpenMic, MicId };

// The floating camera window (slot 5): serial set-up of the four tracking
// cameras in configuration mode; steering, presets, microphone binding and
// the live preview in preset mode. Open while captureOwner is 5; every mouse
// event of the main window reaches it with window-local points.
//
// Press / release sequences (both modes):
//   press on a field       -> drop-down list opens; next press inside commits
//   press on a button/pad  -> pressed look, mouse captured, line sent on press
//                             (pad, zoom) or on release (apply, save, exit)
//   release (anywhere)     -> acts by the pressed item, capture released
//   press in an edit       -> the edit stays pressed and takes characters
//                             until a press outside ends it; that press is
//                             re-posted and handled normally
class CCameraWnd : public Panel {
  public:
    // Hit-table positions, configuration mode.
    enum ConfigItem : int {
        kCfgCamera = 0,
        kCfgBaud,
        kCfgDataBits,
        kCfgStopBits,
        kCfgParity,
        kCfgProtocol,
        kCfgAddressEdit,
        kCfgCameraIdEdit,
        kCfgPreviewCheck,
        kCfgApply,
        kCfgConfigTab,
        kCfgPresetTab,
        kCfgExit,
        kConfigItemCount,
    };
    // Hit-table positions, preset mode (4 to 7 are never hit).
    enum PresetItem : int {
        kPtzCamera = 0,
        kPtzZoomIn = 1,
        kPtzZoomOut = 2,
        kPtzPad = 3,
        kPtzPreset = 8,
        kPtzSavePreset = 9,
        kPtzBind = 10,
        kPtzOpenMicRadio = 11,
        kPtzMicIdRadio = 12,
        kPtzMicIdEdit = 13,
        kPtzOpenMicTag = 14,
        kPtzBindingTag = 15,
        kPtzConfigTab = 16,
        kPtzPresetTab = 17,
        kPtzExit = 18,
        kPresetItemCount,
    };
    // Item lists; positions are what the window stores.
    enum ListId : int {
        kListCameraCfg = 0,
        kListBaud,
        kListDataBits,
        kListStopBits,
        kListParity,
        kListProtocol,
        kListCameraPtz,
        kListPreset,
        kListCount,
    };
    enum Protocol : int { kVisca = 0, kPelcoD = 1, kPelcoP = 2 };
    static constexpr int kCameraCount = 4;
    static constexpr int kPresetCount = 64;

    CCameraWnd();
    ~CCameraWnd() override;
    CCameraWnd(const CCameraWnd&) = delete;
    CCameraWnd& operator=(const CCameraWnd&) = delete;

    // The room the commands go to (the main window's current room; may give null).
    void SetRoomSource(std::function<CHost*()> currentRoom) {
        currentRoom_ = std::move(currentRoom);
    }
    // Where a typed microphone ID that is no unit ID is reported; none: refused silently.
    void SetDialogHost(DialogHost* dialogs) { dialogs_ = dialogs; }
    // The native child window for the preview; none off-screen.
    void SetVideoSurface(VideoSurface* surface);

    // Panel
    void Initialise(PanelHost& host, int slot, const SkinSet& skin) override;
    // A floating window keeps the rectangle it gives itself when it opens.
    Rect Layout(const Rect& /*proposed*/) override { return rect_; }
    void Draw(Canvas& canvas, Point origin) override;
    void OnLButtonDown(unsigned flags, Point p) override;
    void OnLButtonUp(unsigned flags, Point p) override;
    void OnMouseMove(unsigned flags, Point p) override;
    void OnChar(unsigned code) override;
    void OnWheel(int distance) override;

    // Launcher side: the mode of the entry, the entry number to keep in step,
    // then Open.
    void SetMode(CameraMode mode) { mode_ = mode; }
    void SetLauncherSelection(int* selection) { launcherSelection_ = selection; }
    void Open();
    void Close();
    // Immediate repaint on the window; in preset mode it leaves the video
    // rectangle alone.
    void Redraw();
    void Apply();

    // Hand-overs of the report dispatcher (current room, window open).
    void OnConfigReport(std::string_view line);
    void OnBindingReport(std::string_view unitIdText);
    void OnMicOpened(std::string_view labelGbk, int unitId);

    // --- read-outs (drawing, tests) ---
    CameraMode Mode() const { return mode_; }
    int Selection(ListId list) const;
    void Select(ListId list, int position) { *SelectionRef(list) = position; }
    const std::vector<tr::TrText>& Items(ListId list) const { return lists_[list]; }
    int CameraAddress() const { return cameraAddress_; }
    bool PreviewCheck() const { return previewCheck_; }
    BindSource Binding() const { return bindSource_; }
    const std::string& StatusLine(int camera) const { return statusLines_[camera]; }
    const std::string& PreviewAddress(int camera) const { return previewAddress_[camera]; }
    bool PreviewOn(int camera) const { return previewOn_[camera]; }
    bool OpenMicTagShown() const { return openMicTag_.shown; }
    const std::string& OpenMicLabel() const { return openMicTag_.label; }
    bool BindingTagShown() const { return bindingTag_.shown; }
    const std::string& BindingText() const { return bindingTag_.text; }
    Rect ConfigHit(int item) const { return configHits_[item]; }
    Rect PresetHit(int item) const { return presetHits_[item]; }
    const Rect& VideoRect() const { return video_.LocalRect(); }
    CameraVideoArea::Notice PreviewNotice() const { return video_.CurrentNotice(); }
    Size WindowSize() const { return size_; }
    CMyEdit& AddressEdit() { return addressEdit_; }
    CMyEdit& CameraIdEdit() { return cameraIdEdit_; }
    CMyEdit& MicIdEdit() { return micIdEdit_; }
    const CDropList& DropList() const { return dropList_; }
    CVideoPlayer& Player() { return video_.Player(); }

  private:
    struct Flags {
        bool apply = false;
        bool exitConfig = false;
        bool exitPreset = false;
        bool zoomIn = false;
        bool zoomOut = false;
        bool home = false;
        bool up = false;
        bool down = false;
        bool left = false;
        bool right = false;
        bool savePreset = false;
        bool bind = false;
    };
    struct OpenMicTag {
        std::string label;  // GBK
        bool shown = false;
        int unitId = 0;
    };
    struct BindingTag {
        std::string text;
        bool shown = false;
    };

    int* SelectionRef(ListId list);
    CHost* Room() const { return currentRoom_ ? currentRoom_() : nullptr; }
    void Send(const std::string& lines);
    int CameraNumberCfg() const { return cameraCfg_ + 1; }
    int CameraNumberPtz() const { return cameraPtz_ + 1; }
    void ComputeLayout();
    void FillLists();
    void OpenList(ListId list, const Rect& anchor);

    // Drawing.
    void DrawConfig(Canvas& canvas);
    void DrawPreset(Canvas& canvas);
    void DrawTabs(Canvas& canvas);
    void DrawPreviewNotice(Canvas& canvas);
    void DrawField(Canvas& canvas, const Rect& field, const std::string& text);
    void DrawButton(Canvas& canvas, const Rect& r, const std::string& caption, bool pressed);
    // Draws a tag with its text and returns its rectangle (right edge follows).
    Rect DrawTag(Canvas& canvas, Point topLeft, const std::string& text);
    // Draws the whole window into image_.
    void Render();

    // Input.
    bool HandleListPress(Point p);
    void CommitList(int position);
    void ConfigDown(unsigned flags, Point p);
    void ConfigUp();
    void PresetDown(unsigned flags, Point p);
    void PresetUp();
    // An edit that is pressed gets the press; true when the press was its own.
    bool EditPress(CMyEdit& edit, int item, int& pressed, unsigned flags, Point p);
    void LimitCameraId();
    void PadDown(Point p);
    void SwitchToPreset();
    void SwitchToConfig();
    void PlayPreview(int camera);
    std::string PreviewUrl(int camera) const;
    void ShowCameraPreview();
    static bool InTagCloseBox(const Rect& tag, Point p);

    // The typed microphone ID as a binding, else the warning and false.
    bool CheckTypedBinding();

    std::function<CHost*()> currentRoom_;
    DialogHost* dialogs_ = nullptr;

    std::array<std::vector<tr::TrText>, kListCount> lists_;
    int cameraCfg_ = 0;
    int baudIndex_ = 0;
    int dataBitsIndex_ = 0;
    int stopBitsIndex_ = 0;
    int parityIndex_ = 0;
    int protocolIndex_ = 0;
    int cameraPtz_ = 0;
    int presetIndex_ = 0;
    int cameraAddress_ = 0;

    CMyEdit addressEdit_;
    CMyEdit cameraIdEdit_;
    CMyEdit micIdEdit_;
    CDropList dropList_;
    ListId openList_ = kListCameraCfg;

    Size size_;
    int configPressed_ = -1;
    int presetPressed_ = -1;
    std::array<Rect, kConfigItemCount> configHits_{};
    std::array<Rect, kPresetItemCount> presetHits_{};
    Flags pressed_;
    bool previewCheck_ = false;
    BindSource bindSource_ = BindSource::OpenMic;
    CameraMode mode_ = CameraMode::Configuration;
    OpenMicTag openMicTag_;
    BindingTag bindingTag_;
    std::array<std::string, kCameraCount> statusLines_;
    std::array<std::string, kCameraCount> previewAddress_;
    std::array<bool, kCameraCount> previewOn_{};
    int* launcherSelection_ = nullptr;
    CameraVideoArea video_;

    QImage image_;  // the window's own off-screen picture
    // Captions and labels in GBK, converted once.
    struct Texts;
    std::unique_ptr<Texts> texts_;
};

}  // namespace varna
