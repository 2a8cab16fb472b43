#include "camera/RtspRemuxer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace varna {

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
        .count();
}

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
}

// Low-latency reading: no input buffering, a short RTP reorder wait, and
// small probing (the session description usually names the codecs already).
constexpr char kReorderDelayUs[] = "50000";
constexpr char kProbeSizeBytes[] = "65536";
constexpr char kAnalyzeDurationUs[] = "500000";
constexpr char kSocketTimeoutUs[] = "3000000";
constexpr int kIoBufferBytes = 4096;
constexpr int kWritePollMs = 100;

struct FormatInput {
    AVFormatContext* ctx = nullptr;
    ~FormatInput() { avformat_close_input(&ctx); }
};

struct FormatOutput {
    AVFormatContext* ctx = nullptr;
    AVIOContext* io = nullptr;
    ~FormatOutput() {
        if (io != nullptr) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        avformat_free_context(ctx);
    }
};

struct Packet {
    AVPacket* pkt = av_packet_alloc();
    ~Packet() { av_packet_free(&pkt); }
};

struct Dictionary {
    AVDictionary* dict = nullptr;
    ~Dictionary() { av_dict_free(&dict); }
};

// The player's H.264 parser passes a picture on only once the next unit
// after it is complete, which held every picture until the next arrived (a
// picture interval, 40 ms at 25 frames a second, also before the first
// picture). Two access unit delimiters after each picture end it at once;
// decoders skip them.
constexpr std::uint8_t kH264PictureEnd[] = {0, 0, 0, 1, 9, 0xf0, 0, 0, 0, 1, 9, 0xf0};

bool AppendPictureEnd(AVPacket* pkt) {
    const int size = pkt->size;
    if (av_grow_packet(pkt, sizeof kH264PictureEnd) < 0) return false;
    std::memcpy(pkt->data + size, kH264PictureEnd, sizeof kH264PictureEnd);
    return true;
}

}  // namespace

struct RtspRemuxer::Job {
    std::string url;
    int writeFd = -1;
    std::atomic<bool> abort{false};
    std::atomic<bool> done{false};
    std::atomic<bool> streamed{false};  // a packet went to the player
    // Deadline for the blocking call in progress (open or the next packet).
    std::atomic<std::int64_t> deadlineMs{0};
};

RtspRemuxer::~RtspRemuxer() {
    Stop();
    for (Worker& w : workers_) w.thread.join();
}

int RtspRemuxer::Start(const std::string& url) {
    // The tool keeps no log: stream errors are not reported.
    av_log_set_level(AV_LOG_QUIET);
    // An answer announcing a huge body fails the open at once instead of
    // being read into memory until the deadline.
    av_max_alloc(kMaxAllocationBytes);
    Stop();
    JoinFinished();
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return -1;
    auto job = std::make_shared<Job>();
    job->url = url;
    job->writeFd = fds[1];
    current_ = job;
    readFd_ = fds[0];
    workers_.push_back(Worker{std::thread(&RtspRemuxer::Run, job), job});
    return readFd_;
}

void RtspRemuxer::Interrupt() {
    if (current_) {
        current_->abort = true;
        current_.reset();
    }
    if (readFd_ >= 0) ::shutdown(readFd_, SHUT_RDWR);
}

void RtspRemuxer::Stop() {
    Interrupt();
    if (readFd_ >= 0) {
        ::close(readFd_);
        readFd_ = -1;
    }
}

RtspRemuxer::Outcome RtspRemuxer::CurrentOutcome() const {
    if (!current_) return Outcome::None;
    if (!current_->done) return Outcome::Running;
    return current_->streamed ? Outcome::Ended : Outcome::Failed;
}

int RtspRemuxer::PendingWorkers() {
    JoinFinished();
    return static_cast<int>(workers_.size());
}

void RtspRemuxer::JoinFinished() {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->job->done) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

