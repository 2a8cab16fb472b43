// Text typed into the window reaches the panels as GBK. A character GBK cannot
// hold has no GBK form to give; it is refused where it arrives rather than
// turned into a '?', which the room list's find would take literally and a
// name could hold.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cstdio>
#include <string>

#include "NoMessages.h"
#include "app/MainWidget.h"
#include "platform/ManualReactor.h"
#include "protocol/Ipv4.h"

namespace varna {
namespace {

class TypedTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::remove("demodb.db");
        window.Dlg().Initialise();
        window.show();
        // Addresses no other test uses; each link only sends its first poll.
        list().AddRoom("Q?A", protocol::MakeIpv4(127, 0, 83, 40), 0);
        list().AddRoom("Plain", protocol::MakeIpv4(127, 0, 83, 41), 0);
        // Typing goes to the room list while the pointer is over it.
        const QPointF onList(60, 200);
        QMouseEvent move(QEvent::MouseMove, onList, window.mapToGlobal(onList), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &move);
    }
    CRoomList& list() { return window.Dlg().RoomList(); }
    void Type(const char* utf8) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(utf8));
        QApplication::sendEvent(&window, &key);
    }
    void Commit(const char* utf8) {
        QInputMethodEvent compose;
        compose.setCommitString(QString::fromUtf8(utf8));
        QApplication::sendEvent(&window, &compose);
    }

    int argc = 1;
    char arg0[16] = "typed-test";
    char* argv[2] = {arg0, nullptr};
    QApplication app{argc, argv};
    ManualReactor reactor;
    test::NoMessages messages;
    MainWidget window{reactor, messages};
};

TEST_F(TypedTextTest, ACharacterGbkCannotHoldFindsNothingAndLeavesTheFindAsItWas) {
    // An emoji, a character of a script GBK lacks, a lone surrogate.
    for (const char* typed : {"😀", "ᚠ", "\xED\xA0\x80"}) {
        SCOPED_TRACE(typed);
        Type(typed);
        EXPECT_FALSE(list().Finding());
        EXPECT_EQ(list().ShownCount(), 2);
    }
    // Within a committed text only that character is refused.
    Commit("P😀l");
    EXPECT_EQ(list().FindText(), "Pl");
    ASSERT_EQ(list().ShownCount(), 1);
    EXPECT_EQ(list().HostAt(list().ShownRow(0)).name, "Plain");
    EXPECT_TRUE(list().CloseFind());

    // A '?' typed as itself still finds the name holding one.
    Type("?");
    EXPECT_EQ(list().FindText(), "?");
    ASSERT_EQ(list().ShownCount(), 1);
    EXPECT_EQ(list().HostAt(list().ShownRow(0)).name, "Q?A");
}

}  // namespace
}  // namespace varna
