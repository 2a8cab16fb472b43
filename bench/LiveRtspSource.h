/*
 * Runs a test camera on loopback: an encoder child process sends RTP and RTCP to two local
 * sockets, and threads in this process pass the packets on to RTSP clients. LiveRtspSource::Start
 * binds the sockets, launches the encoder, waits for its session description and only then starts
 * a forwarding and an accepting thread. Each accepted connection gets its own thread, which
 * collects bytes and lets Answer() consume them request by request. PLAY puts the client on a list
 * shared with the forwarder under a mutex; TEARDOWN or the end of the connection takes it off.
 * Stop() raises a flag that the loops poll, joins the threads and then ends the encoder.
 */
#pragma once

// A live low-delay camera for the preview bench, inside the caller's private
// network namespace: ffmpeg draws the stamped test pattern (PatternStream.h)
// and encodes it as a camera does (no B-frames, zero-latency tuning, a key
// frame every second) straight to RTP on loopback; a small RTSP server in
// this process hands those packets to every client that plays
// rtsp://127.0.0.1:554/..., over UDP or interleaved in the RTSP connection,
// with the encoder's sender reports as a camera sends them.
// The server forwards each packet as it arrives and keeps none, so the
// clients see the encoder's own delay and nothing more.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <list>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PatternStream.h"

namespace varna::bench {

// A child process, ended by its own id when this goes.
class ChildProcess {
  public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { Stop(); }

    // Output to logPath; no standard input.
    bool Start(const std::vector<std::string>& args, const std::string& logPath) {
        // True means only that the fork worked. If the program cannot be executed, the child exits
        // with 127 and the caller has to notice by other means, as LiveRtspSource does when no
        // description appears.
        pid_ = ::fork();
        if (pid_ < 0) return false;
        // The child does not leave this block: execvp replaces it, or _exit ends it without
        // running the destructors and exit handlers it copied from the parent.
        if (pid_ == 0) {
            const int in = ::open("/dev/null", O_RDONLY);
            const int out = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (in >= 0) ::dup2(in, 0);
            if (out >= 0) {
                ::dup2(out, 1);
                ::dup2(out, 2);
            }
            // execvp wants a null-terminated array of char pointers. They point into args, which
            // stays alive until the call.
            std::vector<char*> argv;
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        return true;
    }
    bool Running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
    // Asks the child to end, then blocks until it has, which also reaps it. Setting pid_ to -1
    // makes a second call, such as the destructor's, do nothing.
    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
};

// A socket descriptor, closed when this goes.
class Fd {
  public:
    // -1 stands for no descriptor. Copying is deleted because two owners would close the same
    // number twice.
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int Get() const { return fd_; }

