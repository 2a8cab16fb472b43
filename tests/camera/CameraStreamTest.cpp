// The preview against a real RTSP server: the real main window under Xvfb,
// inside the test's own network namespace, where VLC's stream output serves
// a test pattern at rtsp://127.0.0.1:554/live/av1. The camera window is
// driven through the main window's own mouse and character routing.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "PatternStream.h"
#include "app/MainWidget.h"
#include "camera/CCameraWnd.h"
#include "link/RecordingSink.h"
#include "platform/QtReactor.h"
#include "protocol/Ipv4.h"
#include "settings/CSettingsPanel.h"

namespace varna {
namespace {

using L = CCameraWnd;
using namespace std::chrono_literals;

std::string SourceDir() {
    const char* dir = std::getenv("VARNA_SOURCE_DIR");
    return dir ? dir : ".";
}
std::string OutputDir() {
    const char* dir = std::getenv("VARNA_TEST_OUTPUT");
    std::string out = std::string(dir ? dir : ".") + "/rtsp-pattern";
    std::filesystem::create_directories(out);
    return out;
}

// Sockets only: what a stream worker left behind would hold. Library threads
// (a Qt thread with its GLib context, say) open event descriptors when first
// needed and keep them while they idle, in whichever round that happens.
int OpenSockets() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(e.path(), error).string().starts_with("socket:")) ++n;
    }
    return n;
}

// Everything written to stderr while it lives, by the tool or any library.
class StderrCapture {
  public:
    StderrCapture() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        file_ = std::tmpfile();
        if (file_ != nullptr) dup2(fileno(file_), STDERR_FILENO);
    }
    ~StderrCapture() { Restore(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string Text() {
        Restore();
        std::string text;
        if (file_ == nullptr) return text;
        std::rewind(file_);
        char buffer[512];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;)
            text.append(buffer, n);
        return text;
    }

  private:
    void Restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

// A server that takes connections and never answers.
class SilentServer {
  public:
    explicit SilentServer(protocol::Ipv4 address) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(554);
        a.sin_addr.s_addr = address;
        listening_ =
            ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 4) == 0;
    }
    ~SilentServer() { ::close(fd_); }
    bool Listening() const { return listening_; }

  private:
    int fd_ = -1;
    bool listening_ = false;
};

class CameraStreamTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "varna-test";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        server = new test::PatternServer;
        serverUp = server->Start(SourceDir() + "/tests/camera/serve_pattern.sh", OutputDir());
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
        delete app;
        app = nullptr;
    }

    void SetUp() override {
        if (!serverUp) GTEST_SKIP() << "no RTSP server (needs root for the namespace's port 554)";
        std::remove("demodb.db");
        widget.Dlg().Initialise();
        widget.show();
        // A room must be current to open the window; nobody answers it.
        widget.Dlg().RoomList().AddRoom("room", protocol::MakeIpv4(127, 0, 0, 2), 0);
        widget.Dlg().RoomList().SelectRoom(0);
        Pump(100ms);
    }

    void Pump(std::chrono::milliseconds duration) {
        const auto end = std::chrono::steady_clock::now() + duration;
        do {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(5ms);
        } while (std::chrono::steady_clock::now() < end);
    }
    // Pumps events until the condition holds. The bound is generous (a sanitizer
    // build on a loaded machine) and never a timing check.
    bool PumpUntil(const std::function<bool()>& condition, std::chrono::seconds bound = 90s) {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < end) {
            if (condition()) return true;
            Pump(20ms);
        }
        return condition();
    }

    CCameraWnd& Camera() { return widget.Dlg().CameraWindow(); }
    Point ClientPoint(Point local) const {
        const Rect& r = const_cast<CameraStreamTest*>(this)->Camera().PanelRect();
        return Point{r.left + local.x, r.top + local.y};
    }
    void Click(Point local) {
        widget.Dlg().OnMouse(MouseEvent::LButtonDown, kMouseLeft, ClientPoint(local));
        widget.Dlg().OnMouse(MouseEvent::LButtonUp, 0, ClientPoint(local));
        Pump(20ms);
    }
    static Point Centre(const Rect& r) {
        return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Choose(const Rect& field, int position) {
        Click(Centre(field));
        const Rect list = Camera().DropList().ListRect();
        const Point row{list.left + 10, list.top + position * CDropList::kRowHeight + 15};
        widget.Dlg().OnMouse(MouseEvent::Move, 0, ClientPoint(row));
        Click(row);
    }
    void Type(std::string_view text) {
        for (char c : text) widget.Dlg().OnChar(static_cast<unsigned char>(c));
    }

    void OpenWindow(CameraMode mode) {
        widget.Dlg().SetCaptureOwner(CVARNADlg::kCameraSlot);
        Camera().SetMode(mode);
        Camera().Open();
        widget.Dlg().InvalidateAll();
        Pump(50ms);
    }
    // Through the settings panel: entry 7's header, then the launcher's entry
    // (0 configuration, 1 preset), as the operator opens the window.
    void OpenThroughSettings(int launcherEntry) {
        CVARNADlg& dlg = widget.Dlg();
        const Rect panel = dlg.PanelRectAt(CVARNADlg::kSettingsSlot);
        auto click = [&](Point client) {
            dlg.OnMouse(MouseEvent::LButtonDown, kMouseLeft, client);
            dlg.OnMouse(MouseEvent::LButtonUp, 0, client);
            Pump(20ms);
        };
        CSettingsPanel& settings = dlg.SettingsPanel();
        const int headerY = CSettingsPanel::kCameraEntry * CSettingsPanel::kHeaderHeightPx + 20;
        click(Point{panel.left + 60, panel.top + headerY - settings.ScrollOffset()});
        const Rect page = settings.EntryRect(CSettingsPanel::kCameraEntry);
        click(Point{panel.left + page.left + 100,
                    panel.top + page.top + 20 + 35 * launcherEntry - settings.ScrollOffset()});
        Pump(50ms);
    }

    // Configuration mode: the camera's preview address and switch, applied.
    void ApplyPreview(int camera, std::string_view address) {
        Choose(Camera().ConfigHit(L::kCfgCamera), camera);
        Click(Centre(Camera().AddressEdit().LocalRect()));
        for (int i = 0; i < 16; ++i) widget.Dlg().OnChar(kCharRight);
        for (int i = 0; i < 16; ++i) widget.Dlg().OnChar(kCharBackspace);
        Type(address);
        if (!Camera().PreviewCheck()) Click(Centre(Camera().ConfigHit(L::kCfgPreviewCheck)));
        Click(Centre(Camera().ConfigHit(L::kCfgApply)));
    }

    std::string Diagnosis() {
        unsigned w = 0, h = 0;
        Camera().Player().VideoSize(w, h);
        return "playing " + std::to_string(Camera().Player().IsPlaying()) + ", decoded " +
               std::to_string(w) + "x" + std::to_string(h) + ", surface visible " +
               std::to_string(widget.findChildren<QWidget*>().size());
    }

    // What the screen shows over the video surface.
    QImage Surface() {
        const Rect v =
            Camera().VideoRect().Offset(Camera().PanelRect().left, Camera().PanelRect().top);
        const QPoint g = widget.mapToGlobal(QPoint(v.left, v.top));
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, g.x(), g.y(), v.Width(), v.Height())
            .toImage();
    }

    static inline QApplication* app = nullptr;
    static inline test::PatternServer* server = nullptr;
    static inline bool serverUp = false;
    QtReactor reactor;
    varna::testing::RecordingSink messages;
    MainWidget widget{reactor, messages};
};

