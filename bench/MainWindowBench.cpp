// Composing the whole main window picture straight into the window's picture,
// as every paint does, next to a bare fill and copy of a picture of the same
// size.
//
//   bench_main_window --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
// bench/main_window.sh prints the medians next to the floor, with the ratios.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <memory>
#include <string>
#include <vector>

#include "app/CVARNADlg.h"
#include "app/WindowPort.h"
#include "link/CHost.h"
#include "platform/Canvas.h"
#include "platform/ManualReactor.h"
#include "platform/MessageSink.h"
#include "protocol/Ipv4.h"

namespace varna {
namespace {

class NoMessages : public MessageSink {
  public:
    void ShowMessage(std::string_view, std::string_view) override {}
};

QGuiApplication& App() {
    static int argc = 3;
    static char arg0[] = "bench", arg1[] = "-platform", arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    static QGuiApplication app(argc, argv);
    static const bool fonts = (RegisterFontSubstitutes(), true);
    (void)fonts;
    return app;
}

// A 3840 x 2160 PNG floor plan: a drawing of walls and rooms over a soft
// gradient, so the file decodes like a real plan (not one flat colour).
std::shared_ptr<const std::string> FourKFloorPlan() {
    QImage plan(3840, 2160, QImage::Format_RGB32);
    QPainter painter(&plan);
    QLinearGradient gradient(0, 0, 3840, 2160);
    gradient.setColorAt(0, QColor(235, 230, 220));
    gradient.setColorAt(1, QColor(200, 210, 225));
    painter.fillRect(plan.rect(), gradient);
    painter.setPen(QPen(QColor(40, 40, 40), 6));
    for (int x = 0; x < 3840; x += 480) painter.drawLine(x, 0, x, 2160);
    for (int y = 0; y < 2160; y += 360) painter.drawLine(0, y, 3840, y);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    plan.save(&buffer, "PNG");
    return std::make_shared<const std::string>(bytes.constData(), bytes.size());
}

enum class Plan { None, FourK };

// A main window of the given client size showing one room with 254 placed
// units on its map: labels, online lamps, every seventh microphone open;
// with a floor plan under them when asked.
struct Window {
    explicit Window(Size size, Plan plan = Plan::None) : port(size), dlg(reactor, port, messages) {
        dlg.Initialise();
        std::vector<StoredUnit> units;
        for (int i = 0; i < 254; ++i) {
            units.push_back(StoredUnit{"Unit " + std::to_string(i + 1), 10001 + i,
                                       10 + (i % 20) * 91, 10 + (i / 20) * 90, i == 0 ? 0 : 1});
        }
        dlg.RoomList().AddRoom("Bench room", protocol::MakeIpv4(127, 0, 0, 2), 0, units);
        dlg.RoomList().SelectRoom(0);
        const auto& placed = dlg.RoomList().HostAt(0).units.MapUnits();
        for (std::size_t i = 0; i < placed.size(); ++i) {
            placed[i]->info.valid = i % 5 != 4;
            placed[i]->info.micOn = i % 7 == 0;
        }
        if (plan == Plan::FourK) {
            static const auto picture = FourKFloorPlan();
            dlg.SetFloorPlan(dlg.RoomList().HostAt(0), picture);
        }
    }
    ManualReactor reactor;
    OffscreenWindow port;
    NoMessages messages;
    CVARNADlg dlg;
};

void CopyOnce(const QImage& composed, QImage& screen) {
    QPainter painter(&screen);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, composed);
}

void BM_ComposeMainWindow(benchmark::State& state) {
    App();
    const Size size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    Window window(size);
    QImage screen(size.width, size.height, QImage::Format_ARGB32_Premultiplied);
    window.dlg.Compose(screen);  // the first paint after a resize builds the frame layer
    for (auto _ : state) {
        window.dlg.Compose(screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
}

// As above, but a report changes one unit before every paint (a microphone
// opens or closes), so the map draws its view again each time.
void ComposeChangingMap(benchmark::State& state, Plan plan) {
    App();
    const Size size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    Window window(size, plan);
    QImage screen(size.width, size.height, QImage::Format_ARGB32_Premultiplied);
    window.dlg.Compose(screen);
    CUnitIcon& unit = *window.dlg.RoomList().HostAt(0).units.MapUnits()[21];
    for (auto _ : state) {
        unit.info.micOn = !unit.info.micOn;
        window.dlg.Compose(screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
}

void BM_ComposeChangingMap(benchmark::State& state) {
    ComposeChangingMap(state, Plan::None);
}
// The same over a 4K floor plan: the redrawn area shows the picture too.
void BM_FloorPlanChangingMap(benchmark::State& state) {
    ComposeChangingMap(state, Plan::FourK);
}

// As above, but every placed unit changes before every paint (a report
// that turns all microphones at once), so the map draws its whole view again.
void BM_ComposeAllUnitsChanging(benchmark::State& state) {
    App();
    const Size size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    Window window(size);
    QImage screen(size.width, size.height, QImage::Format_ARGB32_Premultiplied);
    window.dlg.Compose(screen);
    const auto& placed = window.dlg.RoomList().HostAt(0).units.MapUnits();
    for (auto _ : state) {
        for (const auto& unit : placed) unit->info.micOn = !unit->info.micOn;
        window.dlg.Compose(screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
}

// Which edge of the window the operator drags.
enum DragEdge { kBottomEdge, kRightEdge, kCorner };

// How far the drag goes: the edge moves in by one pixel a paint, then back
// out, so every paint has a size other than the one before.
constexpr int kDragSweepPx = 48;

int DragStep(int paint) {
    const int phase = paint % (2 * kDragSweepPx);
    return phase < kDragSweepPx ? phase : 2 * kDragSweepPx - phase;
}

// Every paint while the operator drags the window's edge: the size changes
// before each paint, and the window's picture takes the new size in the
// memory it has (as the window system's backing store does).
void ComposeDuringDrag(benchmark::State& state, DragEdge edge, Plan plan = Plan::None) {
    App();
    const Size size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    Window window(size, plan);
    QImage store(size.width, size.height, QImage::Format_ARGB32_Premultiplied);
    int paint = 0;
    for (auto _ : state) {
        const int step = DragStep(++paint);
        const Size now{size.width - (edge == kBottomEdge ? 0 : step),
                       size.height - (edge == kRightEdge ? 0 : step)};
        window.port.Resize(now);
        window.dlg.OnSize();
        QImage screen(store.bits(), now.width, now.height, store.bytesPerLine(),
                      QImage::Format_ARGB32_Premultiplied);
        window.dlg.Compose(screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
}

void BM_ComposeDuringResize(benchmark::State& state) {
    ComposeDuringDrag(state, kBottomEdge);
}
void BM_ComposeDuringWidthResize(benchmark::State& state) {
    ComposeDuringDrag(state, kRightEdge);
}
void BM_ComposeDuringCornerResize(benchmark::State& state) {
    ComposeDuringDrag(state, kCorner);
}
// The same drags over a 4K floor plan.
void BM_FloorPlanDuringResize(benchmark::State& state) {
    ComposeDuringDrag(state, kBottomEdge, Plan::FourK);
}
void BM_FloorPlanDuringWidthResize(benchmark::State& state) {
    ComposeDuringDrag(state, kRightEdge, Plan::FourK);
}
void BM_FloorPlanDuringCornerResize(benchmark::State& state) {
    ComposeDuringDrag(state, kCorner, Plan::FourK);
}

// The first paint after a size change outside a resize drag (or once it has
// ended): the frame pictures are stretched again at full quality.
void BM_ComposeAfterResize(benchmark::State& state) {
    App();
    const Size size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    Window window(size);
    QImage screens[2] = {QImage(size.width, size.height, QImage::Format_ARGB32_Premultiplied),
                         QImage(size.width, size.height - 1, QImage::Format_ARGB32_Premultiplied)};
    int flip = 0;
    for (auto _ : state) {
        QImage& screen = screens[flip];
        flip ^= 1;
        window.dlg.Compose(screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
}

void BM_FillAndCopy(benchmark::State& state) {
    App();
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QImage screen(w, h, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(QColor(30, 30, 30));
        CopyOnce(image, screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
}

BENCHMARK(BM_ComposeMainWindow)
    ->Args({1335, 705})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposeChangingMap)
    ->Args({1335, 705})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposeAllUnitsChanging)
    ->Args({1335, 705})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposeDuringResize)
    ->Args({1335, 705})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposeDuringWidthResize)
    ->Args({1335, 705})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposeDuringCornerResize)
    ->Args({1335, 705})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposeAfterResize)
    ->Args({1335, 705})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);
// Layout mode, one unit selected and nudged by an arrow key before every
// paint: the map redraws where it was and where it is, and the mini-map its
// dots.
void BM_ComposeNudgedUnit(benchmark::State& state) {
    App();
    const Size size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    Window window(size);
    QImage screen(size.width, size.height, QImage::Format_ARGB32_Premultiplied);
    CUnitMap& map = window.dlg.UnitMap();
    map.SetLayoutMode(MapMode::Layout);
    const CUnitIcon& unit = *window.dlg.RoomList().HostAt(0).units.MapUnits()[21];
    map.OnLButtonDown(kMouseLeft, {unit.rect.left + 40, unit.rect.top + 40});
    map.OnLButtonUp(0, {unit.rect.left + 40, unit.rect.top + 40});
    window.dlg.Compose(screen);
    int flip = 0;
    for (auto _ : state) {
        map.OnKey(flip == 0 ? MapKey::Right : MapKey::Left, false);
        flip ^= 1;
        window.dlg.Compose(screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
}

BENCHMARK(BM_ComposeNudgedUnit)
    ->Args({1335, 705})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorPlanChangingMap)
    ->Args({1335, 705})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorPlanDuringResize)
    ->Args({1335, 705})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorPlanDuringWidthResize)
    ->Args({1335, 705})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorPlanDuringCornerResize)
    ->Args({1335, 705})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillAndCopy)->Args({1335, 705})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varna
