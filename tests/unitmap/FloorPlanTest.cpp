// A room's floor plan in the main window, off-screen: chosen through the
// layout menu and the file dialog, drawn under the units, refused with a
// warning when the file cannot be one, saved with the rooms and read back.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "OffscreenPanelHost.h"
#include "ScriptedDialogHost.h"
#include "app/CVARNADlg.h"
#include "app/WindowPort.h"
#include "link/CHost.h"
#include "platform/ManualReactor.h"
#include "protocol/Ipv4.h"
#include "widgets/Panel.h"

namespace varna {
namespace {

constexpr Size kClient{1335, 705};
constexpr Point kViewOrigin{276, 80};  // the map's view in a 1335 x 705 window
const std::string kSetItem = "设置平面图…";
const std::string kClearItem = "清除平面图";

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// 1000 x 500: fitted to the canvas it is 3840 x 1920 at canvas (0, 120);
// red left half, blue right half.
std::string WritePlan(const std::string& path) {
    QImage plan(1000, 500, QImage::Format_RGB32);
    plan.fill(QColor(255, 0, 0));
    for (int y = 0; y < 500; ++y) {
        for (int x = 500; x < 1000; ++x) plan.setPixelColor(x, y, QColor(0, 0, 255));
    }
    EXPECT_TRUE(plan.save(QString::fromStdString(path), "PNG"));
    return FileBytes(path);
}

class FloorPlanTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::EnsureQtApp();
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("floorplan-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        plan_ = WritePlan("plan.png");
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    struct Window {
        explicit Window(test::ScriptedDialogHost& dialogs) : dlg(reactor, port, dialogs) {
            dlg.SetDialogHost(&dialogs);
            dlg.Initialise();
        }
        QImage Compose() {
            QImage image(kClient.width, kClient.height, QImage::Format_ARGB32_Premultiplied);
            dlg.Compose(image);
            return image;
        }
        // A right click without a move on a view point, in layout mode.
        void RightClick(Point view) {
            const Point client{kViewOrigin.x + view.x, kViewOrigin.y + view.y};
            dlg.OnMouse(MouseEvent::RButtonDown, kMouseRight, client);
            dlg.OnMouse(MouseEvent::RButtonUp, 0, client);
        }
        ManualReactor reactor;
        OffscreenWindow port{kClient};
        CVARNADlg dlg;
    };

    std::unique_ptr<Window> Open(bool addRoom) {
        auto w = std::make_unique<Window>(dialogs);
        if (addRoom) {
            w->dlg.RoomList().AddRoom("Hall", protocol::MakeIpv4(127, 0, 0, 2), 0,
                                      {{"", 10001, 20, 200, 1}});
        }
        w->dlg.RoomList().SelectRoom(0);
        w->dlg.UnitMap().SetLayoutMode(MapMode::Layout);
        return w;
    }
    // Sets a file as the floor plan through the menu and the file dialog.
    void ChooseFile(Window& w, const std::string& path) {
        dialogs.menuAnswers.push_back(0);
        dialogs.openFileAnswers.push_back(path);
        w.RightClick({500, 400});
    }
    QRgb PixelAt(Window& w, Point view) {
        return w.Compose().pixel(kViewOrigin.x + view.x, kViewOrigin.y + view.y);
    }
    std::string StoredPicture() {
        sqlite3* db = nullptr;
        std::string bytes = "(none)";
        sqlite3_open_v2("demodb.db", &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT Picture FROM FloorPlan", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW) {
            bytes.assign(static_cast<const char*>(sqlite3_column_blob(s, 0)),
                         static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
        }
        sqlite3_finalize(s);
        sqlite3_close(db);
        return bytes;
    }

    std::filesystem::path dir_;
    std::filesystem::path previous_;
    std::string plan_;
    test::ScriptedDialogHost dialogs;
};

// Dimmed: the picture at 35 % over what was there, so red rises and the
// other channels fall towards it, and the units keep their own pixels.
void ExpectDimmedOver(QRgb shown, QRgb before, QColor picture) {
    const auto mix = [](int pic, int under) { return (35 * pic + 65 * under) / 100; };
    EXPECT_NEAR(qRed(shown), mix(picture.red(), qRed(before)), 3);
    EXPECT_NEAR(qGreen(shown), mix(picture.green(), qGreen(before)), 3);
    EXPECT_NEAR(qBlue(shown), mix(picture.blue(), qBlue(before)), 3);
}

TEST_F(FloorPlanTest, ChosenPictureIsDrawnUnderTheUnitsAndCleared) {
    auto w = Open(true);
    const QImage bare = w->Compose();
    const auto bareAt = [&](Point v) {
        return bare.pixel(kViewOrigin.x + v.x, kViewOrigin.y + v.y);
    };

    ChooseFile(*w, "plan.png");
    ASSERT_EQ(dialogs.menus.size(), 1u);
    EXPECT_EQ(dialogs.menus[0].items, std::vector<std::string>{kSetItem});
    EXPECT_EQ(dialogs.menus[0].clientPoint, (Point{kViewOrigin.x + 500, kViewOrigin.y + 400}));
    ASSERT_EQ(dialogs.openFileCalls.size(), 1u);
    EXPECT_NE(dialogs.openFileCalls[0].filter.find("*.png *.jpg *.jpeg *.svg"), std::string::npos);
    EXPECT_TRUE(dialogs.warnings.empty());

    const QImage shown = w->Compose();
    const auto at = [&](Point v) { return shown.pixel(kViewOrigin.x + v.x, kViewOrigin.y + v.y); };
    // Canvas rows above 120 have no picture; the red half spans x 0..1919.
    // (Probed between the layout grid's lines.)
    EXPECT_EQ(at({600, 60}), bareAt({600, 60}));
    ExpectDimmedOver(at({605, 305}), bareAt({605, 305}), QColor(255, 0, 0));
    ExpectDimmedOver(at({305, 125}), bareAt({305, 125}), QColor(255, 0, 0));
    // The unit at (20, 200) is drawn over it: its face is as before.
    EXPECT_EQ(at({60, 240}), bareAt({60, 240}));
    shown.save((dir_ / "with_plan.png").c_str());
    // Scrolled to the right half: blue.
    w->dlg.UnitMap().ScrollTo(2400, 0);
    ExpectDimmedOver(PixelAt(*w, {105, 305}), bareAt({105, 305}), QColor(0, 0, 255));
    w->dlg.UnitMap().ScrollTo(0, 0);

    dialogs.menuAnswers.push_back(1);
    w->RightClick({500, 400});
    EXPECT_EQ(dialogs.menus.back().items, (std::vector<std::string>{kSetItem, kClearItem}));
    EXPECT_EQ(PixelAt(*w, {600, 300}), bareAt({600, 300}));
    // No menu over a unit or after a pan.
    const std::size_t menus = dialogs.menus.size();
    w->RightClick({60, 240});
    EXPECT_EQ(dialogs.menus.size(), menus);
}

// In layout mode the grid is drawn over the picture, a line every 10 canvas
// pixels, faintly; outside layout mode, and where there is no picture, not.
TEST_F(FloorPlanTest, LayoutGridLiesFaintlyOverThePictureOnlyInLayoutMode) {
    auto w = Open(true);
    const QImage bare = w->Compose();
    ChooseFile(*w, "plan.png");
    const QImage layout = w->Compose();
    w->dlg.UnitMap().SetLayoutMode(MapMode::Normal);
    const QImage normal = w->Compose();
    const auto at = [](const QImage& i, Point v) {
        return i.pixel(kViewOrigin.x + v.x, kViewOrigin.y + v.y);
    };
    const struct {
        Point view;
        bool onLine;
    } cases[] = {{{600, 305}, true}, {{605, 300}, true}, {{605, 305}, false}, {{609, 311}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.view.x << "," << c.view.y);
        const QRgb plain = at(normal, c.view);
        const QRgb shown = at(layout, c.view);
        if (!c.onLine) {
            EXPECT_EQ(shown, plain);
            continue;
        }
        // Lighter, but by little: the red picture still reads as red.
        EXPECT_GT(qGreen(shown), qGreen(plain));
        EXPECT_LT(qGreen(shown) - qGreen(plain), 40);
        EXPECT_GT(qRed(shown), qGreen(shown) + 40);
    }
    // No picture above canvas row 120: the background as it was.
    EXPECT_EQ(at(layout, {600, 60}), at(bare, {600, 60}));
    layout.save((dir_ / "layout_grid.png").c_str());
    normal.save((dir_ / "normal.png").c_str());
}

TEST_F(FloorPlanTest, UnusableFilesWarnAndChangeNothing) {
    const std::string damaged = plan_.substr(0, plan_.size() / 2);
    std::ofstream("damaged.png", std::ios::binary) << damaged;
    std::ofstream("notes.png") << "meeting notes, not a picture\n";
    QImage wide(8193, 2, QImage::Format_RGB32);
    wide.fill(Qt::white);
    ASSERT_TRUE(wide.save("wide.png", "PNG"));
    {
        // Past 32 MiB without writing it: a sparse file.
        std::ofstream big("big.png", std::ios::binary);
        big << plan_;
    }
    std::filesystem::resize_file("big.png", 32u * 1024u * 1024u + 1u);

    auto w = Open(true);
    ChooseFile(*w, "plan.png");
    const QImage before = w->Compose();
    const struct {
        const char* file;
        const char* says;
        const char* limit;  // the second line names the limit that was hit
    } cases[] = {
        {"damaged.png", "图片已损坏", "PNG、JPEG 或 SVG"},
        {"notes.png", "不是可用的图片", "PNG、JPEG 或 SVG"},
        {"wide.png", "图片尺寸太大", "8192 像素"},
        {"big.png", "文件太大", "32 MB"},
        {"missing.png", "文件无法读取", "PNG、JPEG 或 SVG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        dialogs.warnings.clear();
        ChooseFile(*w, c.file);
        ASSERT_EQ(dialogs.warnings.size(), 1u);
        EXPECT_NE(dialogs.warnings[0].firstLine.find(c.says), std::string::npos)
            << dialogs.warnings[0].firstLine;
        EXPECT_NE(dialogs.warnings[0].firstLine.find(c.file), std::string::npos);
        EXPECT_NE(dialogs.warnings[0].secondLine.find(c.limit), std::string::npos)
            << dialogs.warnings[0].secondLine;
        EXPECT_EQ(w->Compose(), before);
    }
}

TEST_F(FloorPlanTest, SavedWithTheRoomReadBackAndGoneWithIt) {
    {
        auto w = Open(true);
        ChooseFile(*w, "plan.png");
        w->dlg.Close();
    }
    EXPECT_EQ(StoredPicture(), plan_);  // the file's bytes, as chosen
    {
        auto w = Open(false);
        ASSERT_EQ(w->dlg.Rooms().Count(), 1);
        EXPECT_FALSE(w->dlg.UnitMap().ShownFloorPlan().picture.isNull());
        EXPECT_EQ(*w->dlg.FloorPlanOf(w->dlg.Rooms().HostAt(0)), plan_);
        w->dlg.Rooms().Remove(0);
        w->dlg.Close();
    }
    EXPECT_EQ(StoredPicture(), "(none)");
}

}  // namespace
}  // namespace varna
