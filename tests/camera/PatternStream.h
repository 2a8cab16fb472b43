#pragma once

// The test pattern served over RTSP by serve_pattern.sh (VLC's own stream
// output) inside the caller's private network namespace, and how to read the
// pattern back from pixels: used by the stream test and the latency bench.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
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
inline constexpr int kPatternBits = 10;
inline constexpr int kPatternBitWidth = 32;
inline constexpr int kPatternBandHeight = 40;
inline constexpr int kPatternFps = 25;

// The server process, ended (by its own id) when this goes.
class PatternServer {
  public:
    // script: serve_pattern.sh; dir: where the clip is kept between runs.
    bool Start(const std::string& script, const std::string& dir) {
        pid_ = ::fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            ::setenv("HOME", "/tmp", 1);
            ::execl(script.c_str(), script.c_str(), dir.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The clip is made on the first run (tens of seconds on a busy machine).
        for (int i = 0; i < 1200; ++i) {
            if (Listening()) return true;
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

    static bool Listening() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(554);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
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

// Frame number burnt into the band, or -1 when the picture is no pattern.
inline int PatternFrame(const QImage& surface) {
    if (!ShowsPattern(surface)) return -1;
    const PatternPlacement p = PatternPlacement::Fit(surface.width(), surface.height());
    int n = 0;
    for (int bit = 0; bit < kPatternBits; ++bit) {
        const QRgb c = surface.pixel(
            p.At(bit * kPatternBitWidth + kPatternBitWidth / 2, kPatternBandHeight / 2));
        if (qGray(c) > 128) n |= 1 << bit;
    }
    return n;
}

}  // namespace varna::test
