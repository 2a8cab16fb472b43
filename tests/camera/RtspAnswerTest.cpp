// What the remuxer reads before a stream starts is bounded: a loopback RTSP
// server answers DESCRIBE with a body announced as 2 GB and sends it for as
// long as the client reads.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>

#include "camera/RtspRemuxer.h"

namespace varna {
namespace {

constexpr std::int64_t kAnnouncedBodyBytes = 2'000'000'000;

// Answers OPTIONS, then DESCRIBE with kAnnouncedBodyBytes of body, and counts
// the body bytes the kernel took from it until the client hangs up.
class HugeAnswerServer {
  public:
    HugeAnswerServer() {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listenFd_, 1) != 0 ||
            ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
            return;
        }
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~HugeAnswerServer() {
        ::shutdown(listenFd_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(listenFd_);
    }
    int Port() const { return port_; }
    // Waits for the client to be gone.
    std::int64_t BodyBytesSent() {
        if (thread_.joinable()) thread_.join();
        return bodySent_;
    }

  private:
    void Serve() {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        std::string request;
        char buffer[4096];
        for (;;) {
            const std::size_t end = request.find("\r\n\r\n");
            if (end == std::string::npos) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            const std::string head = request.substr(0, end);
            request.erase(0, end + 4);
            const std::size_t cseqAt = head.find("CSeq: ");
            const std::string cseq =
                cseqAt == std::string::npos
                    ? "0"
                    : head.substr(cseqAt + 6, head.find("\r\n", cseqAt) - cseqAt - 6);
            if (head.starts_with("OPTIONS")) {
                Send(fd, "RTSP/1.0 200 OK\r\nCSeq: " + cseq +
                             "\r\nPublic: DESCRIBE, SETUP, PLAY, TEARDOWN\r\n\r\n");
                continue;
            }
            Send(fd, "RTSP/1.0 200 OK\r\nCSeq: " + cseq +
                         "\r\nContent-Type: application/sdp\r\nContent-Length: " +
                         std::to_string(kAnnouncedBodyBytes) + "\r\n\r\n");
            const std::string chunk(64 * 1024, 'v');
            while (bodySent_ < kAnnouncedBodyBytes) {
                const ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
                if (n <= 0) break;  // the client hung up
                bodySent_ += n;
            }
            break;
        }
        ::close(fd);
    }
    static void Send(int fd, const std::string& text) {
        ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    }

    int listenFd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::int64_t bodySent_ = 0;
};

TEST(RtspAnswer, HugeDescribeBodyFailsTheOpenAfterLittleIsRead) {
    HugeAnswerServer server;
    ASSERT_NE(server.Port(), 0);
    RtspRemuxer remuxer;
    const int fd = remuxer.Start("rtsp://127.0.0.1:" + std::to_string(server.Port()) + "/live/av1");
    ASSERT_GE(fd, 0);
    // The open fails: the stream ends without a byte.
    char byte = 0;
    EXPECT_EQ(::read(fd, &byte, 1), 0);
    // What went out is what the socket buffers hold, far from the announced
    // body and below what the process would allow itself to allocate.
    const std::int64_t sent = server.BodyBytesSent();
    EXPECT_LT(sent, static_cast<std::int64_t>(RtspRemuxer::kMaxAllocationBytes));
}

}  // namespace
}  // namespace varna
