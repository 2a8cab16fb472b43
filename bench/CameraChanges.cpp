// Resident memory over camera changes: the preview player switches between
// the test pattern (tests/camera/serve_pattern.sh) and an address nobody
// serves, fifty times, waiting for a picture each time the pattern is
// chosen. Prints the resident size before the first change and after every
// tenth. Run through bench/camera_changes.sh.
#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "PatternStream.h"
#include "app/VideoSurfaceWidget.h"
#include "camera/CVideoPlayer.h"
#include "camera/VideoModule.h"

namespace {

// Alternates one CVideoPlayer between two addresses in a single process and reads its memory from
// procfs, so whatever a change leaves behind shows up as a rising column. The server must be up
// before the window and player are built, and the player gets its surface before the first Play.
// Qt's own loop is never entered, so waits go through Pump to keep events handled.
constexpr int kChanges = 50;
constexpr char kPattern[] = "rtsp://127.0.0.1:554/live/av1";
constexpr char kNobody[] = "rtsp://127.0.0.3:554/live/av1";

// atol skips the blanks after the six-character label and stops at the unit. If the line can't be
// read the result is -1, which main prints as -0.0.
long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

void Pump(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* source = std::getenv("VARNA_SOURCE_DIR");
    const char* dir = std::getenv("VARNA_PATTERN_DIR");
    if (source == nullptr || dir == nullptr) {
        std::fprintf(stderr, "run through bench/camera_changes.sh\n");
        return 2;
    }
    varna::test::PatternServer server;
    if (!server.Start(std::string(source) + "/tests/camera/serve_pattern.sh", dir)) {
        std::fprintf(stderr, "no RTSP server\n");
        return 1;
    }
    QApplication app(argc, argv);
    QWidget window;
    window.resize(640, 480);
    varna::VideoSurfaceWidget surface(&window);
    surface.MoveSurface(varna::Rect{50, 50, 370, 290});
    window.show();
    surface.ShowSurface();
    Pump(std::chrono::milliseconds(200));

    varna::CVideoPlayer player;
    player.SetVideoWindow(&surface);
    std::printf("changes resident_MB\n0 %.1f\n", ResidentKb() / 1024.0);
    for (int change = 1; change <= kChanges; ++change) {
        // Odd changes play the pattern and even ones the silent address, so the rows at 10, 20 and
        // so on all follow a silent address and compare like with like.
        const bool pattern = change % 2 == 1;
        player.Play(pattern ? kPattern : kNobody);
        unsigned w = 0, h = 0;
        // Gives up after 200 waits of 20 ms, about 4 s, and carries on without a picture.
        for (int i = 0; i < 200 && pattern && !player.VideoSize(w, h); ++i) {
            Pump(std::chrono::milliseconds(20));
        }
        Pump(std::chrono::milliseconds(pattern ? 500 : 100));
        if (change % 10 == 0) std::printf("%d %.1f\n", change, ResidentKb() / 1024.0);
        std::fflush(stdout);
    }
    player.Stop();
    return 0;
}
