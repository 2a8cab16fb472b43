// Preview latency: the real main window under Xvfb, inside a private network
// namespace, against VLC's stream output serving a live pattern whose frames
// carry their creation time (tests/camera/serve_pattern.sh). Run through
// bench/preview_latency.sh.
//
// Each run is one camera change in preset mode, made half a key-frame
// interval after a key frame, as when joining a camera at a random moment:
// - first frame: from the camera change to the first screenshot of the video
//   surface that shows the pattern;
// - delay: the age of each frame (wall clock minus its stamp) when it first
//   shows on the surface, median over a few seconds;
// - floor: the age of each frame when a direct client in this process
//   (libavformat reading, libavcodec decoding, no display) has decoded it,
//   median over the same seconds.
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
constexpr double kDelayOverFloorGoalMs = 100;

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

struct QuietSink : MessageSink {
    void ShowMessage(std::string_view text, std::string_view) override {
        std::fprintf(stderr, "message: %.*s\n", int(text.size()), text.data());
    }
};

// The floor: reads and decodes the stream itself as fast as it can and notes
// each frame's age when decoded, and when key frames arrive.
class DirectClient {
  public:
    void Start() {
        thread_ = std::thread([this] { Run(); });
    }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // Median age of the frames decoded between from and to.
    double MedianAgeMs(Clock::time_point from, Clock::time_point to) {
        std::vector<double> ages;
        std::lock_guard lock(mutex_);
        for (const Sample& s : samples_)
            if (s.decoded >= from && s.decoded <= to) ages.push_back(s.ageMs);
        return Median(ages);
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
            std::fprintf(stderr, "direct client: cannot open %s\n", kUrl);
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

struct RunResult {
    double firstFrameMs = -1;
    double delayMs = -1;
    double floorMs = -1;
    double shownShare = 0;
};

class Bench {
  public:
    Bench(int& argc, char** argv, int loadThreads)
        : app_(argc, argv), widget_(reactor_, sink_), loadThreads_(loadThreads) {}

    int Run() {
        std::remove("demodb.db");
        widget_.Dlg().Initialise();
        widget_.show();
        widget_.Dlg().RoomList().AddRoom("room", protocol::MakeIpv4(127, 0, 0, 2), 0);
        widget_.Dlg().RoomList().SelectRoom(0);
        Pump(200ms);

        direct_.Start();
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
        std::vector<double> firstFrames, delays, floors, overFloor, shown;
        for (int run = 0; run < kRuns; ++run) {
            const RunResult r = OneRun(run % 2 == 0 ? 1 : 2);
            std::printf(
                "run %d: first frame %.0f ms; delay %.0f ms, floor %.0f ms (+%.0f); shown "
                "%.0f %%\n",
                run + 1, r.firstFrameMs, r.delayMs, r.floorMs, r.delayMs - r.floorMs,
                100 * r.shownShare);
            std::fflush(stdout);
            firstFrames.push_back(r.firstFrameMs);
            delays.push_back(r.delayMs);
            floors.push_back(r.floorMs);
            overFloor.push_back(r.delayMs - r.floorMs);
            shown.push_back(100 * r.shownShare);
        }
        Click(Centre(Camera().PresetHit(L::kPtzExit)));
        direct_.Stop();
        std::printf(
            "median of %d (%d busy threads): first frame %.0f ms (goal %.0f, key frame "
            "every %d ms, joined half-way)\n",
            kRuns, loadThreads_, Median(firstFrames), kFirstFrameGoalMs,
            test::kPatternKeyIntervalMs);
        std::printf(
            "  delay behind the source %.0f ms, floor %.0f ms, over the floor %.0f ms "
            "(goal %.0f); shown %.0f %%\n",
            Median(delays), Median(floors), Median(overFloor), kDelayOverFloorGoalMs,
            Median(shown));
        std::printf("direct client frames: %d\n", direct_.Frames());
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
        std::set<int> seen;
        std::vector<double> ages;
        Clock::time_point firstAt{};
        const Clock::time_point end = changed + 10s;
        while (Clock::now() < end) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            // The frame was on the surface when the grab began.
            const long long grabbedMs = WallMs();
            const Clock::time_point grabbed = Clock::now();
            const int stamp = test::PatternStamp(Surface());
            if (stamp < 0) continue;
            if (r.firstFrameMs < 0) {
                r.firstFrameMs = MsSince(changed, grabbed);
                firstAt = grabbed;
            }
            if (grabbed - firstAt > kDelayWindow) break;
            if (seen.insert(stamp).second)
                ages.push_back(double(test::StampAgeMs(stamp, grabbedMs)));
            std::this_thread::sleep_for(2ms);
        }
        if (r.firstFrameMs < 0) return r;
        r.delayMs = Median(ages);
        r.floorMs = direct_.MedianAgeMs(firstAt, firstAt + kDelayWindow);
        const double sourceFrames =
            std::chrono::duration<double>(kDelayWindow).count() * test::kPatternFps;
        r.shownShare = std::min(1.0, double(seen.size()) / sourceFrames);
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
    int loadThreads_ = 0;
};

}  // namespace
}  // namespace varna

int main(int argc, char** argv) {
    av_log_set_level(AV_LOG_QUIET);
    const char* source = std::getenv("VARNA_SOURCE_DIR");
    const char* dir = std::getenv("VARNA_PATTERN_DIR");
    if (source == nullptr || dir == nullptr) {
        std::fprintf(stderr, "run through bench/preview_latency.sh\n");
        return 2;
    }
    const char* load = std::getenv("VARNA_BENCH_LOAD_THREADS");
    std::filesystem::create_directories(dir);
    varna::test::PatternServer server;
    if (!server.Start(std::string(source) + "/tests/camera/serve_pattern.sh", dir)) {
        std::fprintf(stderr, "the RTSP pattern server did not start\n");
        return 1;
    }
    varna::Bench bench(argc, argv, load != nullptr ? std::atoi(load) : 0);
    return bench.Run();
}
