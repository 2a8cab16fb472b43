// varna-ctl exporter: links every stored room and serves their state to a
// monitoring system over HTTP (/metrics, the Prometheus text format).
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CivetServer.h>
#include <prometheus/exposer.h>

#include "CommandSupport.h"
#include "Commands.h"
#include "CtlExit.h"
#include "FleetMetrics.h"
#include "link/LinkBudget.h"
#include "platform/Gbk.h"
#include "protocol/Ipv4.h"
#include "registry/RoomRegistry.h"
#include "snapshot/RoomSession.h"
#include "snapshot/RoomText.h"
#include "snapshot/ValueCatalog.h"

namespace varna::ctl {

namespace {

constexpr int kPublishMs = 1000;        // how often scrapes get a fresh picture
constexpr int kDatabaseCheckMs = 2000;  // how often the room list is looked at
constexpr int kManagementMode = 1;
// Timer ids within one owner; they must differ so that both timers can run for the same Exporter.
enum ExporterTimer { kPublishTimer = 1, kDatabaseTimer = 2 };

double UnixSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The database file's identity and age; a change means the room list may have.
struct FileStamp {
    // Device and inode catch a file replaced by rename, size and time one written in place. The
    // defaulted comparison covers all four fields.
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

bool StampOf(const std::string& path, FileStamp& out) {
    struct stat info {};
    // On failure out is left as it was.
    if (::stat(path.c_str(), &info) != 0) return false;
    out = {info.st_dev, info.st_ino, info.st_size,
           static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
    return true;
}

// One linked room (its host in the registry) and when it was last heard.
struct LinkedRoom {
    // Held through unique_ptr because the trace callback keeps a raw pointer to the object, which
    // must not move while the maps are rebuilt.
    StoredRoom stored;
    std::string name;     // UTF-8, converted once: a conversion per room and second is not free
    std::string address;  // dotted
    std::unique_ptr<RoomSession> session;
    std::optional<double> lastHeard;
};

class Exporter {
  public:
    Exporter(const CtlOptions& o, PollReactor& reactor)
        : options_(o),
          reactor_(reactor),
          rooms_(reactor, sink_, nullptr),
          metrics_(std::make_shared<FleetMetrics>()) {}
    ~Exporter() { reactor_.StopTimers(this); }

    std::shared_ptr<FleetMetrics> Metrics() const { return metrics_; }

    bool Start(int& code) {
        std::vector<StoredRoom> rooms;
        if (!LoadRooms(options_, rooms, code)) return false;
        StampOf(options_.databasePath, stamp_);
        Relink(rooms);
        // Published once before the timers start, so that the first scrape already finds the
        // rooms.
        Publish();
        reactor_.StartTimer(this, kPublishTimer, kPublishMs, [this] { Publish(); });
        reactor_.StartTimer(this, kDatabaseTimer, kDatabaseCheckMs, [this] { CheckDatabase(); });
        return true;
    }

  private:
    // Keeps the links of rooms still listed, links new ones and ends the
    // links of rooms that left the database.
    // A row sharing an address with an earlier one adds nothing: one room,
    // one link, under the earlier row's name.
    void Relink(std::vector<StoredRoom>& rooms) {
        std::map<std::uint32_t, std::unique_ptr<LinkedRoom>> next;
        for (StoredRoom& room : rooms) {
            const std::uint32_t ip = room.ip;
            if (next.count(ip) != 0) continue;
            auto old = linked_.find(ip);
            if (old != linked_.end()) {
                LinkedRoom& kept = *old->second;
                kept.stored = std::move(room);
                kept.name = gbk::ToUtf8(kept.stored.name);
                rooms_.Rename(rooms_.Find(kept.address), kept.stored.name);
                next.emplace(ip, std::move(old->second));
                linked_.erase(old);
                continue;
            }
            auto added = std::make_unique<LinkedRoom>();
            added->stored = std::move(room);
            added->name = gbk::ToUtf8(added->stored.name);
            added->address = protocol::FormatIpv4(ip);
            LinkedRoom* const self = added.get();
            added->session = StartSession(
                rooms_, added->stored,
                [self, ip](Traffic direction, const varna::Endpoint& peer, std::string_view) {
                    if (direction == Traffic::Received && peer.address == ip) {
                        self->lastHeard = UnixSeconds();
                    }
                });
            next.emplace(ip, std::move(added));
        }
        // What is left of the old list left the database: each session ends
        // (the room is asked to stop reporting) before its host goes.
        for (auto& [ip, gone] : linked_) {
            const std::string address = gone->address;
            gone.reset();
            rooms_.Remove(rooms_.Find(address));
        }
        linked_ = std::move(next);
    }

    void CheckDatabase() {
        FileStamp now;
        // A file that cannot be examined leaves the present list in place, just like an unchanged
        // one.
        if (!StampOf(options_.databasePath, now) || now == stamp_) return;
        std::vector<StoredRoom> rooms;
        int code = 0;
        // A window saving at this moment: the old list stays until the next look.
        if (!LoadRooms(options_, rooms, code)) return;
        // Stored only after a successful load, so a failed one is tried again. The stamp was taken
        // before loading, so a write during the load shows up as a change at the next look.
        stamp_ = now;
        Relink(rooms);
        std::cerr << "varna-ctl: " << options_.databasePath << " changed; " << linked_.size()
                  << " room(s) linked\n";
        Publish();
    }

    void Publish() {
        std::vector<RoomMetrics> rooms;
        rooms.reserve(linked_.size());
        for (const auto& [ip, room] : linked_) rooms.push_back(MetricsOf(*room));
        metrics_->Update(std::move(rooms));
    }

    static RoomMetrics MetricsOf(const LinkedRoom& room) {
        const RoomSession& s = *room.session;
        const CHost& host = s.Host();
        RoomMetrics m;
        m.name = room.name;
        m.address = room.address;
        m.up = host.Synced();
        m.lastSeenSeconds = room.lastHeard;
        // The Seen checks keep defaults of the host's state from being published as reported
        // values; what was not seen stays unset or empty.
        if (s.Log().Seen(std::string(keys::kRegistered))) {
            m.unitsRegistered = static_cast<int>(host.units.RegisteredUnits().size());
        }
        m.unitsPlaced = static_cast<int>(room.stored.units.size());
        // Open channels are the non-null entries; each comparison adds 0 or 1.
        for (const CUnitIcon* unit : host.state.openChannels) m.openMicrophones += unit != nullptr;
        if (s.Log().Seen(std::string(keys::kVersion)))
            m.version = EncodeRoomText(host.state.version);
        if (s.Log().Seen(std::string(keys::kDevMode))) {
            const bool management = host.state.devMode == kManagementMode;
            m.mode = management ? "management" : "unit";
            // The id depends on the mode, so without a reported mode both labels stay empty.
            const std::string_view idKey = management ? keys::kHostId : keys::kUnitId;
            if (s.Log().Seen(std::string(idKey))) {
                m.deviceId = std::to_string(management ? host.state.devId : host.state.unitId);
            }
        }
        return m;
    }

    const CtlOptions& options_;
    PollReactor& reactor_;
    StderrSink sink_;
    RoomRegistry rooms_;  // the hosts; before linked_, whose sessions watch them
    std::shared_ptr<FleetMetrics> metrics_;
    // The sessions, by address in network order (the order of the series).
    std::map<std::uint32_t, std::unique_ptr<LinkedRoom>> linked_;
    FileStamp stamp_;
};

// The HTTP server's limits. Its workers are a fixed pool and a connection
// holds one from accept until close, so a client that connects and sends
// nothing, or sends its request a byte at a time, takes a worker for as long as
// the server lets it. Measured here: the request time limit bounds the whole
// request header from the first read, not each read (a client sending one byte
// every 0.1 s, 1 s or 5 s is dropped 3 s after it connected), and the default
// is 30 s. A scraper sends its request at once, so 3 s is generous (a header
// lost once and sent again still arrives) and stays well below a scrape's own
// time limit (10 s by default): even when every worker is held, a scrape waits
// at most that long for one. 32 workers leave many to spare beside a handful of
// stray clients; an idle worker costs a thread blocked on a condition variable.
// Kept-alive connections would hold workers between scrapes, so they are off.
// "linger_timeout_ms" stays unset on purpose: with a linger time, closing a
// connection waits for a client that does not read its answer.
constexpr int kServerWorkers = 32;
constexpr int kRequestTimeoutMs = 3000;
constexpr const char* kMetricsPath = "/metrics";

std::vector<std::string> ServerOptions(const std::string& listen) {
    return {
        "listening_ports",    listen,
        "num_threads",        std::to_string(kServerWorkers),
        "request_timeout_ms", std::to_string(kRequestTimeoutMs),
        "enable_keep_alive",  "no",
    };
}

// HEAD /metrics answers as GET does, headers only; the library answers GET
// alone and would send 404. Called by the server before its own handlers:
// returning 0 leaves the request to them.
int AnswerHead(mg_connection* connection) {
    const mg_request_info* request = mg_get_request_info(connection);
    if (request == nullptr || request->request_method == nullptr || request->local_uri == nullptr)
        return 0;
    if (std::strcmp(request->request_method, "HEAD") != 0) return 0;
    if (std::strcmp(request->local_uri, kMetricsPath) != 0) return 0;
    // No length: it would take collecting every series to know it.
    mg_printf(connection,
              "HTTP/1.1 200 OK\r\n"
              "Content-Type: text/plain; charset=utf-8\r\n"
              "Connection: close\r\n\r\n");
    constexpr int kAnsweredStatus = 200;
    return kAnsweredStatus;
}

}  // namespace

int RunExporter(const CtlOptions& o) {
    InstallStopHandler();
    // One descriptor per room: the usual soft limit would leave rooms unlinked.
    LinkBudget::RaiseOpenFileLimit();
    PollReactor reactor;
    Exporter exporter(o, reactor);
    int code = kExitOk;
    if (!exporter.Start(code)) return code;
    // The HTTP server binds where it is told and nowhere else.
    // Made before the server, so it outlives it whatever the library keeps.
    CivetCallbacks callbacks;
    callbacks.begin_request = AnswerHead;
    std::unique_ptr<prometheus::Exposer> exposer;
    try {
        exposer = std::make_unique<prometheus::Exposer>(ServerOptions(o.listen), &callbacks);
    } catch (const std::exception& e) {
        return Fail(kExitUsage, "cannot listen on " + o.listen + ": " + e.what());
    }
    exposer->RegisterCollectable(exporter.Metrics(), kMetricsPath);
    std::cerr << "varna-ctl: serving /metrics on " << o.listen << "\n";
    reactor.Run(StopFlag());
    return kExitOk;
}

}  // namespace varna::ctl
