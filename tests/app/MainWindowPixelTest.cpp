// The main window's picture after a sequence of changes, each composed into
// the one kept image as the window paints, must equal a window composed from
// scratch in the same state: kept layers and partial redraws may leave no
// stale pixel behind. The from-scratch pictures are also pinned to the
// drawing as it was before the layers came (a digest per state).
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "NoMessages.h"
#include "app/CVARNADlg.h"
#include "app/WindowPort.h"
#include "link/CHost.h"
#include "platform/Canvas.h"
#include "platform/ManualReactor.h"
#include "protocol/Ipv4.h"

namespace varna {
namespace {

using test::NoMessages;

constexpr int kUnitCount = 60;
constexpr int kUnitsPerRow = 8;
constexpr int kResizeSettleMs = 200;

// A window made while another exists cannot hold the rooms file the first
// one holds, and says so: that is the one message it may show.
enum class Beside { Nothing, AnotherWindow };

struct Window {
    explicit Window(Size size, Beside beside = Beside::Nothing)
        : port(size),
          messages(beside == Beside::AnotherWindow ? "数据库锁定" : ""),
          dlg(reactor, port, messages) {
        dlg.Initialise();
    }
    ManualReactor reactor;
    OffscreenWindow port;
    NoMessages messages;
    CVARNADlg dlg;
};

CUnitIcon& UnitOf(Window& w, int index) {
    return *w.dlg.RoomList().HostAt(0).units.MapUnits()[static_cast<std::size_t>(index)];
}

// A client point inside a unit's icon (the view starts at the canvas origin).
Point OnUnit(Window& w, int index) {
    const Rect map = w.dlg.PanelRectAt(CVARNADlg::kUnitMapSlot);
    const CUnitIcon& unit = UnitOf(w, index);
    return Point{map.left + unit.rect.left + 20, map.top + unit.rect.top + 20};
}

void Click(Window& w, Point p) {
    w.dlg.OnMouse(MouseEvent::LButtonDown, kMouseLeft, p);
    w.dlg.OnMouse(MouseEvent::LButtonUp, 0, p);
}

void Resize(Window& w, Size size) {
    w.port.Resize(size);
    w.dlg.OnSize();
}

// A report changes a unit and the dispatcher asks the map to show it.
void ChangeUnit(Window& w, int index, const std::function<void(UnitInfo&)>& change) {
    change(UnitOf(w, index).info);
    w.dlg.RefreshUnitMap();
}

void AddRoomWithUnits(Window& w) {
    std::vector<StoredUnit> units;
    for (int i = 0; i < kUnitCount; ++i) {
        // Rows run past the view's bottom edge: the last ones are cut or hidden.
        units.push_back(StoredUnit{"Unit " + std::to_string(i + 1), 10001 + i,
                                   10 + (i % kUnitsPerRow) * 95, 10 + (i / kUnitsPerRow) * 90,
                                   i % 3});
    }
    w.dlg.RoomList().AddRoom("Pixel room", protocol::MakeIpv4(127, 0, 0, 2), 0, units);
    w.dlg.RoomList().SelectRoom(0);
    for (int i = 0; i < kUnitCount; ++i) {
        UnitOf(w, i).info.valid = i % 5 != 4;
        UnitOf(w, i).info.micOn = i % 7 == 0;
    }
}

// While the window's edge is dragged the picture is a quick one, free to
// differ; once the drag has ended it is the exact one again.
enum class Picture { Invalid = 0, Exact, Quick };

struct Step {
    const char* name;
    std::function<void(Window&)> apply;
    Picture picture;
    // The from-scratch picture's digest as drawn before the layers came.
    std::uint64_t digestBefore;
};

const std::vector<Step>& Steps() {
    static const std::vector<Step> steps = {
        {"no room", [](Window&) {}, Picture::Exact, 0xfc7fa339e9f30a0aull},
        {"room with units", AddRoomWithUnits, Picture::Exact, 0x99a9de5b4ff38ab9ull},
        {"a microphone opens",
         [](Window& w) { ChangeUnit(w, 3, [](UnitInfo& u) { u.micOn = true; }); }, Picture::Exact,
         0xf19729cf45ce3e39ull},
        {"a unit goes offline, one cut by the view's edge comes online",
         [](Window& w) {
             ChangeUnit(w, 9, [](UnitInfo& u) { u.valid = false; });
             ChangeUnit(w, 44, [](UnitInfo& u) { u.valid = true; });
         },
         Picture::Exact, 0xfc4a7b95126efdf9ull},
        {"a unit is renamed",
         [](Window& w) { ChangeUnit(w, 10, [](UnitInfo& u) { u.name = "A"; }); }, Picture::Exact,
         0xdab9db7f01766970ull},
        {"press on a unit", [](Window& w) { Click(w, OnUnit(w, 12)); }, Picture::Exact,
         0x71e32f9b31fde47aull},
        {"press on another unit", [](Window& w) { Click(w, OnUnit(w, 13)); }, Picture::Exact,
         0x5feae78f2b561a51ull},
        {"context menu",
         [](Window& w) {
             const Point p = OnUnit(w, 20);
             w.dlg.OnMouse(MouseEvent::RButtonDown, kMouseRight, p);
             w.dlg.OnMouse(MouseEvent::RButtonUp, 0, p);
         },
         Picture::Exact, 0x09317d6acae10cfaull},
        {"a unit under the menu changes",
         [](Window& w) { ChangeUnit(w, 28, [](UnitInfo& u) { u.micOn = !u.micOn; }); },
         Picture::Exact, 0x36f7f97ab9c23ea5ull},
        {"menu closed by a press on the map",
         [](Window& w) {
             const Rect map = w.dlg.PanelRectAt(CVARNADlg::kUnitMapSlot);
             Click(w, Point{map.right - 5, map.top + 5});
         },
         Picture::Exact, 0xdb295ebfebcb043full},
        {"tip over a unit",
         [](Window& w) {
             w.dlg.OnMouse(MouseEvent::Move, 0, OnUnit(w, 5));
             w.reactor.Advance(1000);
         },
         Picture::Exact, 0xdb3d717a4f87eb95ull},
        {"tip gone", [](Window& w) { w.reactor.Advance(5000); }, Picture::Exact,
         0xdb295ebfebcb043full},
        {"units window open",
         [](Window& w) {
             w.dlg.SetCaptureOwner(CVARNADlg::kUnitsSlot);
             w.dlg.UnitsWindow().Open(w.dlg.UnitMap().ViewOffset(), w.dlg.RoomList().HostAt(0));
             w.dlg.InvalidateAll();
         },
         Picture::Exact, 0xb4cfa00b01f124b1ull},
        {"units window closed",
         [](Window& w) {
             w.dlg.UnitsWindow().Close();
             w.dlg.SetCaptureOwner(PanelHost::kNoOwner);
             w.dlg.InvalidateAll();
         },
         Picture::Exact, 0xdb295ebfebcb043full},
        {"edge dragged",
         [](Window& w) {
             Resize(w, Size{1500, 800});
         },
         Picture::Quick, 0},
        {"edge dragged on",
         [](Window& w) {
             Resize(w, Size{1499, 820});
         },
         Picture::Quick, 0},
        {"a unit changes while dragging",
         [](Window& w) { ChangeUnit(w, 2, [](UnitInfo& u) { u.micOn = !u.micOn; }); },
         Picture::Quick, 0},
        {"drag ends", [](Window& w) { w.reactor.Advance(kResizeSettleMs); }, Picture::Exact,
         0x8d7fabfc7f55398eull},
        {"a unit changes after the drag",
         [](Window& w) { ChangeUnit(w, 1, [](UnitInfo& u) { u.micOn = !u.micOn; }); },
         Picture::Exact, 0x18d1547c8df9d082ull},
        {"maximised",
         [](Window& w) {
             Resize(w, Size{1920, 1080});
         },
         Picture::Quick, 0},
        {"maximised, settled", [](Window& w) { w.reactor.Advance(kResizeSettleMs); },
         Picture::Exact, 0x41962c54c91dbcaaull},
        {"smaller than the map's units",
         [](Window& w) {
             Resize(w, Size{950, 500});
             w.reactor.Advance(kResizeSettleMs);
         },
         Picture::Exact, 0xbaafbea08522f9d3ull},
    };
    return steps;
}

constexpr Size kStartSize{1335, 705};

// FNV-1a over the visible pixels, row by row.
std::uint64_t Digest(const QImage& image) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = image.constScanLine(y);
        for (qsizetype i = 0; i < qsizetype(image.width()) * 4; ++i) {
            hash = (hash ^ row[i]) * 0x100000001B3ull;
        }
    }
    return hash;
}

