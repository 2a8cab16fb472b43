// One running copy per executable name, and the request to raise its window.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include "app/SingleInstance.h"

namespace varna {
namespace {

// Runs the event loop until pred holds or a generous real-time bound passes.
template <typename Pred>
bool ProcessEventsUntil(Pred pred) {
    QElapsedTimer timer;
    timer.start();
    while (!pred() && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return pred();
}

class SingleInstanceTest : public ::testing::Test {
  protected:
    int argc = 1;
    char arg0[16] = "instance-test";
    char* argv[2] = {arg0, nullptr};
    QCoreApplication app{argc, argv};
};

TEST_F(SingleInstanceTest, SecondCopyAsksTheFirstToRaiseItsWindow) {
    SingleInstance first(QStringLiteral("varna-instance-test"));
    ASSERT_TRUE(first.Acquire());
    int raises = 0;
    ASSERT_TRUE(first.Listen([&raises] { ++raises; }));
    // Only this user may send to the running copy.
    struct stat socketFile {};
    const QString path =
        QStringLiteral("%1/varna-instance-test-%2.sock").arg(QDir::tempPath()).arg(getuid());
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &socketFile), 0);
    EXPECT_EQ(socketFile.st_mode & 0777, 0600u);

    SingleInstance second(QStringLiteral("varna-instance-test"));
    EXPECT_FALSE(second.Acquire());
    EXPECT_TRUE(second.AskRunningCopyToRaise());
    EXPECT_TRUE(ProcessEventsUntil([&] { return raises == 1; }));

    // A copy under another file name is an instance of its own.
    SingleInstance renamed(QStringLiteral("varna-instance-test-copy"));
    EXPECT_TRUE(renamed.Acquire());
    EXPECT_FALSE(renamed.AskRunningCopyToRaise());
}

// A scope sets a copy apart from the user's own, and its name stays a plain
// part of the file name, in the temporary directory.
TEST_F(SingleInstanceTest, ScopedCopiesAreInstancesOfTheirOwn) {
    const QString name = QStringLiteral("varna-instance-scoped");
    SingleInstance own(name);
    ASSERT_TRUE(own.Acquire());
    ASSERT_TRUE(own.Listen([] {}));
    int raises = 0;
    SingleInstance demo(name, QStringLiteral("demo 1/../x"));
    ASSERT_TRUE(demo.Acquire());
    ASSERT_TRUE(demo.Listen([&raises] { ++raises; }));
    const QString file =
        QStringLiteral("%1/%2-%3-scope-demo_1_.._x.sock").arg(QDir::tempPath(), name).arg(getuid());
    EXPECT_TRUE(QFile::exists(file)) << file.toStdString();

    SingleInstance again(name, QStringLiteral("demo 1/../x"));
    EXPECT_FALSE(again.Acquire());
    EXPECT_TRUE(again.AskRunningCopyToRaise());
    EXPECT_TRUE(ProcessEventsUntil([&] { return raises == 1; }));
    SingleInstance other(name, QStringLiteral("bench"));
    EXPECT_TRUE(other.Acquire());
}

// Also when the copy crashed and left its lock file behind.
TEST_F(SingleInstanceTest, LockIsFreeAgainWhenTheFirstCopyEnds) {
    const QString leftBehind =
        QStringLiteral("%1/varna-instance-crashed-%2.lock").arg(QDir::tempPath()).arg(getuid());
    QFile file(leftBehind);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("4242\nvarna\nhost\n");
    file.close();
    SingleInstance crashed(QStringLiteral("varna-instance-crashed"));
    EXPECT_TRUE(crashed.Acquire());
    {
        SingleInstance first(QStringLiteral("varna-instance-ends"));
        ASSERT_TRUE(first.Acquire());
        ASSERT_TRUE(first.Listen([] {}));
    }
    SingleInstance next(QStringLiteral("varna-instance-ends"));
    EXPECT_FALSE(next.AskRunningCopyToRaise());
    EXPECT_TRUE(next.Acquire());
}

}  // namespace
}  // namespace varna