  private:
    int fd_;
};

inline sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Returns a descriptor that the caller must close, or -1. SO_REUSEADDR has to be set before bind;
// it lets a new run take the TCP port while old connections still linger in TIME_WAIT.
inline int BoundSocket(int type, int port) {
    const int fd = ::socket(AF_INET, type, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in a = Loopback(port);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class LiveRtspSource {
  public:
    static constexpr int kRtspPort = 554;
    LiveRtspSource() = default;
    LiveRtspSource(const LiveRtspSource&) = delete;
    LiveRtspSource& operator=(const LiveRtspSource&) = delete;
    ~LiveRtspSource() { Stop(); }

    // dir: where the encoder's log and session description go.
    bool Start(const std::string& dir) {
        // Port 554 for an unprivileged server: this namespace only.
        std::ofstream("/proc/sys/net/ipv4/ip_unprivileged_port_start") << 0;
        // The inputs are bound before the encoder starts, so its first packets have a socket to
        // wait in. RTCP uses the port after RTP: 15004 and 15005 for input, 15006 and 15007 for
        // output.
        listen_ = std::make_unique<Fd>(BoundSocket(SOCK_STREAM, kRtspPort));
        rtpIn_ = std::make_unique<Fd>(BoundSocket(SOCK_DGRAM, kEncoderPort));
        rtcpIn_ = std::make_unique<Fd>(BoundSocket(SOCK_DGRAM, kEncoderPort + 1));
        rtpOut_ = std::make_unique<Fd>(BoundSocket(SOCK_DGRAM, kServerPort));
        rtcpOut_ = std::make_unique<Fd>(BoundSocket(SOCK_DGRAM, kServerPort + 1));
        // The || chain reaches listen() only when all five descriptors are valid.
        if (listen_->Get() < 0 || rtpIn_->Get() < 0 || rtcpIn_->Get() < 0 || rtpOut_->Get() < 0 ||
            rtcpOut_->Get() < 0 || ::listen(listen_->Get(), 8) != 0) {
            std::fprintf(stderr, "live source: cannot bind its ports\n");
            return false;
        }
        const std::string sdpPath = dir + "/pattern.sdp";
        // A description left by an earlier run would end the wait below at once, with details of
        // the wrong stream.
        std::remove(sdpPath.c_str());
        if (!encoder_.Start(EncoderArgs(sdpPath), dir + "/encoder.log")) return false;
        // ffmpeg writes the description once its encoder is open.
        for (int i = 0; i < 100 && sdp_.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            sdp_ = ServedDescription(sdpPath);
        }
        // The encoder may still be running here; Stop() or the destructor ends it.
        if (sdp_.empty()) {
            std::fprintf(stderr, "live source: no session description (see %s/encoder.log)\n",
                         dir.c_str());
            return false;
        }
        // Started last: sdp_ is complete by now and does not change again, so the session threads
        // read it without a lock.
        forwarder_ = std::thread([this] { Forward(); });
        acceptor_ = std::thread([this] { Accept(); });
        return true;
    }

    // The acceptor is joined first because it alone adds to sessions_; after that the vector can
    // be walked without a lock. A repeated call finds nothing joinable and no child. stop_ is not
    // cleared again, so an object serves for one Start only.
    void Stop() {
        stop_ = true;
        if (acceptor_.joinable()) acceptor_.join();
        if (forwarder_.joinable()) forwarder_.join();
        for (std::thread& t : sessions_)
            if (t.joinable()) t.join();
        sessions_.clear();
        encoder_.Stop();
    }

  private:
    static constexpr int kEncoderPort = 15004;
    static constexpr int kServerPort = 15006;
    // The longest a loop sits in poll before it looks at stop_ again.
    static constexpr int kPollMs = 100;
    // Goes to the encoder and into the served m=video line; the two must agree or clients could
    // not match the packets to the description.
    static constexpr int kPayloadType = 96;
    static constexpr int kPacketBytes = 1200;

    // Shared by the session thread and, while playing, the list in playing_. SETUP fills in the
    // transport fields and PLAY then publishes the client under clientsMutex_. Serve() closes the
    // connection, not this struct.
    struct Client {
        int rtsp = -1;
        bool interleaved = false;
        sockaddr_in rtp{}, rtcp{};
        std::mutex send;  // interleaved packets and answers share the connection
    };

    static std::vector<std::string> EncoderArgs(const std::string& sdpPath) {
        using namespace varna::test;
        const int fps = kPatternFps;
        const std::string size =
            std::to_string(kPatternWidth) + "x" + std::to_string(kPatternHeight);
        const int half = kPatternWidth / 2;
        // Red on the left, blue on the right, and across the top a black band two stamp rows high,
        // on which the white bits are drawn.
        std::string graph = "color=c=red:s=" + size + ":r=" + std::to_string(fps) +
                            ",drawbox=x=" + std::to_string(half) +
                            ":y=0:w=" + std::to_string(half) +
                            ":h=" + std::to_string(kPatternHeight) + ":color=blue:t=fill" +
                            ",drawbox=x=0:y=0:w=" + std::to_string(kPatternWidth) +
                            ":h=" + std::to_string(2 * kStampBitHeight) + ":color=black:t=fill";
        // Stamped with the wall clock (microseconds) while the bits are
        // drawn, then renumbered for the encoder.
        graph += ",settb=1/1000000,setpts=RTCTIME";
        // Bit k of the time in milliseconds, lowest bit first, laid out row by row from the left.
        // At 5 ms the tests give 1, 0, 1 for k = 0, 1, 2, so boxes 0 and 2 are white. The single
        // quotes keep the commas inside mod() and pow() from ending the filter.
        for (int k = 0; k < kStampBits; ++k)
            graph += ",drawbox=x=" + std::to_string((k % kStampBitsPerRow) * kStampBitWidth) +
                     ":y=" + std::to_string(k / kStampBitsPerRow * kStampBitHeight) +
                     ":w=" + std::to_string(kStampBitWidth) +
                     ":h=" + std::to_string(kStampBitHeight) +
                     ":color=white:t=fill:enable='mod(floor(t*1000/pow(2," + std::to_string(k) +
                     ")),2)'";
        // Frame N gets time N / fps, so the encoder sees an even rate. At 25 frames a second,
        // frame 50 lands at 2 s whatever the wall clock said.
        graph += ",setpts=N/(" + std::to_string(fps) + "*TB),format=yuv420p";
        // Multiplied before dividing so that an interval under a second does not become zero: 25
        // frames a second and 500 ms give 12.
        const std::string gop = std::to_string(fps * kPatternKeyIntervalMs / 1000);
        // -re paces the generated frames in real time. Equal -g and -keyint_min, with scene cut
        // detection off, keep the key frames at a fixed distance.
        return {"ffmpeg",
                "-v",
                "error",
                "-nostdin",
                "-re",
                "-f",
                "lavfi",
                "-i",
                graph,
                "-c:v",
                "libx264",
                "-preset",
                "veryfast",
                "-tune",
                "zerolatency",
                "-g",
                gop,
                "-keyint_min",
                gop,
                "-sc_threshold",
                "0",
                "-bf",
                "0",
                "-f",
                "rtp",
                "-payload_type",
                std::to_string(kPayloadType),
                "-sdp_file",
                sdpPath,
                "rtp://127.0.0.1:" + std::to_string(kEncoderPort) +
                    "?pkt_size=" + std::to_string(kPacketBytes)};
    }

    // ffmpeg's description with the port left to SETUP and a control URL.
    static std::string ServedDescription(const std::string& path) {
        // A file that does not exist yet yields no lines and so an empty result, which tells
        // Start() to go on waiting.
        std::ifstream in(path);
        std::string line, out;
        bool media = false;
        while (std::getline(in, line)) {
            // Dropped here because each line gets its own "\r\n" below.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.starts_with("m=video")) {
                line = "m=video 0 RTP/AVP " + std::to_string(kPayloadType);
                media = true;
            }
            out += line + "\r\n";
            // Follows the m= line so that it belongs to the video section. Clients join track0 to
            // the Content-Base from DESCRIBE to form their SETUP address.
            if (line.starts_with("m=video")) out += "a=control:track0\r\n";
        }
        return media ? out : std::string();
    }

    void Accept() {
        while (!stop_) {
            pollfd p{listen_->Get(), POLLIN, 0};
            if (::poll(&p, 1, kPollMs) <= 0) continue;
            const int fd = ::accept(listen_->Get(), nullptr, nullptr);
            if (fd < 0) continue;
            auto client = std::make_shared<Client>();
            client->rtsp = fd;
            // The lambda's copy of the pointer keeps the client alive as long as its thread needs
            // it. Threads of finished connections stay in the vector until Stop() joins them.
            sessions_.emplace_back([this, client] { Serve(client); });
        }
    }

    // Every packet from the encoder goes to every playing client, at once.
    void Forward() {
        char packet[2048];
        while (!stop_) {
            pollfd p[2] = {{rtpIn_->Get(), POLLIN, 0}, {rtcpIn_->Get(), POLLIN, 0}};
            if (::poll(p, 2, kPollMs) <= 0) continue;
            // The index serves three ends: 0 is RTP and 1 is RTCP in the poll array, in the choice
            // of output socket, and as the interleaved channel number.
            for (int channel = 0; channel < 2; ++channel) {
                if ((p[channel].revents & POLLIN) == 0) continue;
                // Received behind four free bytes, so Send() can write the interleaved header in
                // place without copying the payload.
                const ssize_t n = ::recv(p[channel].fd, packet + 4, sizeof packet - 4, 0);
                if (n > 0) Send(channel, packet, size_t(n));
            }
        }
    }

    // packet: four bytes free for the interleaved header, then n bytes.
    void Send(int channel, char* packet, size_t n) {
        // Interleaved framing: a dollar sign, the channel, then the length with the high byte
        // first. 1200 bytes give 0x04 and 0xB0. UDP clients are sent the data from packet + 4,
        // without this header.
        packet[0] = '$';
        packet[1] = char(channel);
        packet[2] = char((n >> 8) & 0xff);
        packet[3] = char(n & 0xff);
        // UDP packets leave from the ports that SETUP announced as server_port.
        const int out = channel == 0 ? rtpOut_->Get() : rtcpOut_->Get();
        // Held for the whole round, so a client cannot be taken off the list and have its
        // connection closed while a packet is being sent to it.
        std::lock_guard lock(clientsMutex_);
        for (const std::shared_ptr<Client>& c : playing_) {
            if (c->interleaved) {
                std::lock_guard send(c->send);
                ::send(c->rtsp, packet, n + 4, MSG_NOSIGNAL | MSG_DONTWAIT);
            } else {
                const sockaddr_in& to = channel == 0 ? c->rtp : c->rtcp;
                ::sendto(out, packet + 4, n, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            }
        }
    }

    // Value of the first line that starts with name and a colon, without leading spaces; empty
    // when there is none. For "CSeq: 3" the colon is at 4 and the value starts at 6.
    static std::string Header(const std::string& request, const std::string& name) {
        std::istringstream in(request);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 &&
                line[name.size()] == ':') {
                const size_t v = line.find_first_not_of(' ', name.size() + 1);
                return v == std::string::npos ? std::string() : line.substr(v);
            }
        }
        return {};
    }

    // One RTSP connection: answers until the client goes or the bench ends.
    void Serve(const std::shared_ptr<Client>& c) {
        // Kept across reads, since TCP may deliver half a request or several at once.
        std::string buffer;
        char chunk[4096];
        while (!stop_) {
            pollfd p{c->rtsp, POLLIN, 0};
            if (::poll(&p, 1, kPollMs) <= 0) continue;
            const ssize_t n = ::recv(c->rtsp, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            buffer.append(chunk, size_t(n));
            // One read can hold several requests or reports; Answer() takes one off the front each
            // time until only an unfinished rest remains.
            while (Answer(c, buffer)) {
            }
        }
        {
            // Off the list before the close: the forwarder could otherwise write to a descriptor
            // number that the system has already given to another connection.
            std::lock_guard lock(clientsMutex_);
            playing_.remove(c);
        }
        ::close(c->rtsp);
    }

    // Answers the first whole request in buffer (skipping the client's
    // interleaved reports); false when none is whole yet.
    bool Answer(const std::shared_ptr<Client>& c, std::string& buffer) {
        if (!buffer.empty() && buffer[0] == '$') {
            if (buffer.size() < 4) return false;
            // The casts through uint8_t stop a byte above 0x7f from turning negative where char is
            // signed. Bytes 0x00 and 0xC8 give 4 + 200 = 204 to skip.
            const size_t length = 4 + ((size_t(uint8_t(buffer[2])) << 8) | uint8_t(buffer[3]));
            if (buffer.size() < length) return false;
            buffer.erase(0, length);
            return true;
        }
        const size_t end = buffer.find("\r\n\r\n");
        if (end == std::string::npos) return false;
        const std::string request = buffer.substr(0, end + 4);
        buffer.erase(0, end + 4);
        // "METHOD url RTSP/1.0"; anything else is answered with 400.
        const size_t space = request.find(' ');
        // For "PLAY u RTSP/1.0" the spaces are at 4 and 6, giving method "PLAY" and url "u". With
        // fewer than two spaces both stay empty.
        const size_t urlEnd = space == std::string::npos ? space : request.find(' ', space + 1);
        const std::string method = urlEnd == std::string::npos ? "" : request.substr(0, space);
        const std::string url =
            urlEnd == std::string::npos ? "" : request.substr(space + 1, urlEnd - space - 1);
        // Starts out as a success; the branches below either add headers or replace the whole head
        // with an error. CSeq is echoed so the client can pair the answer with its request.
        std::string head = "RTSP/1.0 200 OK\r\nCSeq: " + Header(request, "CSeq") + "\r\n";
        std::string body;
        if (method == "OPTIONS") {
            head += "Public: OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN, GET_PARAMETER\r\n";
        } else if (method == "DESCRIBE") {
            body = sdp_;
            // The slash at the end makes the relative name track0 resolve below the url instead of
            // replacing its last part.
            head += "Content-Base: " + url + "/\r\nContent-Type: application/sdp\r\n";
        } else if (method == "SETUP") {
            const std::string transport = Header(request, "Transport");
            if (transport.find("TCP") != std::string::npos) {
                c->interleaved = true;
                head += "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n";
            } else {
                const size_t at = transport.find("client_port=");
                if (at == std::string::npos) {
                    head =
                        "RTSP/1.0 461 Unsupported Transport\r\nCSeq: " + Header(request, "CSeq") +
                        "\r\n";
                } else {
                    // 12 is the length of "client_port=", and atoi stops at the dash:
                    // "client_port=5000-5001" gives 5000 for RTP and 5001 for RTCP. Packets go to
                    // loopback, so a UDP client must run in the same network namespace.
                    const int port = std::atoi(transport.c_str() + at + 12);
                    c->rtp = Loopback(port);
                    c->rtcp = Loopback(port + 1);
                    head += "Transport: RTP/AVP;unicast;" + transport.substr(at) +
                            ";server_port=" + std::to_string(kServerPort) + "-" +
                            std::to_string(kServerPort + 1) + "\r\n";
                }
            }
            // The same id for every client: state belongs to the connection, and the id is not
            // read back from later requests.
            head += "Session: 1;timeout=60\r\n";
        } else if (method == "PLAY") {
            head += "Session: 1\r\nRange: npt=0.000-\r\n";
        } else if (method == "TEARDOWN") {
            head += "Session: 1\r\n";
        } else if (method.empty()) {
            head = "RTSP/1.0 400 Bad Request\r\nCSeq: " + Header(request, "CSeq") + "\r\n";
        } else if (method != "GET_PARAMETER" && method != "SET_PARAMETER") {
            head = "RTSP/1.0 405 Method Not Allowed\r\nCSeq: " + Header(request, "CSeq") + "\r\n";
        }
        // The length is sent even when it is 0, so the client knows that no body follows the blank
        // line.
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        {
            // Keeps the forwarder from putting an interleaved packet into the middle of this
            // answer.
            std::lock_guard send(c->send);
            ::send(c->rtsp, head.data(), head.size(), MSG_NOSIGNAL);
        }
        // Locked only after the send lock is released, because Send() takes clientsMutex_ first
        // and the client's lock second; nesting them the other way round here could deadlock.
        // Joining the list after the answer also means the client sees the reply to its first PLAY
        // before any media.
        std::lock_guard lock(clientsMutex_);
        if (method == "PLAY") playing_.push_back(c);
        if (method == "TEARDOWN") playing_.remove(c);
        return true;
    }

    // Closed when the members are destroyed, which is after the destructor's Stop() has joined the
    // threads that use them.
    std::unique_ptr<Fd> listen_, rtpIn_, rtcpIn_, rtpOut_, rtcpOut_;
    ChildProcess encoder_;
    std::string sdp_;
    std::atomic<bool> stop_{false};
    std::thread acceptor_, forwarder_;
    std::vector<std::thread> sessions_;  // the acceptor's alone until Stop
    // Guards playing_, which the session threads change and the forwarder walks.
    std::mutex clientsMutex_;
    std::list<std::shared_ptr<Client>> playing_;
};

}  // namespace varna::bench