TEST_F(CameraStreamTest, CameraChangeShowsTheStreamAndClosingStopsIt) {
    OpenThroughSettings(0);
    ASSERT_EQ(widget.Dlg().CaptureOwner(), CVARNADlg::kCameraSlot);
    ASSERT_EQ(Camera().Mode(), CameraMode::Configuration);
    ApplyPreview(1, "127.0.0.1");
    Click(Centre(Camera().ConfigHit(L::kCfgPresetTab)));
    EXPECT_FALSE(Camera().Player().IsPlaying());

    // Starting the preview writes nothing of the video libraries' own to
    // the tool's stderr.
    StderrCapture stderrText;
    Choose(Camera().PresetHit(L::kPtzCamera), 1);
    ASSERT_TRUE(Camera().Player().IsPlaying());
    ASSERT_TRUE(PumpUntil([&] { return test::ShowsPattern(Surface()); }))
        << "no pattern on the surface";
    EXPECT_EQ(stderrText.Text(), "");
    // The player reports the size once its output has settled on the
    // picture's format, which may be a moment after the first frame.
    unsigned w = 0, h = 0;
    EXPECT_TRUE(PumpUntil([&] { return Camera().Player().VideoSize(w, h); }));
    EXPECT_EQ(w, 320u);
    EXPECT_EQ(h, 240u);
    // The time stamp moves on: the picture is live.
    const int first = test::PatternStamp(Surface());
    EXPECT_TRUE(PumpUntil([&] {
        const int now = test::PatternStamp(Surface());
        return now >= 0 && now != first;
    }));
    Surface().save(QString::fromStdString(OutputDir() + "/../camera_stream_surface.png"));
    // A self-redraw of the window (a tag arriving) leaves the picture alone.
    Camera().OnMicOpened("10001", 10001);
    Pump(100ms);
    EXPECT_TRUE(test::ShowsPattern(Surface()));

    Click(Centre(Camera().PresetHit(L::kPtzExit)));
    EXPECT_FALSE(Camera().Player().IsPlaying());
    EXPECT_EQ(widget.Dlg().CaptureOwner(), PanelHost::kNoOwner);
    EXPECT_TRUE(PumpUntil([&] { return !test::ShowsPattern(Surface()); }));
    EXPECT_TRUE(PumpUntil([&] { return Camera().Player().PendingWorkers() == 0; }));
}

TEST_F(CameraStreamTest, PresetModeShowsTheStreamAsSoonAsItOpens) {
    OpenThroughSettings(0);
    ASSERT_EQ(Camera().Mode(), CameraMode::Configuration);
    ApplyPreview(0, "127.0.0.1");  // the camera preset mode shows first
    Click(Centre(Camera().ConfigHit(L::kCfgPresetTab)));
    ASSERT_TRUE(PumpUntil([&] { return test::ShowsPattern(Surface()); })) << Diagnosis();
    Surface().save(QString::fromStdString(OutputDir() + "/../camera_stream_on_opening.png"));
    Click(Centre(Camera().PresetHit(L::kPtzExit)));
    EXPECT_FALSE(Camera().Player().IsPlaying());
    EXPECT_TRUE(PumpUntil([&] { return !test::ShowsPattern(Surface()); }));
    // Reopened straight in preset mode, as the launcher's second entry opens
    // it: the picture again.
    OpenWindow(CameraMode::Preset);
    ASSERT_EQ(widget.Dlg().CaptureOwner(), CVARNADlg::kCameraSlot);
    ASSERT_TRUE(PumpUntil([&] { return test::ShowsPattern(Surface()); })) << Diagnosis();
    Surface().save(QString::fromStdString(OutputDir() + "/../camera_stream_on_reopening.png"));
    Click(Centre(Camera().PresetHit(L::kPtzExit)));
    EXPECT_TRUE(PumpUntil([&] { return Camera().Player().PendingWorkers() == 0; }));
}

// Nothing of the screen's earlier content or of an earlier stream shows
// where no picture plays.
bool IsBlack(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) > 2 || qGreen(c) > 2 || qBlue(c) > 2) return false;
        }
    }
    return !image.isNull();
}

