#pragma once

// The test pattern served over RTSP by serve_pattern.sh (VLC's own stream
// output) inside the caller's private network namespace, and how to read the
// pattern back from pixels: used by the stream test and the latency bench.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace varna::test {

inline constexpr char kPatternUrlHost[] = "127.0.0.1";
inline constexpr int kPatternWidth = 320;
inline constexpr int kPatternHeight = 240;
inline constexpr int kPatternFps = 25;
inline constexpr int kPatternKeyIntervalMs = 1000;
// The band: the frame's creation time (wall clock, milliseconds modulo
// kStampModulo) in two rows of kStampBitsPerRow blocks.
inline constexpr int kStampBits = 16;
inline constexpr int kStampModulo = 1 << kStampBits;
inline constexpr int kStampBitsPerRow = 8;
inline constexpr int kStampBitWidth = 40;
inline constexpr int kStampBitHeight = 20;

// The server process, ended (by its own id) when this goes.
class PatternServer {
  public:
    // script: serve_pattern.sh; dir: where it writes its errors.
    bool Start(const std::string& script, const std::string& dir) {
        pid_ = ::fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            ::setenv("HOME", "/tmp", 1);
            ::execl(script.c_str(), script.c_str(), dir.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Bounded generously for a busy machine.
        for (int i = 0; i < 300; ++i) {
            if (Describes()) return true;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    ~PatternServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // The server describes the stream once its live source has started;
    // before that it listens but refuses the stream.
    static bool Describes() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(554);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool ok = false;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            const std::string request =
                "DESCRIBE rtsp://127.0.0.1:554/live/av1 RTSP/1.0\r\nCSeq: 1\r\n\r\n";
            timeval timeout{2, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            char answer[64] = {};
            if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
                    static_cast<ssize_t>(request.size()) &&
                ::recv(fd, answer, sizeof answer - 1, 0) > 0)
                ok = std::string(answer).starts_with("RTSP/1.0 200");
        }
        ::close(fd);
        return ok;
    }

  private:
    pid_t pid_ = -1;
};

// Where the pattern lies inside a surface of the given size: libVLC scales
// it to fit, keeping its aspect, centred.
struct PatternPlacement {
    double scale = 1;
    double left = 0;
    double top = 0;
    static PatternPlacement Fit(int surfaceWidth, int surfaceHeight) {
        PatternPlacement p;
        const double sx = double(surfaceWidth) / kPatternWidth;
        const double sy = double(surfaceHeight) / kPatternHeight;
        p.scale = sx < sy ? sx : sy;
        p.left = (surfaceWidth - kPatternWidth * p.scale) / 2;
        p.top = (surfaceHeight - kPatternHeight * p.scale) / 2;
        return p;
    }
    QPoint At(int x, int y) const { return QPoint(int(left + x * scale), int(top + y * scale)); }
};

inline bool IsRed(QRgb c) {
    return qRed(c) > 170 && qGreen(c) < 90 && qBlue(c) < 90;
}
inline bool IsBlue(QRgb c) {
    return qBlue(c) > 170 && qRed(c) < 90 && qGreen(c) < 90;
}

// The red and blue halves show where the pattern should be.
inline bool ShowsPattern(const QImage& surface) {
    const PatternPlacement p = PatternPlacement::Fit(surface.width(), surface.height());
    const int ys[] = {80, 140, 200};
    for (int y : ys) {
        if (!IsRed(surface.pixel(p.At(60, y))) || !IsRed(surface.pixel(p.At(120, y)))) return false;
        if (!IsBlue(surface.pixel(p.At(200, y))) || !IsBlue(surface.pixel(p.At(260, y))))
            return false;
    }
    return true;
}

// The stamp in the band, read through luma(x, y) (pattern coordinates,
// grey 0-255).
template <typename Luma>
int ReadStamp(const Luma& luma) {
    int stamp = 0;
    for (int bit = 0; bit < kStampBits; ++bit) {
        const int x = (bit % kStampBitsPerRow) * kStampBitWidth + kStampBitWidth / 2;
        const int y = (bit / kStampBitsPerRow) * kStampBitHeight + kStampBitHeight / 2;
        if (luma(x, y) > 128) stamp |= 1 << bit;
    }
    return stamp;
}

// The stamp of the frame a surface shows, or -1 when it shows no pattern.
inline int PatternStamp(const QImage& surface) {
    if (!ShowsPattern(surface)) return -1;
    const PatternPlacement p = PatternPlacement::Fit(surface.width(), surface.height());
    return ReadStamp([&](int x, int y) { return qGray(surface.pixel(p.At(x, y))); });
}

// How long ago a stamp was made, given the wall clock in milliseconds.
inline int StampAgeMs(int stamp, long long nowMs) {
    return static_cast<int>(((nowMs - stamp) % kStampModulo + kStampModulo) % kStampModulo);
}

}  // namespace varna::test
