// Start-up probe: runs the real tool (CVARNAApp::Start, the program's own
// start-up) or a bare Qt window, and ends the process right after the first
// paint of a top-level window has been delivered, printing the wall-clock
// time then (CLOCK_REALTIME in microseconds) and the resident memory.
// bench/startup.sh compares it with the time it started the process.
// bench_bare_window is the same probe built with Qt Widgets alone, so the
// bare window pays for no library the tool loads.
//
//   bench_startup_probe tool|listed|bare|text [idle-seconds]
// (text: the bare window drawing a line in each of the tool's faces; listed:
// the tool up to its first paint that shows the stored rooms, which it reads
// once its first frame is out)
// Without idle-seconds the process ends in the first event after that paint,
// before anything the window left for later. With idle-seconds it stays that
// long (for memory figures) before it reports and ends.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#ifndef VARNA_PROBE_BARE_ONLY
#include "app/CVARNAApp.h"
#include "app/MainWidget.h"
#endif

namespace {

int idleSeconds = 0;
#ifndef VARNA_PROBE_BARE_ONLY
bool untilListed = false;
#endif

// The paint the figure ends with: the first of a window, or with `listed`
// the first of the main window once it holds its stored rooms.
bool IsTheFigurePaint(QObject* watched) {
    if (!watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow()) return false;
#ifndef VARNA_PROBE_BARE_ONLY
    if (untilListed) {
        auto* main = dynamic_cast<varna::MainWidget*>(watched);
        return main != nullptr && !main->Dlg().StoredRoomsPending();
    }
#endif
    return true;
}

long long RealtimeUs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// VmRSS and RssAnon of this process in KiB.
void ReadMemory(long& rssKiB, long& anonKiB) {
    std::ifstream status("/proc/self/status");
    std::string key;
    rssKiB = anonKiB = 0;
    while (status >> key) {
        if (key == "VmRSS:") status >> rssKiB;
        if (key == "RssAnon:") status >> anonKiB;
    }
}

void Report(long long paintedUs) {
    long rss = 0, anon = 0;
    ReadMemory(rss, anon);
    std::printf("first-paint-us %lld rss-kib %ld anon-kib %ld\n", paintedUs, rss, anon);
    std::fflush(stdout);
    // Skips the close sequence: the database stays as the bench wrote it.
    std::_Exit(0);
}

class FirstPaint : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_ && IsTheFigurePaint(watched)) {
            seen_ = true;
            // Runs once this paint has been delivered and flushed, before
            // anything the window queued during its paint.
            QTimer::singleShot(0, [] {
                const long long painted = RealtimeUs();
                if (idleSeconds == 0) {
                    Report(painted);
                    return;
                }
                QTimer::singleShot(idleSeconds * 1000, [painted] { Report(painted); });
            });
        }
        return false;
    }

  private:
    bool seen_ = false;
};

void InstallProbe() {
    qApp->installEventFilter(new FirstPaint);
}
Q_COREAPP_STARTUP_FUNCTION(InstallProbe)

// The bare window; with text, it also draws a line in each of the tool's two
// free Chinese faces, which shows what starting the font system costs.
class BareWindow : public QWidget {
  public:
    explicit BareWindow(bool withText) : withText_(withText) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::darkGray);
        if (!withText_) return;
        QFont hei;
        hei.setFamilies({QStringLiteral("WenQuanYi Zen Hei")});
        hei.setPixelSize(16);
        painter.setFont(hei);
        painter.drawText(20, 30, QString::fromUtf8("VARNA配置 房间列表"));
        QFont song;
        song.setFamilies({QStringLiteral("AR PL UMing CN")});
        song.setPixelSize(12);
        song.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(song);
        painter.drawText(20, 60, QString::fromUtf8("状态 名称 ID IP"));
    }

  private:
    bool withText_;
};

}  // namespace

int main(int argc, char** argv) {
    const auto mode = [&](const char* name) { return argc > 1 && std::strcmp(argv[1], name) == 0; };
    if (!mode("tool") && !mode("listed") && !mode("bare") && !mode("text")) {
        std::fprintf(stderr, "usage: bench_startup_probe tool|listed|bare|text [idle-seconds]\n");
        return 2;
    }
    if (argc > 2) idleSeconds = std::atoi(argv[2]);
#ifndef VARNA_PROBE_BARE_ONLY
    untilListed = mode("listed");
    if (mode("tool") || untilListed) {
        int qtArgc = 1;
        return varna::CVARNAApp().Start(qtArgc, argv);
    }
#endif
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    BareWindow window(mode("text"));
    window.resize(1335, 705);
    window.show();
    return app.exec();
}
