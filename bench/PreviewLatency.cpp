// Preview latency: the real main window under Xvfb, inside a private network
// namespace, against a live low-delay camera whose frames carry their
// creation time (bench/LiveRtspSource.h). Run through bench/preview_latency.sh.
//
// Each run is one camera change in preset mode, made half a key-frame
// interval after a key frame, as when joining a camera at a random moment:
// - first frame: from the camera change to the first screenshot of the video
//   surface that shows the pattern;
// - delay: the age of each frame (wall clock minus its stamp) when it first
//   shows on the screen, read back from the X server, over a few seconds;
//   the same for ffplay with its low-delay flags (once as they are, once
//   syncing to the video) in windows of their own beside the tool's, and for
//   a bare decode in this process (libavformat reading, libavcodec decoding,
//   no display) when it has decoded the frame, all on the same stream at the
//   same time.
// The figures pool every run's frames: median and 90th percentile.
// Optional busy threads load the machine meanwhile; "shown" is then the
// share of the source's frames that reached the surface.
#include <QApplication>
#include <QScreen>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "LiveRtspSource.h"
#include "PatternStream.h"
#include "app/MainWidget.h"
#include "camera/CCameraWnd.h"
#include "platform/MessageSink.h"
#include "platform/QtReactor.h"
#include "protocol/Ipv4.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace varna {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using L = CCameraWnd;

constexpr char kUrl[] = "rtsp://127.0.0.1:554/live/av1";
constexpr int kRuns = 7;
constexpr auto kDelayWindow = 3s;
constexpr auto kJoinAfterKeyFrame = std::chrono::milliseconds(test::kPatternKeyIntervalMs / 2);
constexpr double kFirstFrameGoalMs = 800;
// The tool's delay within this much of ffplay's.
constexpr double kOverFfplayGoalMs = 30;
// ffplay's windows, below the tool's (which opens at the top left), their
// pictures at the pattern's own size.
constexpr int kFfplayLeft = 1270;
constexpr int kFfplayVideoSyncLeft = 940;
constexpr int kFfplayTop = 720;

double MsSince(Clock::time_point t0, Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t - t0).count();
}

// The clock the source stamps its frames with.
long long WallMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The nearest-rank 90th percentile.
double P90(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[(v.size() * 9 + 9) / 10 - 1];
}

