#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace varna {

// Opens an RTSP stream with libavformat on a worker thread and writes it,
// remuxed to MPEG-TS without transcoding, into a local stream socket whose
// other end a player reads. Network reads never happen on the caller's
// thread, and nothing the caller does waits for the network: opening and
// reading are bounded by timeouts, and a stop only asks the worker to end.
//
//   Start(url) -> read end (a socket the remuxer owns)
//   Interrupt()-> worker told to end; the reader sees the end of the stream
//   Stop()     -> Interrupt, read end closed; a worker still inside
//                 a network call is joined later (next Start or destruction)
class RtspRemuxer {
  public:
    // How long opening may take, and how long a stream may go silent.
    static constexpr int kOpenTimeoutMs = 5000;
    static constexpr int kSilenceTimeoutMs = 3000;
    // The largest single allocation the stream libraries may make in this
    // process. libavformat takes an RTSP answer's Content-Length as told and
    // reads that much before the stream starts; a session description is a
    // few kilobytes and the largest picture buffer (a 4K frame) stays well
    // below this.
    static constexpr std::size_t kMaxAllocationBytes = 32u << 20;

    RtspRemuxer() = default;
    ~RtspRemuxer();
    RtspRemuxer(const RtspRemuxer&) = delete;
    RtspRemuxer& operator=(const RtspRemuxer&) = delete;

    // Stops a running stream first; returns the read end, or -1.
    int Start(const std::string& url);
    // Ends the stream without closing the read end: its reader sees the end
    // at once, and the descriptor stays valid until Stop.
    void Interrupt();
    void Stop();

    // The current stream (since Start, until Interrupt or Stop).
    enum class Outcome { Invalid = 0, None, Running, Failed, Ended };
    // None without a current stream; Failed when it ended before a packet
    // went out, Ended when it ended after.
    Outcome CurrentOutcome() const;

    // Workers not yet joined (ended or still ending), for tests.
    int PendingWorkers();

  private:
    struct Job;
    struct Worker {
        std::thread thread;
        std::shared_ptr<Job> job;
    };
    static void Run(std::shared_ptr<Job> job);
    void JoinFinished();

    std::shared_ptr<Job> current_;
    int readFd_ = -1;
    std::vector<Worker> workers_;
};

}  // namespace varna
