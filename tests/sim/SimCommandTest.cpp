// The varna-sim command as a real process: start-up text, answers, clean stop.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "ToolPeer.h"
#include "protocol/Commands.h"

namespace varna::sim::test {
namespace {

// Runs the command with its output on a pipe.
class Command {
  public:
    // The child sends both output streams into one pipe, so normal and error text end up together
    // in Output(). If pipe() fails, pid_ and out_ keep -1 and the destructor does nothing.
    explicit Command(std::vector<std::string> args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            dup2(fds[1], STDERR_FILENO);
            close(fds[0]);
            // execv wants mutable char pointers with a null entry at the end. The strings in args
            // outlive the call, so their data is passed without copies.
            std::vector<char*> argv{const_cast<char*>(VARNA_SIM_PATH)};
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(VARNA_SIM_PATH, argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and stdio buffers
            // inherited from the test process, which must not run or be flushed a second time.
            _exit(127);
        }
        // If the parent kept its own write end open, read() would never report end of file and
        // WaitFor could not notice that the command has ended.
        close(fds[1]);
        out_ = fds[0];
    }
    ~Command() {
        // After Wait() the pid has been reaped and may belong to another process, so it must not
        // be signalled again.
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }

    // Reads output until it holds text or the command closes it.
    bool WaitFor(const std::string& text, int realTimeoutMs = 5000) {
        // Searches all the text collected so far, since a phrase may be split between two reads.
        // The timeout holds for one poll, so steady output can stretch the total wait.
        while (output_.find(text) == std::string::npos) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, realTimeoutMs) <= 0) return false;
            char buffer[4096];
            const ssize_t n = read(out_, buffer, sizeof buffer);
            if (n <= 0) return false;
            output_.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }
    int Stop(int signal) {
        kill(pid_, signal);
        return Wait();
    }
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        exited_ = true;
        // Exit codes come back unchanged and deaths by signal as negative numbers: SIGKILL gives
        // -9, which no exit code can equal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    const std::string& Output() const { return output_; }
    pid_t Pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
    std::string output_;
};

TEST(SimCommandTest, ServesTheRoomsAndStopsCleanlyOnEitherSignal) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        Command sim({"--rooms", "2", "--first-ip", "127.0.2.150", "--mics", "3"});
        ASSERT_TRUE(sim.WaitFor("Ctrl-C")) << sim.Output();
        EXPECT_NE(sim.Output().find("127.0.2.150 to 127.0.2.151"), std::string::npos);
        EXPECT_NE(sim.Output().find("multicast off"), std::string::npos);

        ManualReactor reactor;
        ToolPeer tool(reactor);
        tool.Socket().SendTo(protocol::cmd::GetMicReg(), Ip("127.0.2.151"), 6000);
        pollfd p{tool.Socket().Fd(), POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 5000), 1);
        EXPECT_EQ(ToolPeer::Lines(tool.Collect()),
                  std::vector<std::string>{"sys-r-micreg-0,10001b,10002a,10003a\r\n"});

        // SIGUSR1 silences the rooms, the next one brings them back.
        kill(sim.Pid(), SIGUSR1);
        // Signals are handled asynchronously; without this wait the next ack could still be
        // answered.
        ASSERT_TRUE(sim.WaitFor("varna-sim: silent")) << sim.Output();
        tool.Socket().SendTo(protocol::cmd::Ack(), Ip("127.0.2.150"), 6000);
        EXPECT_EQ(poll(&p, 1, 300), 0);
        kill(sim.Pid(), SIGUSR1);
        ASSERT_TRUE(sim.WaitFor("answering again")) << sim.Output();
        tool.Socket().SendTo(protocol::cmd::Ack(), Ip("127.0.2.150"), 6000);
        ASSERT_EQ(poll(&p, 1, 5000), 1);
        // The ack sent while silent may or may not have been read before.
        const std::vector<std::string> acks = ToolPeer::Lines(tool.Collect());
        EXPECT_FALSE(acks.empty());
        for (const std::string& line : acks) EXPECT_EQ(line, "sys-r-ack\r\n");

        EXPECT_EQ(sim.Stop(signal), 0);
        // Text written before the exit stays in the pipe and can be read after the process has
        // been reaped.
        EXPECT_TRUE(sim.WaitFor("stopped")) << sim.Output();
    }
}

TEST(SimCommandTest, HelpAndBadArguments) {
    Command help({"--help"});
    EXPECT_EQ(help.Wait(), 0);
    help.WaitFor("brings them back.");
    EXPECT_NE(help.Output().find("--first-ip"), std::string::npos);

    Command bad({"--first-ip", "10.0.0.1"});
    EXPECT_EQ(bad.Wait(), 2);
    bad.WaitFor("Usage");
    EXPECT_NE(bad.Output().find("bad value for --first-ip"), std::string::npos);

    Command taken({"--first-ip", "127.0.2.160"});
    // The first process must hold its port before the second starts, or either of them could win
    // the address.
    ASSERT_TRUE(taken.WaitFor("Ctrl-C"));
    Command second({"--first-ip", "127.0.2.160"});
    EXPECT_EQ(second.Wait(), 1);
    second.WaitFor("in use");
    EXPECT_NE(second.Output().find("127.0.2.160:6000"), std::string::npos) << second.Output();
}

}  // namespace
}  // namespace varna::sim::test