void Append(std::vector<double>& to, const std::vector<double>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

struct QuietSink : MessageSink {
    void ShowMessage(std::string_view text, std::string_view) override {
        std::fprintf(stderr, "message: %.*s\n", int(text.size()), text.data());
    }
};

// The bare decode: reads and decodes the stream itself as fast as it can and
// notes each frame's age when decoded, and when key frames arrive.
class DirectClient {
  public:
    void Start() {
        thread_ = std::thread([this] { Run(); });
    }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // Ages of the frames decoded between from and to.
    std::vector<double> AgesMs(Clock::time_point from, Clock::time_point to) {
        std::vector<double> ages;
        std::lock_guard lock(mutex_);
        for (const Sample& s : samples_)
            if (s.decoded >= from && s.decoded <= to) ages.push_back(s.ageMs);
        return ages;
    }
    bool LastKeyFrame(Clock::time_point& when) {
        std::lock_guard lock(mutex_);
        when = lastKey_;
        return lastKey_ != Clock::time_point{};
    }
    int Frames() const { return frames_; }

  private:
    static constexpr int kOpenAttempts = 50;
    struct Sample {
        Clock::time_point decoded;
        double ageMs;
    };

    void Run() {
        AVFormatContext* in = nullptr;
        // The server answers once its source has started.
        for (int attempt = 0; attempt < kOpenAttempts && !stop_ && in == nullptr; ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(200ms);
            in = avformat_alloc_context();
            in->interrupt_callback = {
                [](void* self) { return static_cast<DirectClient*>(self)->stop_ ? 1 : 0; }, this};
            in->flags |= AVFMT_FLAG_NOBUFFER;
            AVDictionary* options = nullptr;
            av_dict_set(&options, "max_delay", "0", 0);
            if (avformat_open_input(&in, kUrl, nullptr, &options) < 0) in = nullptr;
            av_dict_free(&options);
        }
        if (in == nullptr) {
            std::fprintf(stderr, "bare decode: cannot open %s\n", kUrl);
            return;
        }
        const AVCodecParameters* par = in->streams[0]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        AVCodecContext* dec = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(dec, par);
        dec->flags |= AV_CODEC_FLAG_LOW_DELAY;
        dec->thread_count = 1;
        avcodec_open2(dec, codec, nullptr);
        AVPacket* pkt = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        while (!stop_ && av_read_frame(in, pkt) >= 0) {
            if (pkt->stream_index == 0 && (pkt->flags & AV_PKT_FLAG_KEY) != 0) {
                std::lock_guard lock(mutex_);
                lastKey_ = Clock::now();
            }
            if (pkt->stream_index == 0 && avcodec_send_packet(dec, pkt) >= 0) {
                while (avcodec_receive_frame(dec, frame) >= 0) {
                    const long long nowMs = WallMs();
                    const Clock::time_point now = Clock::now();
                    const int stamp = test::ReadStamp([&](int x, int y) {
                        return int(frame->data[0][y * frame->linesize[0] + x]);
                    });
                    std::lock_guard lock(mutex_);
                    samples_.push_back({now, double(test::StampAgeMs(stamp, nowMs))});
                    ++frames_;
                }
            }
            av_packet_unref(pkt);
        }
        av_frame_free(&frame);
        av_packet_free(&pkt);
        avcodec_free_context(&dec);
        avformat_close_input(&in);
    }

    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Sample> samples_;
    Clock::time_point lastKey_{};
    std::atomic<int> frames_{0};
};

// Threads that spin, to see the preview on a busy machine.
class Load {
  public:
    explicit Load(int threads) {
        for (int i = 0; i < threads; ++i)
            threads_.emplace_back([this] {
                while (!stop_) {
                    volatile unsigned x = 0;
                    for (int k = 0; k < 100000; ++k) x = x + k;
                }
            });
    }
    ~Load() {
        stop_ = true;
        for (std::thread& t : threads_) t.join();
    }

  private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// ffplay with its low-delay flags, in a window of its own at left.
// Without audio ffplay paces the picture by an external clock that it slows
// while few packets are queued; with videoSync it shows each frame as soon as
// it is due by the stream's own times.
class Ffplay {
  public:
    Ffplay(int left, bool videoSync) : left_(left), videoSync_(videoSync) {}
    bool Start(const std::string& logPath) {
        std::vector<std::string> args = {"ffplay",
                                         "-v",
                                         "error",
                                         "-nostats",
                                         "-an",
                                         "-fflags",
                                         "nobuffer",
                                         "-flags",
                                         "low_delay",
                                         "-framedrop",
                                         "-noborder",
                                         "-left",
                                         std::to_string(left_),
                                         "-top",
                                         std::to_string(kFfplayTop),
                                         "-x",
                                         std::to_string(test::kPatternWidth),
                                         "-y",
                                         std::to_string(test::kPatternHeight)};
        if (videoSync_) args.insert(args.end(), {"-sync", "video"});
        args.push_back(kUrl);
        return process_.Start(args, logPath);
    }
    bool Running() const { return process_.Running(); }
    QRect Area() const {
        return QRect(left_, kFfplayTop, test::kPatternWidth, test::kPatternHeight);
    }
    QImage Picture() const {
        const QRect a = Area();
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, a.x(), a.y(), a.width(), a.height())
            .toImage();
    }

  private:
    bench::ChildProcess process_;
    int left_;
    bool videoSync_;
};

// Each frame's age when its stamp first shows in a picture read back from
// the screen.
class FirstShown {
  public:
    void Note(const QImage& picture, long long grabbedMs) {
        const int stamp = test::PatternStamp(picture);
        if (stamp >= 0 && seen_.insert(stamp).second)
            ages_.push_back(double(test::StampAgeMs(stamp, grabbedMs)));
    }
    bool Any() const { return !ages_.empty(); }
    size_t Frames() const { return seen_.size(); }
    const std::vector<double>& Ages() const { return ages_; }

  private:
    std::set<int> seen_;
    std::vector<double> ages_;
};

struct RunResult {
    double firstFrameMs = -1;
    std::vector<double> tool, ffplay, ffplayVideoSync, bare;
    double shownShare = 0;
};

struct Figures {
    std::vector<double> firstFrames, shown, tool, ffplay, ffplayVideoSync, bare;
    void Add(const RunResult& r) {
        firstFrames.push_back(r.firstFrameMs);
        shown.push_back(100 * r.shownShare);
        Append(tool, r.tool);
        Append(ffplay, r.ffplay);
        Append(ffplayVideoSync, r.ffplayVideoSync);
        Append(bare, r.bare);
    }
};

void PrintAges(const char* name, const std::vector<double>& ages) {
    std::printf("  %-22s median %4.0f ms, p90 %4.0f ms (%zu frames)\n", name, Median(ages),
                P90(ages), ages.size());
}

class Bench {
  public:
    Bench(int& argc, char** argv, int loadThreads, std::string logDir)
        : app_(argc, argv),
          widget_(reactor_, sink_),
          loadThreads_(loadThreads),
          logDir_(std::move(logDir)) {}

    int Run() {
        std::remove("demodb.db");
        widget_.Dlg().Initialise();
        widget_.show();
        widget_.Dlg().RoomList().AddRoom("room", protocol::MakeIpv4(127, 0, 0, 2), 0);
        widget_.Dlg().RoomList().SelectRoom(0);
        Pump(200ms);
        if (widget_.frameGeometry().intersects(ffplay_.Area()) ||
            widget_.frameGeometry().intersects(ffplayVideoSync_.Area()))
            std::printf("the tool's window covers ffplay's\n");

        direct_.Start();
        if (!ffplay_.Start(logDir_ + "/ffplay.log") ||
            !ffplayVideoSync_.Start(logDir_ + "/ffplay-sync-video.log")) {
            std::fprintf(stderr, "ffplay did not start\n");
            return 1;
        }
        widget_.Dlg().SetCaptureOwner(CVARNADlg::kCameraSlot);
        Camera().SetMode(CameraMode::Configuration);
        Camera().Open();
        // Cameras 2 and 3 preview the same stream, so every run is a change.
        for (int camera : {1, 2}) {
            Choose(Camera().ConfigHit(L::kCfgCamera), camera);
            Click(Centre(Camera().AddressEdit().LocalRect()));
            for (int i = 0; i < 16; ++i) widget_.Dlg().OnChar(kCharBackspace);
            for (char c : std::string(test::kPatternUrlHost))
                widget_.Dlg().OnChar(static_cast<unsigned char>(c));
            if (!Camera().PreviewCheck()) Click(Centre(Camera().ConfigHit(L::kCfgPreviewCheck)));
            Click(Centre(Camera().ConfigHit(L::kCfgApply)));
        }
        Click(Centre(Camera().ConfigHit(L::kCfgPresetTab)));
        Pump(300ms);

        Load load(loadThreads_);
        Figures all;
        for (int run = 0; run < kRuns; ++run) {
            const RunResult r = OneRun(run % 2 == 0 ? 1 : 2);
            std::printf(
                "run %d: first frame %.0f ms; delay: tool %.0f ms, ffplay %.0f ms (-sync video "
                "%.0f ms), bare decode %.0f ms (medians); shown %.0f %%\n",
                run + 1, r.firstFrameMs, Median(r.tool), Median(r.ffplay),
                Median(r.ffplayVideoSync), Median(r.bare), 100 * r.shownShare);
            std::fflush(stdout);
            all.Add(r);
            // The screen as the figures read it, to check the windows' places.
            if (run == 0)
                QGuiApplication::primaryScreen()->grabWindow(0).save(
                    QString::fromStdString(logDir_ + "/screen.png"));
        }
        Click(Centre(Camera().PresetHit(L::kPtzExit)));
        direct_.Stop();
        if (!ffplay_.Running() || !ffplayVideoSync_.Running())
            std::printf("ffplay ended early (see its log)\n");
        std::printf(
            "%d runs (%d busy threads): first frame %.0f ms (median; goal %.0f, key frame "
            "every %d ms, joined half-way); shown %.0f %%\n",
            kRuns, loadThreads_, Median(all.firstFrames), kFirstFrameGoalMs,
            test::kPatternKeyIntervalMs, Median(all.shown));
        std::printf("delay behind the source, on the screen (the bare decode: when decoded):\n");
        PrintAges("tool", all.tool);
        PrintAges("ffplay", all.ffplay);
        PrintAges("ffplay -sync video", all.ffplayVideoSync);
        PrintAges("bare decode", all.bare);
        std::printf(
            "tool over ffplay: %+.0f ms, over ffplay -sync video: %+.0f ms (medians; goal "
            "within %.0f)\n",
            Median(all.tool) - Median(all.ffplay), Median(all.tool) - Median(all.ffplayVideoSync),
            kOverFfplayGoalMs);
        return 0;
    }

  private:
    RunResult OneRun(int camera) {
        RunResult r;
        // Let the previous stream go; hiding and showing the surface (the
        // tabs) clears its last picture.
        Choose(Camera().PresetHit(L::kPtzCamera), 0);
        Camera().Player().Stop();
        Click(Centre(Camera().PresetHit(L::kPtzConfigTab)));
        Pump(300ms);
        Click(Centre(Camera().ConfigHit(L::kCfgPresetTab)));
        Pump(500ms);
        if (test::ShowsPattern(Surface()))
            std::printf("the surface still shows the last picture\n");
        WaitForMidInterval();

        const Clock::time_point changed = Clock::now();
        Choose(Camera().PresetHit(L::kPtzCamera), camera);
        FirstShown tool, ffplay, ffplayVideoSync;
        Clock::time_point firstAt{};
        const Clock::time_point end = changed + 10s;
        while (Clock::now() < end) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            // A frame was on the screen when the grab began.
            const long long grabbedMs = WallMs();
            const Clock::time_point grabbed = Clock::now();
            tool.Note(Surface(), grabbedMs);
            if (!tool.Any()) continue;
            if (r.firstFrameMs < 0) {
                r.firstFrameMs = MsSince(changed, grabbed);
                firstAt = grabbed;
            }
            if (grabbed - firstAt > kDelayWindow) break;
            ffplay.Note(ffplay_.Picture(), WallMs());
            ffplayVideoSync.Note(ffplayVideoSync_.Picture(), WallMs());
            std::this_thread::sleep_for(2ms);
        }
        if (r.firstFrameMs < 0) return r;
        r.tool = tool.Ages();
        r.ffplay = ffplay.Ages();
        r.ffplayVideoSync = ffplayVideoSync.Ages();
        r.bare = direct_.AgesMs(firstAt, firstAt + kDelayWindow);
        const double sourceFrames =
            std::chrono::duration<double>(kDelayWindow).count() * test::kPatternFps;
        r.shownShare = std::min(1.0, double(tool.Frames()) / sourceFrames);
        return r;
    }

    // Until half a key-frame interval after the last key frame the direct
    // client saw.
    void WaitForMidInterval() {
        const auto interval = std::chrono::milliseconds(test::kPatternKeyIntervalMs);
        Clock::time_point key;
        for (int i = 0; i < 500 && !direct_.LastKeyFrame(key); ++i) Pump(10ms);
        Clock::time_point at = key + kJoinAfterKeyFrame;
        while (at < Clock::now()) at += interval;
        while (Clock::now() < at) {
            QApplication::processEvents(QEventLoop::AllEvents, 1);
            std::this_thread::sleep_for(1ms);
        }
    }

    CCameraWnd& Camera() { return widget_.Dlg().CameraWindow(); }
    void Pump(std::chrono::milliseconds d) {
        const auto end = Clock::now() + d;
        while (Clock::now() < end) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(5ms);
        }
    }
    Point ClientPoint(Point local) {
        const Rect& r = Camera().PanelRect();
        return Point{r.left + local.x, r.top + local.y};
    }
    void Click(Point local) {
        widget_.Dlg().OnMouse(MouseEvent::LButtonDown, kMouseLeft, ClientPoint(local));
        widget_.Dlg().OnMouse(MouseEvent::LButtonUp, 0, ClientPoint(local));
        QApplication::processEvents();
    }
    static Point Centre(const Rect& r) {
        return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Choose(const Rect& field, int position) {
        Click(Centre(field));
        const Rect list = Camera().DropList().ListRect();
        const Point row{list.left + 10, list.top + position * CDropList::kRowHeight + 15};
        widget_.Dlg().OnMouse(MouseEvent::Move, 0, ClientPoint(row));
        Click(row);
    }
    QImage Surface() {
        const Rect v =
            Camera().VideoRect().Offset(Camera().PanelRect().left, Camera().PanelRect().top);
        const QPoint g = widget_.mapToGlobal(QPoint(v.left, v.top));
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, g.x(), g.y(), v.Width(), v.Height())
            .toImage();
    }

    QApplication app_;
    QtReactor reactor_;
    QuietSink sink_;
    MainWidget widget_;
    DirectClient direct_;
    Ffplay ffplay_{kFfplayLeft, false};
    Ffplay ffplayVideoSync_{kFfplayVideoSyncLeft, true};
    int loadThreads_ = 0;
    std::string logDir_;
};

}  // namespace
}  // namespace varna

int main(int argc, char** argv) {
    av_log_set_level(AV_LOG_QUIET);
    // Where the source's and ffplay's logs go.
    const char* dir = std::getenv("VARNA_PATTERN_DIR");
    if (dir == nullptr || std::getenv("VARNA_IN_NETNS") == nullptr) {
        std::fprintf(stderr, "run through bench/preview_latency.sh\n");
        return 2;
    }
    const char* load = std::getenv("VARNA_BENCH_LOAD_THREADS");
    std::filesystem::create_directories(dir);
    varna::bench::LiveRtspSource source;
    if (!source.Start(dir)) {
        std::fprintf(stderr, "the live RTSP source did not start\n");
        return 1;
    }
    varna::Bench bench(argc, argv, load != nullptr ? std::atoi(load) : 0, dir);
    return bench.Run();
}