void SaveForReview(const QImage& image, const std::string& name) {
    const char* dir = std::getenv("VARNA_TEST_OUTPUT");
    if (dir == nullptr) return;
    QDir().mkpath(QString::fromUtf8(dir));
    image.save(QString::fromUtf8(dir) + "/" + QString::fromStdString(name));
}

// Pixels that differ, with their bounding box.
std::string Difference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "sizes differ";
    int count = 0;
    Rect box{a.width(), a.height(), 0, 0};
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (ra[x] == rb[x]) continue;
            ++count;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                   std::max(box.bottom, y + 1)};
        }
    }
    if (count == 0) return "";
    return std::to_string(count) + " pixels differ within (" + std::to_string(box.left) + ", " +
           std::to_string(box.top) + ")-(" + std::to_string(box.right) + ", " +
           std::to_string(box.bottom) + ")";
}

class MainWindowPixelTest : public ::testing::Test {
  protected:
    void SetUp() override { RegisterFontSubstitutes(); }

    // A new window brought to the state after steps 0..last, composed once.
    QImage FromScratch(std::size_t last) {
        Window w(kStartSize, Beside::AnotherWindow);
        for (std::size_t i = 0; i <= last; ++i) Steps()[i].apply(w);
        const Size size = w.port.ClientSize();
        QImage image(size.width, size.height, QImage::Format_ARGB32_Premultiplied);
        w.dlg.Compose(image);
        return image;
    }

