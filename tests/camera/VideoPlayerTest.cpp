// The player's lifecycle without a server: inside the test's namespace the
// addresses below are unreachable, so nothing leaves the machine and every
// stream ends on its own.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "camera/CVideoPlayer.h"

namespace varna {
namespace {

constexpr char kFirst[] = "rtsp://192.168.1.20:554/live/av1";
constexpr char kSecond[] = "rtsp://127.0.0.9:554/live/av1";

bool WorkersEnd(CVideoPlayer& player) {
    // A generous bound, not a timing check.
    for (int i = 0; i < 200; ++i) {
        if (player.PendingWorkers() == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(VideoPlayerTest, EmptyAddressKeepsTheStreamAndEachPlayReplacesTheLast) {
    CVideoPlayer player;
    EXPECT_FALSE(player.HasInstance());
    EXPECT_FALSE(player.Play(""));
    EXPECT_TRUE(player.HasInstance());  // created on first use
    EXPECT_FALSE(player.IsPlaying());

    EXPECT_TRUE(player.Play(kFirst));
    EXPECT_EQ(player.Address(), kFirst);
    EXPECT_FALSE(player.Play(""));
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(player.Address(), kFirst);

    EXPECT_TRUE(player.Play(kSecond));
    EXPECT_EQ(player.Address(), kSecond);
    EXPECT_LE(player.PendingWorkers(), 2);

    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(player.HasInstance());
    EXPECT_TRUE(WorkersEnd(player));
    unsigned w = 1, h = 1;
    EXPECT_FALSE(player.VideoSize(w, h));

    player.Release();
    EXPECT_FALSE(player.HasInstance());
}

}  // namespace
}  // namespace varna
