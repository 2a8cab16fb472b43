// Preview latency: the real main window under Xvfb, inside a private network
// namespace, against VLC's stream output serving the numbered test pattern
// (tests/camera/serve_pattern.sh). Run through bench/preview_latency.sh.
//
// Two figures, five runs each (a run = one camera change in preset mode):
// - first frame: from the camera change to the first screenshot of the video
//   surface that shows the pattern;
// - delay behind the source: a reference client in this process reads the
//   same stream and notes when each numbered frame arrives (decoded at once,
//   no buffering); the time a frame number first shows on the surface minus
//   its arrival is the preview's delay. Median over the frames of a run.
#include <QApplication>
#include <QScreen>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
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
constexpr int kRuns = 5;
constexpr auto kDelayWindow = 3s;

double MsSince(Clock::time_point t0, Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t - t0).count();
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

// Reads the stream itself and notes when each frame number arrives.
class ReferenceClient {
  public:
    void Start() {
        thread_ = std::thread([this] { Run(); });
    }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    bool ArrivalOf(int frame, Clock::time_point& when) {
        std::lock_guard lock(mutex_);
        const auto it = arrivals_.find(frame);
        if (it == arrivals_.end()) return false;
        when = it->second;
        return true;
    }
    int Frames() const { return frames_; }

  private:
    void Run() {
        AVFormatContext* in = avformat_alloc_context();
        in->interrupt_callback = {
            [](void* self) { return static_cast<ReferenceClient*>(self)->stop_ ? 1 : 0; }, this};
        in->flags |= AVFMT_FLAG_NOBUFFER;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "max_delay", "0", 0);
        if (avformat_open_input(&in, kUrl, nullptr, &options) < 0) {
            av_dict_free(&options);
            std::fprintf(stderr, "reference client: cannot open %s\n", kUrl);
            return;
        }
        av_dict_free(&options);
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
            if (pkt->stream_index == 0 && avcodec_send_packet(dec, pkt) >= 0) {
                while (avcodec_receive_frame(dec, frame) >= 0) {
                    const Clock::time_point now = Clock::now();
                    int n = 0;
                    for (int bit = 0; bit < test::kPatternBits; ++bit) {
                        const int x = bit * test::kPatternBitWidth + test::kPatternBitWidth / 2;
                        const int y = test::kPatternBandHeight / 2;
                        if (frame->data[0][y * frame->linesize[0] + x] > 128) n |= 1 << bit;
                    }
                    std::lock_guard lock(mutex_);
                    arrivals_[n] = now;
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
    std::map<int, Clock::time_point> arrivals_;
    std::atomic<int> frames_{0};
};

class Bench {
  public:
    Bench(int& argc, char** argv) : app_(argc, argv), widget_(reactor_, sink_) {}

    int Run() {
        std::remove("demodb.db");
        widget_.Dlg().Initialise();
        widget_.show();
        widget_.Dlg().RoomList().AddRoom("room", protocol::MakeIpv4(127, 0, 0, 2), 0);
        widget_.Dlg().RoomList().SelectRoom(0);
        Pump(200ms);

        reference_.Start();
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

        std::vector<double> firstFrames;
        std::vector<double> delays;
        for (int run = 0; run < kRuns; ++run) {
            const int camera = run % 2 == 0 ? 1 : 2;
            // Let the previous stream go; hiding and showing the surface (the
            // tabs) clears its last picture.
            Choose(Camera().PresetHit(L::kPtzCamera), 0);
            Camera().Player().Stop();
            Click(Centre(Camera().PresetHit(L::kPtzConfigTab)));
            Pump(300ms);
            Click(Centre(Camera().ConfigHit(L::kCfgPresetTab)));
            Pump(500ms);
            if (test::ShowsPattern(Surface()))
                std::printf("run %d: the surface still shows the last picture\n", run + 1);
            const Clock::time_point changed = Clock::now();
            Choose(Camera().PresetHit(L::kPtzCamera), camera);
            double firstMs = -1;
            std::map<int, Clock::time_point> firstSeen;
            const Clock::time_point end = changed + 10s;
            Clock::time_point firstAt{};
            while (Clock::now() < end) {
                QApplication::processEvents(QEventLoop::AllEvents, 5);
                const QImage surface = Surface();
                const Clock::time_point grabbed = Clock::now();
                const int n = test::PatternFrame(surface);
                if (n < 0) continue;
                if (firstMs < 0) {
                    firstMs = MsSince(changed, grabbed);
                    firstAt = grabbed;
                }
                firstSeen.emplace(n, grabbed);
                if (grabbed - firstAt > kDelayWindow) break;
                std::this_thread::sleep_for(2ms);
            }
            // Looked up afterwards: on a busy machine the reference client
            // may note a frame later than the preview shows it.
            Pump(500ms);
            std::vector<double> runDelays;
            for (const auto& [frame, seen] : firstSeen) {
                Clock::time_point arrived;
                if (reference_.ArrivalOf(frame, arrived))
                    runDelays.push_back(MsSince(arrived, seen));
            }
            const double delay = Median(runDelays);
            std::printf("run %d: first frame %.0f ms, delay %.0f ms (median of %zu frames)\n",
                        run + 1, firstMs, delay, runDelays.size());
            std::fflush(stdout);
            firstFrames.push_back(firstMs);
            delays.push_back(delay);
        }
        Click(Centre(Camera().PresetHit(L::kPtzExit)));
        reference_.Stop();
        std::printf(
            "median of %d: first frame %.0f ms (goal 1000), delay behind the source %.0f ms (goal "
            "300)\n",
            kRuns, Median(firstFrames), Median(delays));
        std::printf("reference client frames: %d\n", reference_.Frames());
        return 0;
    }

  private:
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
    ReferenceClient reference_;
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
    std::filesystem::create_directories(dir);
    varna::test::PatternServer server;
    if (!server.Start(std::string(source) + "/tests/camera/serve_pattern.sh", dir)) {
        std::fprintf(stderr, "the RTSP pattern server did not start\n");
        return 1;
    }
    varna::Bench bench(argc, argv);
    return bench.Run();
}
