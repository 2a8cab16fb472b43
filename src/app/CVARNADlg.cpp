/*
 * Coordinates the main window: it lays out the panels, routes input to them, passes room reports
 * on to the pages that show them, and loads and saves the rooms file. A mouse event goes through
 * the hit test and the route table to one panel, in that panel's own coordinates. captureOwner_ is
 * the central shared state: it overrides the hit test, decides who gets the keys and tells which
 * floating window is open. InitialiseWindow has to run before LoadStoredRooms, and Close saves
 * only once the stored rooms were taken in.
 */
#include "app/CVARNADlg.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "db/FloorPlanStore.h"
#include "db/RoomDatabase.h"
#include "dialogs/DialogHost.h"
#include "link/CHost.h"
#include "platform/Gbk.h"
#include "platform/MessageSink.h"
#include "platform/Reactor.h"
#include "protocol/Commands.h"
#include "protocol/Ipv4.h"
#include "rooms/AddressWords.h"
#include "settings/CIdPage.h"

namespace varna {

namespace {

// Where each mouse event goes, per slot (table of the routing rules).
enum class Route {
    // Zero, so a slot left out of a table row becomes Invalid, which RouteMouse treats like
    // Ignored.
    Invalid = 0,
    Handler,      // the panel's handler of the same event
    DownHandler,  // the panel's left-button-down handler
    Ignored,
};

constexpr Route H = Route::Handler;
constexpr Route D = Route::DownHandler;
constexpr Route I = Route::Ignored;

// noPanel applies only when the hit test finds no panel. A move over bare frame gives
// DefaultHandling, while a move over the add bar, whose entry is I, gives Ignored.
struct RouteRow {
    MouseEvent event;
    std::array<Route, CVARNADlg::kPanelCount> bySlot;
    InputResult noPanel;
};

// Each row lists slots 0 to 7, then what happens when no panel is hit.
constexpr RouteRow kRoutes[] = {
    {MouseEvent::LButtonDown, {H, H, H, H, H, H, H, H}, InputResult::DefaultHandling},
    {MouseEvent::LButtonUp, {H, H, H, H, H, H, H, H}, InputResult::DefaultHandling},
    // Double-click: the room list renames, the map toggles a microphone, the
    // toolbar's mini-map shows every unit, the units window has its own; the
    // others take it as a second press.
    {MouseEvent::LButtonDblClk, {H, D, H, H, D, D, H, I}, InputResult::Ignored},
    {MouseEvent::Move, {H, I, H, H, H, H, H, H}, InputResult::DefaultHandling},
    {MouseEvent::RButtonDown, {H, I, H, I, I, I, I, I}, InputResult::Ignored},
    {MouseEvent::RButtonUp, {I, I, H, I, I, I, I, I}, InputResult::Ignored},
};

// Null for an event without a row, such as Invalid; RouteMouse then returns before it changes any
// state.
const RouteRow* FindRoute(MouseEvent event) {
    for (const RouteRow& row : kRoutes) {
        if (row.event == event) return &row;
    }
    return nullptr;
}

// The point must already be relative to the panel's top left corner, as HitTestPanel leaves it.
void Dispatch(Panel& panel, MouseEvent event, unsigned flags, Point p) {
    switch (event) {
        case MouseEvent::LButtonDown:
            panel.OnLButtonDown(flags, p);
            break;
        case MouseEvent::LButtonUp:
            panel.OnLButtonUp(flags, p);
            break;
        case MouseEvent::LButtonDblClk:
            panel.OnLButtonDblClk(flags, p);
            break;
        case MouseEvent::Move:
            panel.OnMouseMove(flags, p);
            break;
        case MouseEvent::RButtonDown:
            panel.OnRButtonDown(flags, p);
            break;
        case MouseEvent::RButtonUp:
            panel.OnRButtonUp(flags, p);
            break;
        case MouseEvent::Invalid:
            break;
    }
}

// Panels whose pop-up a press in another slot closes.
constexpr int kPopupSlots[] = {CVARNADlg::kRoomListSlot, CVARNADlg::kUnitMapSlot,
                               CVARNADlg::kSettingsSlot};

bool IsOneOf(int slot, std::initializer_list<int> candidates) {
    for (int s : candidates) {
        if (s == slot) return true;
    }
    return false;
}

// Panel layout: the side columns are as wide as the side header picture,
// within the frame's margins.
constexpr int kMargin = FrameComposer::kMargin;
constexpr int kBottomGap = FrameComposer::kBottomGap;
constexpr int kMapGap = FrameComposer::kMapGap;
// Distances measured up from the client's bottom edge: at a height of 800 the room list is offered
// space down to 730, the add bar from 660 and the toolbar from 705. The offers overlap; what
// counts is the rectangle each panel's Layout returns.
constexpr int kRoomListBottomGap = 70;
constexpr int kAddBarTopFromBottom = 140;
constexpr int kToolbarTopFromBottom = 95;

}  // namespace

// The order of panels_ is the slot numbering: the slot constants, the columns of kRoutes and the
// proposals in LayoutPanels all index by it, so a panel can't be moved here alone.
CVARNADlg::CVARNADlg(Reactor& reactor, WindowPort& window, MessageSink& messages)
    : reactor_(reactor),
      window_(window),
      messages_(messages),
      rooms_(reactor, messages, this),
      roomList_(rooms_),
      roomAddBar_(roomList_),
      unitManageWnd_(unitMap_),
      mapToolbar_(unitMap_, unitManageWnd_),
      areaWnd_([this] { return currentHost_; }),
      panels_{&roomList_,      &roomAddBar_, &unitMap_,       &mapToolbar_,
              &settingsPanel_, &cameraWnd_,  &unitManageWnd_, &areaWnd_} {
    roomList_.SetSelectionTarget(this);
    roomList_.SetEditLog(this);
    unitMap_.SetEditLog(this);
    unitManageWnd_.SetEditLog(this);
    rooms_.AddObserver(*this);
    // The sources are functions that read currentHost_ at each call, so the panels see a change of
    // room without being handed a new pointer.
    cameraWnd_.SetRoomSource([this] { return currentHost_; });
    settingsPanel_.SetPage(CSettingsPanel::kCameraEntry, &cameraLauncher_);
    settingsPanel_.SetCurrentHostSource([this] { return currentHost_; });
    settingsPanel_.SetPage(CSettingsPanel::kZoneEntry, &zoneLauncher_);
    unitMap_.SetToolbar(&mapToolbar_);
    unitMap_.SetSelectionTarget(this);
    unitMap_.SetFloorPlanSource(this);
    unitManageWnd_.SetToolbar(&mapToolbar_);
    settingsPanel_.SetSelectedUnitSource([this] { return unitMap_.SelectedUnit(); });
    settingsPanel_.SetRoomOperations(this);
    settingsPanel_.SetHistoryAccess(
        {&history_, &changes_,
         [this](ChangeOrigin origin, std::int64_t takesBack) { SetSendOrigin(origin, takesBack); },
         RoomDatabase::kDefaultPath, [this](CUnitIcon& unit) { unitMap_.Painter().Bind(unit); }});
    // The cast gives null when the entry has no page or one of another type, and the room
    // operations are then not set.
    if (auto* ids = dynamic_cast<CIdPage*>(settingsPanel_.PageAt(CSettingsPanel::kIdEntry))) {
        ids->SetRoomOperations(this);
    }
}

// The frame and the backups stop their own timers.
CVARNADlg::~CVARNADlg() {
    // Unhooked before the members are destroyed, so the registry doesn't report to this window
    // while its panels go.
    rooms_.RemoveObserver(*this);
}

void CVARNADlg::Initialise() {
    InitialiseWindow();
    LoadStoredRooms();
}

// The skin is loaded before the panels because each is given it, and the frame is initialised
// before LayoutPanels, which reads its header size. Only then does initialised_ let OnSize lay out
// again and InstallPanel initialise a panel at once. storedRoomsPending_ arms LoadStoredRooms and
// keeps Close from saving until that load has finished.
void CVARNADlg::InitialiseWindow() {
    panelEnabled_.fill(true);
    panelRects_.fill(Rect{});
    skin_.Load();
    frame_.Initialise();
    for (int slot = 0; slot < kPanelCount; ++slot) panels_[slot]->Initialise(*this, slot, skin_);
    LayoutPanels();
    frame_.PlaceLogo(ClientSize().width);
    initialised_ = true;
    storedRoomsPending_ = true;
    OpenHistory();
}

void CVARNADlg::OpenHistory() {
    const std::string path = ChangeHistory::PathBeside(RoomDatabase::kDefaultPath);
    std::string why;
    if (history_.Open(path, &why)) return;
    // The window works without it; what it changes is then not recorded.
    messages_.ShowMessage(
        "无法打开变更记录“" + path + "”：" + why + "\n更改仍会发送，但不会被记录。", "变更记录");
}

// Records an outgoing text under the current origin and, for the window's own sends, makes it a
// step that can be undone. With the history closed there is neither a record nor an undo step.
void CVARNADlg::Sending(CHost& host, std::string_view text) {
    if (!history_.IsOpen()) return;
    // Zero means there is no batch to refer to, so no undo step is made for it.
    const std::int64_t batch = changes_.Sending(host, text, sendOrigin_, sendTakesBack_);
    // An undo's own sends are not steps of their own.
    if (batch != 0 && sendOrigin_ == ChangeOrigin::Window) {
        undo_.Done(UndoStep{{batch}, protocol::FormatIpv4(host.ip), false});
    }
}

// May be called more than once: the first painted frame and a timer both ask for it, and the
// pending flag turns the later call into a no-op. The rooms are gathered in a local list first, so
// nothing reaches the registry before the load has ended and the window is known to be still open.
void CVARNADlg::LoadStoredRooms() {
    if (!storedRoomsPending_ || loadingStoredRooms_) return;
    // A message box below runs events: a close (a signal, the caption) then
    // finds the rooms still pending and leaves the file as it is, and input
    // does not start a second load.
    loadingStoredRooms_ = true;
    RoomDatabase database(messages_);
    std::vector<StoredRoom> rooms;
    storedRoomsUnread_ =
        !database.Load([&rooms](StoredRoom&& room) { rooms.push_back(std::move(room)); });
    // The load created the file if it was missing; a file it could not read
    // is not this window's to guard. Held before the rooms open their links,
    // which may use up the descriptors.
    if (!storedRoomsUnread_) HoldDatabaseLock(database.Path());
    loadingStoredRooms_ = false;
    // Returning here leaves storedRoomsPending_ set and adds no rooms to a window that is closing
    // or already closed.
    if (closeState_ != CloseState::Open) return;
    // All at once: one by one, each room re-sorted and re-filtered the list.
    roomList_.AddRooms(std::move(rooms));
    // Runs after AddRooms because each picture is attached to a room found by its address.
    if (!storedRoomsUnread_) LoadFloorPlans(database.Path());
    // Cleared after a failed load too; from then on storedRoomsUnread_ makes MaySaveOverRoomsFile
    // guard the file.
    storedRoomsPending_ = false;
    ReportUnlinkedRooms();
}

void CVARNADlg::LoadFloorPlans(const std::string& path) {
    FloorPlanStore::Pictures pictures;
    std::string reason;
    // Rooms without their pictures are still the rooms: one line says why.
    if (!FloorPlanStore(path).ReadAll(pictures, reason)) {
        std::fprintf(stderr, "%s: floor plans not read: %s\n", path.c_str(), reason.c_str());
        return;
    }
    for (auto& [ip, bytes] : pictures) {
        const int index = rooms_.Find(protocol::FormatIpv4(ip));
        // A picture whose address no room has is left out of the registry, and so also out of the
        // set of pictures SaveOrAsk writes.
        if (index < 0) continue;
        // The bytes are moved, not copied, into one constant string that its holders share.
        rooms_.SetFloorPlan(rooms_.HostAt(index),
                            std::make_shared<const std::string>(std::move(bytes)));
    }
}

// A failed lock only warns; the window goes on working and still saves when it closes. The lock
// object is kept even then, so a second call neither tries again nor repeats the message.
void CVARNADlg::HoldDatabaseLock(const std::string& path) {
    if (databaseLock_) return;
    databaseLock_ = std::make_unique<DatabaseLock>(path);
    if (databaseLock_->TryHold()) return;
    const std::string why =
        databaseLock_->HeldElsewhere()
            ? "另一个程序（可能是另一个窗口）正持有它"
            : std::string("无法打开它（") + std::strerror(databaseLock_->Error()) + "）";
    messages_.ShowMessage(
        "无法锁定房间文件“" + path + "”：" + why +
            "。\n窗口运行期间，其他程序（如 varna-ctl）对这个文件的更改会在关闭窗口时被覆盖。",
        "数据库锁定");
}

// Offers slots 0 to 4 a rectangle and keeps what each panel makes of it; hit testing and
// repainting use the kept one. The floating windows in slots 5 to 7 get no offer, since they place
// themselves when they open.
void CVARNADlg::LayoutPanels() {
    const Size client = ClientSize();
    const int w = client.width;
    const int h = client.height;
    const int sw = frame_.SideHeader().width;
    const int sh = frame_.SideHeader().height;
    const Rect proposals[] = {
        {kMargin, sh + 60, sw + kMargin, h - kRoomListBottomGap},
        {kMargin, h - kAddBarTopFromBottom, sw - 10, h - kBottomGap},
        {sw + kMapGap, sh + 50, w - kMapGap - sw, h - kBottomGap},
        {sw + kMapGap, h - kToolbarTopFromBottom, w - kMapGap - sw, h - kBottomGap},
        {w - sw - kMargin, sh + 70, w - kMargin, h - kBottomGap},
    };
    for (int slot = 0; slot <= kSettingsSlot; ++slot) {
        panelRects_[slot] = panels_[slot]->Layout(proposals[slot]);
    }
    mapWidth_ = panelRects_[kUnitMapSlot].Width();
    // The toolbar's height counts as part of the map area.
    mapHeight_ = panelRects_[kUnitMapSlot].Height() + panelRects_[kMapToolbarSlot].Height();
    titleBand_ = {0, 0, w, frame_.TitleHeight()};
}

// Until InitialiseWindow has run the panels have no skin to measure with, so an early size change
// only places the logo and asks for a repaint.
void CVARNADlg::OnSize() {
    if (initialised_) {
        LayoutPanels();
        frame_.SizeChanging();
    }
    frame_.PlaceLogo(ClientSize().width);
    InvalidateAll();
}

void CVARNADlg::TitleBandChanged() {
    frame_.TitleBandChanged();
    window_.Repaint(titleBand_);
}

Rect CVARNADlg::PanelRectAt(int slot) const {
    if (slot < 0 || slot >= kSlotCount) return Rect{};
    // The floating windows write their own rectangle when they open.
    if (IsOneOf(slot, {kCameraSlot, kUnitsSlot, kZonesSlot})) return panels_[slot]->PanelRect();
    return panelRects_[slot];
}

// Returns the slot under the point and makes the point relative to it, or returns -1 and leaves
// the point alone. Without a capture the lowest enabled slot wins where rectangles overlap, and
// points on the border don't count. With a capture the owner gets every point, even one outside
// it: for an owner at (300, 100) the point (290, 120) becomes (-10, 20).
int CVARNADlg::HitTestPanel(Point& p) const {
    if (captureOwner_ == kNoOwner) {
        for (int slot = 0; slot < kSlotCount; ++slot) {
            const Rect r = PanelRectAt(slot);
            if (panelEnabled_[slot] && r.left >= 0 && r.ContainsStrictly(p)) {
                p = Point{p.x - r.left, p.y - r.top};
                return slot;
            }
        }
        return -1;
    }
    if (captureOwner_ >= kSlotCount || captureOwner_ < 0) return -1;
    const Rect r = PanelRectAt(captureOwner_);
    p = Point{p.x - r.left, p.y - r.top};
    return captureOwner_;
}

// Stores only the panel's address, so the caller must keep the panel alive while it is installed.
// Before InitialiseWindow the swap is enough; afterwards the new panel needs its skin and a fresh
// layout at once.
void CVARNADlg::InstallPanel(int slot, Panel& panel) {
    if (slot < 0 || slot >= kPanelCount) return;
    panels_[slot] = &panel;
    if (!initialised_) return;
    panel.Initialise(*this, slot, skin_);
    LayoutPanels();
}

Panel* CVARNADlg::PanelAt(int slot) const {
    if (slot < 0 || slot >= kPanelCount) return nullptr;
    return panels_[slot];
}

// A press on bare frame comes with slot -1, which matches no panel and so closes every open
// pop-up.
void CVARNADlg::ClosePopupsOutside(int slot) {
    for (int popupSlot : kPopupSlots) {
        if (slot == popupSlot || !panels_[popupSlot]->IsPopupVisible()) continue;
        panels_[popupSlot]->ClosePopup();
        RedrawPanel(popupSlot);
    }
}

// Posted presses are routed only after the event itself has been handled, so a handler can post
// one without a panel being entered again in the middle of its work. OnChar and OnWheel drain the
// queue in the same way.
InputResult CVARNADlg::OnMouse(MouseEvent event, unsigned flags, Point clientPoint) {
    const InputResult result = RouteMouse(event, flags, clientPoint);
    DeliverPostedPresses();
    return result;
}

void CVARNADlg::PostLButtonDown(unsigned flags, Point clientPoint) {
    postedPresses_.push_back(PostedPress{flags, clientPoint});
}

void CVARNADlg::DeliverPostedPresses() {
    // A handler of a posted press may post again; those run in turn.
    while (!postedPresses_.empty()) {
        // Copied and removed before it is routed, because the handler may append to the vector and
        // so move its elements.
        const PostedPress press = postedPresses_.front();
        postedPresses_.erase(postedPresses_.begin());
        RouteMouse(MouseEvent::LButtonDown, press.flags, press.clientPoint);
    }
}

InputResult CVARNADlg::RouteMouse(MouseEvent event, unsigned flags, Point clientPoint) {
    const RouteRow* row = FindRoute(event);
    if (row == nullptr) return InputResult::Ignored;
    Point local = clientPoint;
    const int slot = HitTestPanel(local);
    if (event == MouseEvent::LButtonDown || event == MouseEvent::LButtonDblClk) {
        // Remembered after the button is up: the wheel, the list's navigation keys and the map
        // keys go by the panel pressed last. A press on bare frame stores -1, which none of them
        // accepts.
        lastPressedPanel_ = slot;
    }
    if (event == MouseEvent::Move) pointerSlot_ = slot;
    // The slot was found before any pop-up closes, so the press still reaches the panel that was
    // hit. A double-click closes nothing here.
    if (event == MouseEvent::LButtonDown) ClosePopupsOutside(slot);

    InputResult result = row->noPanel;
    // PanelAt gives null for -1, which leaves the row's noPanel result in place.
    if (Panel* panel = PanelAt(slot)) {
        switch (row->bySlot[slot]) {
            case Route::Handler:
                Dispatch(*panel, event, flags, local);
                result = InputResult::Delivered;
                break;
            case Route::DownHandler:
                panel->OnLButtonDown(flags, local);
                result = InputResult::Delivered;
                break;
            case Route::Ignored:
            case Route::Invalid:
                result = InputResult::Ignored;
                break;
        }
    }
    // Once the pointer is over another slot the room list gets no more moves and can't take its
    // own tip down.
    if (event == MouseEvent::Move && slot != kRoomListSlot && roomList_.IsTipVisible()) {
        roomList_.HideTip();
        RedrawPanel(kRoomListSlot);
    }
    return result;
}

// True while a panel that can hold an edit field owns the capture. The zone window is not among
// them, nor are the room list and the map, whose captures leave the keys to the other rules. True
// also means captureOwner_ is a valid index into panels_.
bool CVARNADlg::EditHoldsKeys() const {
    return IsOneOf(captureOwner_, {kAddBarSlot, kSettingsSlot, kCameraSlot, kUnitsSlot});
}

bool CVARNADlg::RoomListTakesKeys() const {
    return pointerSlot_ == kRoomListSlot || roomList_.Finding();
}

InputResult CVARNADlg::OnChar(unsigned code) {
    if (!EditHoldsKeys()) {
        if (!RoomListTakesKeys()) return InputResult::Ignored;
        roomList_.OnChar(code);
        return InputResult::Delivered;
    }
    panels_[captureOwner_]->OnChar(code);
    DeliverPostedPresses();
    return InputResult::Delivered;
}

// More generous than OnChar: navigation keys still reach the room list after the pointer has left
// it, as long as it was the last panel pressed.
InputResult CVARNADlg::OnNavKey(CRoomList::NavKey key) {
    if (EditHoldsKeys() || !(RoomListTakesKeys() || lastPressedPanel_ == kRoomListSlot)) {
        return InputResult::Ignored;
    }
    roomList_.OnNavKey(key);
    return InputResult::Delivered;
}

InputResult CVARNADlg::OnMapKey(MapKey key, bool shift) {
    // The map's keys once it or its toolbar was pressed last, unless a field
    // or the room list's find holds the keys.
    if (EditHoldsKeys() || RoomListTakesKeys() ||
        !IsOneOf(lastPressedPanel_, {kUnitMapSlot, kMapToolbarSlot})) {
        return InputResult::Ignored;
    }
    return unitMap_.OnKey(key, shift) ? InputResult::Delivered : InputResult::Ignored;
}

// While an edit field holds the keys, the list's find is left open and the result is false.
bool CVARNADlg::OnEscape() {
    return !EditHoldsKeys() && roomList_.CloseFind();
}

// The wheel goes to the panel pressed last, not to the one under the pointer. The division drops
// the remainder: 120 is passed on as 12, and 9 as 0.
InputResult CVARNADlg::OnWheel(int distance) {
    constexpr int kWheelDivisor = 10;
    if (!IsOneOf(lastPressedPanel_, {kRoomListSlot, kSettingsSlot, kCameraSlot, kUnitsSlot})) {
        return InputResult::DefaultHandling;
    }
    panels_[lastPressedPanel_]->OnWheel(distance / kWheelDivisor);
    DeliverPostedPresses();
    return InputResult::Delivered;
}

bool CVARNADlg::CaptionLocked() const {
    return IsOneOf(captureOwner_, {kCameraSlot, kUnitsSlot, kZonesSlot});
}

// Returns the room shown before, which lets ShowRoom see whether anything changed. Follow is
// called even for the same room, and RecheckLevelStream depends on that.
CHost* CVARNADlg::SetCurrentHost(CHost* host) {
    CHost* previous = currentHost_;
    currentHost_ = host;
    levels_.Follow(host);
    return previous;
}

void CVARNADlg::OpenUnitEntry() {
    settingsPanel_.OpenUnitEntry();
}

const CUnitIcon* CVARNADlg::ShownUnit() const {
    return settingsPanel_.UnitPage().ShownUnit();
}

bool CVARNADlg::FloatingWindowOpen() const {
    const FloatingWindow open = OpenWindow();
    return open != FloatingWindow::None && open != FloatingWindow::Invalid;
}

// Camera reports from any room but the current one are dropped, as are those that come while the
// camera window is closed.
bool CVARNADlg::CameraOpenFor(const CHost& host) const {
    return &host == currentHost_ && OpenWindow() == FloatingWindow::Camera;
}

// While a floating window is open the panels under it wait; the zone window
// follows its room.
void CVARNADlg::ReportsHandled(CHost& host, unsigned changes) {
    changes_.ReportsHandled(host);
    // UnitChanged leaves the room here when the levels of the shown unit change; that then counts
    // as a settings change for this batch of reports. The mark is taken once and cleared even if
    // it names another room.
    if (std::exchange(shownLevelsChangedIn_, nullptr) == &host) changes |= kSettingsChanged;
    const bool current = &host == currentHost_;
    if (!FloatingWindowOpen()) {
        if (changes & kRoomListChanged) RedrawRoomList();
        if ((changes & kSettingsChanged) && current) settingsPanel_.SetRoom(&host);
        if ((changes & kUnitMapChanged) && current) RefreshUnitMap();
        if (changes & (kSettingsChanged | kUnitMapChanged)) settingsPanel_.Redraw();
    }
    // Outside the test above because the zone window is itself a floating window; RefreshZones
    // checks that it is open and shows this room.
    if (changes & kZonesChanged) RefreshZones(host);
}

// The room list greys the room; the current room's map and pages then show
// it silent as well (lamps off, values marked). Under a floating window they
// wait, as for reports.
void CVARNADlg::WentOffline(CHost& host) {
    RedrawRoomList();
    if (&host != currentHost_ || FloatingWindowOpen()) return;
    RefreshUnitMap();
    settingsPanel_.Redraw();
}

// Only the unit on the settings page matters here. A level change is also noted for
// ReportsHandled, which redraws the settings panel once the batch is done.
void CVARNADlg::UnitChanged(CHost& host, CUnitIcon& unit, UnitChange what) {
    if (ShownUnit() != &unit) return;
    settingsPanel_.UnitPage().ShowUnit(&unit, &host);
    if (what == UnitChange::Levels) shownLevelsChangedIn_ = &host;
}

void CVARNADlg::UnitTypeReported(CHost& /*host*/, CUnitIcon& unit, int typeCode) {
    if (ShownUnit() == &unit) settingsPanel_.UnitPage().SetShownType(typeCode);
}

// The map of the current room shows zone membership: ask for it anew.
void CVARNADlg::PresenceListed(CHost& host) {
    if (&host == currentHost_) host.Send(protocol::cmd::GetZoneMembers());
}

void CVARNADlg::RegistrationListed(CHost& host) {
    if (OpenWindow() == FloatingWindow::Units) ReloadUnitsWindow(host);
}

void CVARNADlg::CameraConfigLine(CHost& host, std::string_view line) {
    if (CameraOpenFor(host)) cameraWnd_.OnConfigReport(line);
}

void CVARNADlg::CameraBinding(CHost& host, std::string_view unitIdText) {
    if (CameraOpenFor(host)) cameraWnd_.OnBindingReport(unitIdText);
}

void CVARNADlg::CameraMicOpened(CHost& host, std::string_view labelGbk, int unitId) {
    if (CameraOpenFor(host)) cameraWnd_.OnMicOpened(labelGbk, unitId);
}

void CVARNADlg::ManualIdModeChanged(CHost& /*host*/) {
    if (!FloatingWindowOpen()) settingsPanel_.Redraw();
}

// Setting the same room again changes nothing on screen but makes levels_ follow it anew.
void CVARNADlg::RecheckLevelStream(CHost& host) {
    if (&host == currentHost_) SetCurrentHost(&host);
}

void CVARNADlg::RefreshZones(CHost& host) {
    if (&host == currentHost_ && captureOwner_ == kZonesSlot) areaWnd_.Refresh();
}

// There is no separate flag for an open window: a floating window counts as open exactly while its
// slot owns the capture.
FloatingWindow CVARNADlg::OpenWindow() const {
    switch (captureOwner_) {
        case kCameraSlot:
            return FloatingWindow::Camera;
        case kUnitsSlot:
            return FloatingWindow::Units;
        case kZonesSlot:
            return FloatingWindow::Zones;
        default:
            return FloatingWindow::None;
    }
}

// The save may ask a question, and its dialog runs events, so Close can be entered again: such a
// call gets false while the first is at work, and true once it is done. The window is hidden only
// after the save, so the question still has its window behind it.
bool CVARNADlg::Close() {
    if (closeState_ == CloseState::Closing) return false;
    if (closeState_ == CloseState::Closed) return true;
    closeState_ = CloseState::Closing;
    rooms_.DisconnectAll();
    // Saving rooms never read would empty the file of them.
    if (!storedRoomsPending_ && MaySaveOverRoomsFile()) SaveOrAsk();
    window_.HideWindow();
    closeState_ = CloseState::Closed;
    return true;
}

void CVARNADlg::SaveOrAsk() {
    RoomDatabase database(messages_);
    // Taken once, so every retry writes the same list of rooms.
    const std::vector<StoredRoom> rooms = rooms_.StoredRooms();
    std::string reason;
    const auto saveAll = [&] {
        // The pictures follow the rooms: a room dropped from the file takes
        // its picture with it.
        std::string pictureReason;
        // A retry writes the rooms again even if only the pictures failed the time before.
        if (!database.Save(rooms, &reason)) return false;
        if (FloorPlanStore(database.Path()).Replace(rooms_.FloorPlans(), pictureReason)) {
            return true;
        }
        reason = "平面图未能保存（" + pictureReason + "）";
        return false;
    };
    while (!saveAll()) {
        if (dialogs_ == nullptr) {
            messages_.ShowMessage("无法保存房间和单元到文件“" + database.Path() + "”：" + reason,
                                  "保存失败");
            return;
        }
        // Any answer other than TryAgain gives up, and Close goes on without a saved file.
        if (dialogs_->AskSaveFailed(database.Path(), reason) != SaveFailedChoice::TryAgain) return;
    }
}

// After a failed load, the file is overwritten only if there are rooms to write and the operator
// agrees; with nobody to ask, it stays as it is.
bool CVARNADlg::MaySaveOverRoomsFile() {
    if (!storedRoomsUnread_) return true;
    // Nothing built since the failed load: the file keeps its rooms.
    if (rooms_.Count() == 0 || dialogs_ == nullptr) return false;
    return dialogs_->AskReplaceUnreadFile(RoomDatabase::kDefaultPath);
}

// Sorts the rooms whose link is closed by cause: those with a usable address failed to open a
// link, the others can't have one until their address is corrected. Each group gets one message at
// most.
void CVARNADlg::ReportUnlinkedRooms() {
    int unlinked = 0;
    int unusable = 0;
    std::string firstUnusable;
    for (int row = 0; row < rooms_.Count(); ++row) {
        const CHost& host = rooms_.HostAt(row);
        if (host.State() != CHost::LinkState::Closed) continue;
        std::string why;
        if (protocol::IsDeviceAddress(host.ip, 0, why)) {
            ++unlinked;
        } else if (unusable++ == 0) {
            // Names only the first such room; the count goes on for the rest.
            firstUnusable =
                "“" + gbk::ToUtf8(host.name) + "”（" + protocol::FormatIpv4(host.ip) + "）";
        }
    }
    if (unusable > 0) {
        messages_.ShowMessage("有 " + std::to_string(unusable) +
                                  " 个房间的地址不是设备可用的地址，如房间" + firstUnusable +
                                  "。这些房间不会连接，显示为离线；请改正它们的地址或删除它们。",
                              "地址不可用");
    }
    if (unlinked == 0) return;
    // Said once for all rooms rather than once per room: with thousands of
    // rooms the cause is the limit of open files.
    const bool overBudget = rooms_.Count() > rooms_.LinkLimit();
    // With 1200 rooms and a limit of 1000 the message gives the limit as the cause; with 800 rooms
    // it can only say that the limit of open files may have been reached.
    const std::string cause = overBudget ? "系统允许同时打开的文件数只够连接 " +
                                               std::to_string(rooms_.LinkLimit()) + " 个房间"
                                         : "可同时打开的文件数可能已达上限";
    messages_.ShowMessage("有 " + std::to_string(unlinked) + " 个房间无法建立连接（" + cause +
                              "），这些房间将显示为离线，关闭时照常保存。",
                          "网络错误");
}

// True when no other room holds the address. Otherwise the operator is told, and the false result
// stands for both rooms keeping what they have.
bool CVARNADlg::AcceptAddress(CHost& host, std::uint32_t address) {
    const CHost* other = rooms_.OtherRoomAt(host, address);
    if (other == nullptr) return true;
    const std::string text =
        "房间“" + gbk::ToUtf8(host.name) + "”（" + protocol::FormatIpv4(host.ip) +
        "）的中控报告了新地址 " + protocol::FormatIpv4(address) + "，但这个地址已属于房间“" +
        gbk::ToUtf8(other->name) +
        "”。两个房间都保留原来的地址和单元；请改正中控的地址，或删除其中一个房间。";
    messages_.ShowMessage(text, "地址冲突");
    return false;
}

void CVARNADlg::UnusableAddress(CHost& host, std::uint32_t address, std::string_view /*why*/) {
    // Worded from the fault itself, with the mask the dispatcher checked against.
    messages_.ShowMessage(
        UnusableReportedAddressText(gbk::ToUtf8(host.name), protocol::FormatIpv4(host.ip),
                                    protocol::FormatIpv4(address),
                                    protocol::DeviceAddressFault(address, host.state.mask)),
        "地址不可用");
}

void CVARNADlg::SetDialogHost(DialogHost* dialogs) {
    dialogs_ = dialogs;
    roomList_.SetDialogHost(dialogs);
    roomAddBar_.SetDialogHost(dialogs);
    settingsPanel_.SetDialogHost(dialogs);
    unitMap_.SetDialogHost(dialogs);
    unitManageWnd_.SetDialogHost(dialogs);
    cameraWnd_.SetDialogHost(dialogs);
}

// The current room is set first, because the panels' sources read currentHost_ when they are asked
// to show something.
void CVARNADlg::ShowRoom(CHost* host) {
    // The settings header names the current room: outside every panel.
    if (SetCurrentHost(host) != host) InvalidateAll();
    unitMap_.SetRoom(host);
    settingsPanel_.SetRoom(host);
    // A new room starts with no unit chosen.
    settingsPanel_.UnitPage().ShowUnit(nullptr, host);
}

void CVARNADlg::ShowUnit(CUnitIcon* unit, CHost* room, Entry entry) {
    settingsPanel_.UnitPage().ShowUnit(unit, room);
    if (entry == Entry::Open) {
        OpenUnitEntry();
    } else {
        settingsPanel_.Redraw();
    }
}

// The units window may be showing another room, whose list must not be replaced by this one's.
void CVARNADlg::ReloadUnitsWindow(CHost& host) {
    if (unitManageWnd_.Room() == &host) unitManageWnd_.Reload(host);
}

// The map's selection and the unit page both refer to the unit by address between events, so both
// have to let go of it when it is destroyed.
void CVARNADlg::UnitDestroyed(CHost& /*host*/, CUnitIcon& unit) {
    unitMap_.ForgetUnit(unit);
    settingsPanel_.UnitPage().ForgetUnit(unit);
}

void CVARNADlg::SetPointerShape(PointerShape shape) {
    window_.SetPointerShape(shape);
}

void CVARNADlg::MovePointerTo(Point clientPoint) {
    window_.MovePointerTo(clientPoint);
}

// Changing the owner redirects the mouse and the keys and changes what OpenWindow reports. The
// frame is told only when the lock really changes: going from the camera to the units window sends
// nothing, releasing either one frees it.
void CVARNADlg::SetCaptureOwner(int slot) {
    const bool wasLocked = CaptionLocked();
    captureOwner_ = slot;
    if (CaptionLocked() != wasLocked) {
        window_.SetFrameLock(CaptionLocked() ? FrameLock::Locked : FrameLock::Free);
    }
}

// Grabs the pointer at the platform window only; which panel gets the events is decided separately
// by SetCaptureOwner.
void CVARNADlg::CaptureMouse() {
    window_.GrabPointer();
}

void CVARNADlg::ReleaseMouse() {
    window_.ReleasePointer();
}

void CVARNADlg::RedrawPanel(int slot) {
    if (slot < 0 || slot >= kSlotCount) return;
    window_.Repaint(PanelRectAt(slot));
}

void CVARNADlg::InvalidateAll() {
    const Size size = ClientSize();
    window_.Repaint(Rect{0, 0, size.width, size.height});
}

void CVARNADlg::PaintOnWindow(const Rect& clientRect, const std::function<void(Canvas&)>& paint) {
    window_.PaintDirect(clientRect, paint);
}

Size CVARNADlg::ClientSize() const {
    return window_.ClientSize();
}

void CVARNADlg::RoomUnitsCleared(CHost& room) {
    // The records are gone: the map and an open units window show the room anew.
    if (&room == currentHost_) RefreshUnitMap();
    // Tied to the open window and not to currentHost_; ReloadUnitsWindow checks that it shows this
    // room.
    if (OpenWindow() == FloatingWindow::Units) ReloadUnitsWindow(room);
    InvalidateAll();
}

}  // namespace varna