    int argc = 1;
    char arg0[16] = "pixel-test";
    char* argv[2] = {arg0, nullptr};
    QGuiApplication app{argc, argv};
};

TEST_F(MainWindowPixelTest, KeptPictureEqualsOneComposedFromScratch) {
    Window kept(kStartSize);
    QImage image;
    for (std::size_t step = 0; step < Steps().size(); ++step) {
        SCOPED_TRACE(Steps()[step].name);
        Steps()[step].apply(kept);
        // As the window paints: the one back buffer, new only for a new size.
        const Size size = kept.port.ClientSize();
        if (image.width() != size.width || image.height() != size.height) {
            image = QImage(size.width, size.height, QImage::Format_ARGB32_Premultiplied);
        }
        kept.dlg.Compose(image);
        if (Steps()[step].picture == Picture::Quick) continue;
        const QImage reference = FromScratch(step);
        const std::string difference = Difference(image, reference);
        EXPECT_EQ(difference, "");
        if (!difference.empty()) {
            SaveForReview(image, "pixel_kept_" + std::to_string(step) + ".png");
            SaveForReview(reference, "pixel_scratch_" + std::to_string(step) + ".png");
        }
        char actual[32];
        std::snprintf(actual, sizeof actual, "0x%016llx",
                      static_cast<unsigned long long>(Digest(reference)));
        EXPECT_EQ(Digest(reference), Steps()[step].digestBefore) << "digest " << actual;
    }
}

// The first quick frame stretches the title band, the unit header and the
// unit frame straight from their embedded copies; the window must look as one
// whose pictures were decoded, narrower and wider than the pictures.
TEST_F(MainWindowPixelTest, FirstQuickFrameEqualsOneFromTheDecodedPictures) {
    for (const Size dragged : {Size{1290, 700}, Size{1700, 820}}) {
        SCOPED_TRACE(testing::Message() << dragged.width << "x" << dragged.height);
        QImage images[2];
        for (int decoded = 0; decoded < 2; ++decoded) {
            Window w(kStartSize);
            AddRoomWithUnits(w);
            if (decoded == 1) {
                ASSERT_FALSE(w.dlg.Skin().UnitFrame().isNull());
                ASSERT_FALSE(w.dlg.Skin().TitleBand().isNull());
                ASSERT_FALSE(w.dlg.Skin().UnitHeader().isNull());
            }
            Resize(w, dragged);
            images[decoded] =
                QImage(dragged.width, dragged.height, QImage::Format_ARGB32_Premultiplied);
            w.dlg.Compose(images[decoded]);
        }
        EXPECT_EQ(Difference(images[0], images[1]), "");
    }
}

// A window that has drawn nothing for a while gives back what it keeps for
// quick paints; the next paints, at the same size and at a new one, must
// draw what a new window draws.
TEST_F(MainWindowPixelTest, PicturesGivenBackComeBackForTheNextPaint) {
    constexpr int kQuietMs = 1000;  // past the moment the pictures are given back
    constexpr Size kNextSize{1500, 820};
    const auto micOn = [](UnitInfo& info) { info.micOn = true; };
    Window kept(kStartSize);
    AddRoomWithUnits(kept);
    QImage image(kStartSize.width, kStartSize.height, QImage::Format_ARGB32_Premultiplied);
    kept.dlg.Compose(image);
    kept.reactor.Advance(kQuietMs);
    ChangeUnit(kept, 3, micOn);
    kept.dlg.Compose(image);

    Window fresh(kStartSize, Beside::AnotherWindow);
    AddRoomWithUnits(fresh);
    ChangeUnit(fresh, 3, micOn);
    QImage reference(kStartSize.width, kStartSize.height, QImage::Format_ARGB32_Premultiplied);
    fresh.dlg.Compose(reference);
    EXPECT_EQ(Difference(image, reference), "");

    kept.reactor.Advance(kQuietMs);
    Resize(kept, kNextSize);
    image = QImage(kNextSize.width, kNextSize.height, QImage::Format_ARGB32_Premultiplied);
    kept.dlg.Compose(image);
    kept.reactor.Advance(kResizeSettleMs);
    kept.dlg.Compose(image);

    Resize(fresh, kNextSize);
    fresh.reactor.Advance(kResizeSettleMs);
    reference = QImage(kNextSize.width, kNextSize.height, QImage::Format_ARGB32_Premultiplied);
    fresh.dlg.Compose(reference);
    EXPECT_EQ(Difference(image, reference), "");
}

}  // namespace
}  // namespace varna