TEST_F(CameraStreamTest, SurfaceIsBlackWheneverNoPictureIsPlaying) {
    OpenWindow(CameraMode::Configuration);
    ApplyPreview(1, "127.0.0.3");  // nobody listens: refused
    ApplyPreview(2, "127.0.0.1");  // the real one
    // The preset tab before any stream: the surface comes up over the
    // configuration picture.
    Click(Centre(Camera().ConfigHit(L::kCfgPresetTab)));
    Pump(200ms);
    EXPECT_TRUE(IsBlack(Surface()));
    Surface().save(QString::fromStdString(OutputDir() + "/../camera_surface_no_stream.png"));

    Choose(Camera().PresetHit(L::kPtzCamera), 2);
    ASSERT_TRUE(PumpUntil([&] { return test::ShowsPattern(Surface()); })) << Diagnosis();
    // A camera whose stream fails: its failure is said, the last picture goes.
    Choose(Camera().PresetHit(L::kPtzCamera), 1);
    EXPECT_TRUE(
        PumpUntil([&] { return Camera().PreviewNotice() == CameraVideoArea::Notice::Failed; }));
    EXPECT_TRUE(PumpUntil([&] { return IsBlack(Surface()); }));
    // A camera without a preview: nothing either.
    Choose(Camera().PresetHit(L::kPtzCamera), 2);
    ASSERT_TRUE(PumpUntil([&] { return test::ShowsPattern(Surface()); })) << Diagnosis();
    Choose(Camera().PresetHit(L::kPtzCamera), 0);
    EXPECT_TRUE(PumpUntil([&] { return IsBlack(Surface()); }));
    Click(Centre(Camera().PresetHit(L::kPtzExit)));
}

TEST_F(CameraStreamTest, AddressesWithoutAServerLeaveTheWindowUsable) {
    SilentServer silent(protocol::MakeIpv4(127, 0, 0, 4));
    ASSERT_TRUE(silent.Listening());
    OpenWindow(CameraMode::Configuration);
    ApplyPreview(1, "127.0.0.3");  // nobody listens: refused
    ApplyPreview(2, "127.0.0.4");  // connects, never answers
    ApplyPreview(3, "127.0.0.1");  // the real one
    Click(Centre(Camera().ConfigHit(L::kCfgPresetTab)));

    int sockets = -1;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Every choice returns at once and the next one is taken at once,
        // also while the previous stream is still connecting.
        Choose(Camera().PresetHit(L::kPtzCamera), 1);
        EXPECT_EQ(Camera().Player().Address(), "rtsp://127.0.0.3:554/live/av1");
        Choose(Camera().PresetHit(L::kPtzCamera), 2);
        EXPECT_EQ(Camera().Player().Address(), "rtsp://127.0.0.4:554/live/av1");
        Pump(300ms);
        EXPECT_FALSE(test::ShowsPattern(Surface()));
        Choose(Camera().PresetHit(L::kPtzCamera), 3);
        EXPECT_TRUE(PumpUntil([&] { return test::ShowsPattern(Surface()); })) << Diagnosis();
        Surface().save(QString::fromStdString(OutputDir() + "/../camera_stream_round" +
                                              std::to_string(round) + ".png"));
        Choose(Camera().PresetHit(L::kPtzCamera), 2);  // back to the silent one
        // Closing while it connects.
        Click(Centre(Camera().PresetHit(L::kPtzExit)));
        EXPECT_FALSE(Camera().Player().IsPlaying());
        // Workers end on their own within the open timeout; nothing is left.
        EXPECT_TRUE(PumpUntil([&] { return Camera().Player().PendingWorkers() == 0; }));
        if (sockets < 0) {
            sockets = OpenSockets();
        } else {
            EXPECT_EQ(OpenSockets(), sockets);
        }
        OpenWindow(CameraMode::Preset);
        // The window still answers: the tab switches the mode.
        Click(Centre(Camera().PresetHit(L::kPtzConfigTab)));
        EXPECT_EQ(Camera().Mode(), CameraMode::Configuration);
        Click(Centre(Camera().ConfigHit(L::kCfgPresetTab)));
        EXPECT_EQ(Camera().Mode(), CameraMode::Preset);
        // Camera 3 is still chosen: camera 1 (no preview) lets the next round change.
        Choose(Camera().PresetHit(L::kPtzCamera), 0);
    }
}

}  // namespace
}  // namespace varna