void RtspRemuxer::Run(std::shared_ptr<Job> job) {
    // Every blocking libavformat call polls this: a stop or a passed
    // deadline ends it within a tenth of a second.
    auto interrupt = [](void* opaque) -> int {
        auto* j = static_cast<Job*>(opaque);
        return j->abort || NowMs() > j->deadlineMs ? 1 : 0;
    };
    // The player side reads the stream socket; a full socket waits here in
    // short steps so that a stop is seen. MSG_NOSIGNAL: a closed reader is
    // an error, never a signal.
    auto write = [](void* opaque, std::uint8_t* data, int size) -> int {
        auto* j = static_cast<Job*>(opaque);
        int written = 0;
        while (written < size) {
            if (j->abort) return AVERROR_EXIT;
            pollfd p{j->writeFd, POLLOUT, 0};
            const int ready = ::poll(&p, 1, kWritePollMs);
            if (ready < 0 && errno != EINTR) return AVERROR(errno);
            if (ready <= 0) continue;
            const ssize_t n =
                ::send(j->writeFd, data + written, static_cast<std::size_t>(size - written),
                       MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0) {
                if (errno == EAGAIN || errno == EINTR) continue;
                return AVERROR(errno);
            }
            written += static_cast<int>(n);
        }
        return written;
    };

    [&] {
        FormatInput in;
        in.ctx = avformat_alloc_context();
        if (in.ctx == nullptr) return;
        in.ctx->interrupt_callback = AVIOInterruptCB{interrupt, job.get()};
        in.ctx->flags |= AVFMT_FLAG_NOBUFFER;
        Dictionary options;
        av_dict_set(&options.dict, "max_delay", kReorderDelayUs, 0);
        av_dict_set(&options.dict, "probesize", kProbeSizeBytes, 0);
        av_dict_set(&options.dict, "analyzeduration", kAnalyzeDurationUs, 0);
        av_dict_set(&options.dict, "timeout", kSocketTimeoutUs, 0);
        job->deadlineMs = NowMs() + kOpenTimeoutMs;
        if (avformat_open_input(&in.ctx, job->url.c_str(), nullptr, &options.dict) < 0) {
            in.ctx = nullptr;  // freed by libavformat on failure
            return;
        }
        bool codecsKnown = in.ctx->nb_streams > 0;
        for (unsigned i = 0; i < in.ctx->nb_streams; ++i) {
            if (in.ctx->streams[i]->codecpar->codec_id == AV_CODEC_ID_NONE) codecsKnown = false;
        }
        // Probing decodes until it has seen a key frame; the muxer needs only
        // the codecs, which the session description normally gives.
        if (!codecsKnown && avformat_find_stream_info(in.ctx, nullptr) < 0) return;

        FormatOutput out;
        if (avformat_alloc_output_context2(&out.ctx, nullptr, "mpegts", nullptr) < 0) return;
        std::vector<int> streamMap(in.ctx->nb_streams, -1);
        for (unsigned i = 0; i < in.ctx->nb_streams; ++i) {
            const AVCodecParameters* par = in.ctx->streams[i]->codecpar;
            if (par->codec_type != AVMEDIA_TYPE_VIDEO && par->codec_type != AVMEDIA_TYPE_AUDIO)
                continue;
            AVStream* s = avformat_new_stream(out.ctx, nullptr);
            if (s == nullptr || avcodec_parameters_copy(s->codecpar, par) < 0) return;
            s->codecpar->codec_tag = 0;
            streamMap[i] = s->index;
        }
        if (out.ctx->nb_streams == 0) return;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
        if (buffer == nullptr) return;
        out.io = avio_alloc_context(buffer, kIoBufferBytes, 1, job.get(), nullptr, write, nullptr);
        if (out.io == nullptr) {
            av_free(buffer);
            return;
        }
        out.ctx->pb = out.io;
        out.ctx->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_FLUSH_PACKETS;
        // Each picture's length in its header, so that the player's demuxer
        // passes a picture on once it is complete, not when the next one
        // starts: with the player's clock following arrival (VlcVideoEngine)
        // pictures held that long came too late and the picture froze.
        Dictionary muxOptions;
        av_dict_set(&muxOptions.dict, "omit_video_pes_length", "0", 0);
        if (avformat_write_header(out.ctx, &muxOptions.dict) < 0) return;

        std::vector<bool> markEnd(out.ctx->nb_streams, false);
        for (unsigned i = 0; i < out.ctx->nb_streams; ++i)
            markEnd[i] = out.ctx->streams[i]->codecpar->codec_id == AV_CODEC_ID_H264;
        std::vector<std::int64_t> lastDts(out.ctx->nb_streams, AV_NOPTS_VALUE);
        std::int64_t startUs = -1;
        Packet packet;
        for (;;) {
            job->deadlineMs = NowMs() + kSilenceTimeoutMs;
            if (av_read_frame(in.ctx, packet.pkt) < 0) break;
            const int inIndex = packet.pkt->stream_index;
            const int outIndex =
                inIndex < static_cast<int>(streamMap.size()) ? streamMap[inIndex] : -1;
            if (outIndex < 0) {
                av_packet_unref(packet.pkt);
                continue;
            }
            AVPacket* pkt = packet.pkt;
            // Stamped by arrival: RTP times jump when the first sender report
            // arrives, and a preview wants each frame shown as it comes. The
            // source's own reordering (presentation after decoding) is kept.
            const AVRational inTb = in.ctx->streams[inIndex]->time_base;
            const AVRational outTb = out.ctx->streams[outIndex]->time_base;
            const std::int64_t reorder =
                pkt->pts != AV_NOPTS_VALUE && pkt->dts != AV_NOPTS_VALUE && pkt->pts > pkt->dts
                    ? av_rescale_q(pkt->pts - pkt->dts, inTb, outTb)
                    : 0;
            const std::int64_t nowUs = NowUs();
            if (startUs < 0) startUs = nowUs;
            std::int64_t dts = av_rescale_q(nowUs - startUs, AVRational{1, 1000000}, outTb);
            std::int64_t& last = lastDts[outIndex];
            if (last != AV_NOPTS_VALUE && dts <= last) dts = last + 1;
            last = dts;
            pkt->dts = dts;
            pkt->pts = dts + reorder;
            pkt->duration = 0;
            pkt->stream_index = outIndex;
            pkt->pos = -1;
            if (markEnd[outIndex] && !AppendPictureEnd(pkt)) {
                av_packet_unref(pkt);
                break;
            }
            const int written = av_write_frame(out.ctx, pkt);
            av_packet_unref(pkt);
            if (written < 0) break;
            job->streamed = true;
        }
        av_write_trailer(out.ctx);
    }();

    ::close(job->writeFd);
    job->writeFd = -1;
    job->done = true;
}

}  // namespace varna
