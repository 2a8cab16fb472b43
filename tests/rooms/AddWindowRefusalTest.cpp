// The add-device window refuses what would be stored wrongly: a name
// varna-ctl would refuse (a character GBK lacks became "?"), and an address no
// device can have, typed or taken from the LAN search list. Runs in the
// rooms window test's network namespace (the window's search is multicast).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <utility>

#include "OffscreenPanelHost.h"
#include "link/RecordingSink.h"
#include "platform/Gbk.h"
#include "platform/ManualReactor.h"
#include "protocol/Ipv4.h"
#include "rooms/AddressWords.h"
#include "rooms/CIPWindow.h"
#include "skin/SkinSet.h"
#include "widgets/Look.h"

namespace varna {
namespace {

using protocol::MakeIpv4;

constexpr int kPromptTop = 25;  // the warning sign's top; the prompt is beside it
constexpr int kPromptBandPx = 30;

// One key press carrying the whole text, as an input method delivers it:
// the field's own validator decides whether it gets in.
void TypeAtOnce(QLineEdit& field, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(&field, &press);
}

class AddWindowRefusal : public ::testing::Test {
  protected:
    void SetUp() override {
        test::EnsureQtApp();
        skin.Load();
        window = std::make_unique<CIPWindow>(nullptr, skin, reactor, messages,
                                             [](protocol::Ipv4) { return false; });
    }

    // Refused: the window stays open with this prompt (UTF-8).
    void ExpectRefused(const std::string& prompt) {
        window->Ok();
        EXPECT_EQ(gbk::ToUtf8(window->Prompt()), prompt);
        EXPECT_EQ(window->Outcome(), DialogResult::Invalid);
    }

    // Right-most column the prompt's colour reaches, or -1.
    int PromptRightEdge() {
        const QImage picture = window->Compose();
        const int left = window->NameField().geometry().left() + 30;  // past the sign
        int right = -1;
        for (int y = kPromptTop; y < kPromptTop + kPromptBandPx; ++y) {
            for (int x = left; x < picture.width(); ++x) {
                const QRgb p = picture.pixel(x, y);
                if (qRed(p) > 200 && qGreen(p) < 140 && qBlue(p) < 80) right = std::max(right, x);
            }
        }
        return right;
    }

    ManualReactor reactor;
    testing::RecordingSink messages;
    SkinSet skin;
    std::unique_ptr<CIPWindow> window;
};

TEST_F(AddWindowRefusal, NamesVarnaCtlRefusesAreRefusedToo) {
    window->AddressField().setText(QStringLiteral("127.0.0.9"));
    const std::string notInGbk = "名称含有无法保存的字符（如表情符号），请重新输入!";
    struct Case {
        const char* what;
        QString name;
        bool typed;  // through the keyboard, else set as pasted text can be
        std::string prompt;
    };
    const Case cases[] = {
        {"emoji", QString::fromUtf8("会议😀"), true, notInGbk},
        {"half a surrogate pair", QString(QChar(0xD83D)) + QString::fromUtf8("室"), false,
         notInGbk},
        {"tab", QString::fromUtf8("会议\t室"), false, "名称含有控制字符，请重新输入!"},
        {"21 bytes", QString(21, QChar(u'n')), false, "名称太长（最多20字节），请重新输入!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->NameField().clear();
        if (c.typed) {
            TypeAtOnce(window->NameField(), c.name);
            ASSERT_EQ(window->NameField().text(), c.name);  // the field let it in
        } else {
            window->NameField().setText(c.name);
        }
        ExpectRefused(c.prompt);
        EXPECT_GT(PromptRightEdge(), 0);
        EXPECT_LT(PromptRightEdge(), window->width() - 5);
    }
    // Back in the name field, the prompt asks again; a name GBK keeps is taken.
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(&window->NameField(), &focus);
    EXPECT_EQ(gbk::ToUtf8(window->Prompt()), "请输入设备名称及IP地址");
    window->NameField().clear();
    TypeAtOnce(window->NameField(), QString::fromUtf8("会议室"));
    window->Ok();
    EXPECT_EQ(window->Outcome(), DialogResult::Ok);
    EXPECT_EQ(window->NameValue(), gbk::FromUtf8("会议室"));
}

TEST_F(AddWindowRefusal, AddressesNoDeviceCanHaveAreRefusedByName) {
    struct Case {
        const char* typed;
        std::string prompt;
    };
    const Case cases[] = {
        {"0.0.0.0", "0.0.0.0 是本网络地址（0 开头），请重新输入!"},
        {"0.1.2.3", "0.1.2.3 是本网络地址（0 开头），请重新输入!"},
        {"224.1.1.1", "224.1.1.1 是组播地址，请重新输入!"},
        {"239.255.255.250", "239.255.255.250 是组播地址，请重新输入!"},
        {"240.0.0.1", "240.0.0.1 是保留地址或广播地址，请重新输入!"},
        // Also named as the window stores addresses, not as typed.
        {"255.255.255.255", "255.255.255.255 是保留地址或广播地址，请重新输入!"},
        {"224.001.1.1", "224.1.1.1 是组播地址，请重新输入!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        window->AddressField().setText(QString::fromUtf8(c.typed));
        ExpectRefused(c.prompt);
        // Even the longest prompt stays inside the window.
        EXPECT_GT(PromptRightEdge(), 0);
        EXPECT_LT(PromptRightEdge(), window->width() - 5);
    }
}

TEST_F(AddWindowRefusal, AnUnusableAddressFromTheSearchListIsRefused) {
    // An answer that names the group it came from.
    window->TakeAnswer("net-r-ip-224.1.1.1\r\nnet-r-mac-00.1A.2B.3C.4D.5E\r\n",
                       MakeIpv4(224, 1, 1, 1));
    ASSERT_EQ(window->Found().size(), 1u);
    const Rect& list = window->ListRect();
    window->DoubleClickAt({list.left + 60, list.top + 25 + 12});
    ASSERT_EQ(window->AddressField().text(), QStringLiteral("224.1.1.1"));
    ExpectRefused("224.1.1.1 是组播地址，请重新输入!");
}

// Every fault the protocol finds has the windows' own words: none reaches
// the operator in English.
TEST(AddressWords, EveryReasonTheProtocolGivesHasTheWindowsWords) {
    const protocol::Ipv4 mask24 = MakeIpv4(255, 255, 255, 0);
    const std::pair<protocol::Ipv4, protocol::Ipv4> refused[] = {
        {MakeIpv4(0, 0, 0, 0), 0},
        {MakeIpv4(224, 1, 1, 1), 0},
        {MakeIpv4(255, 255, 255, 255), 0},
        {MakeIpv4(192, 168, 1, 255), mask24},
    };
    for (const auto& [address, mask] : refused) {
        std::string why;
        ASSERT_FALSE(protocol::IsDeviceAddress(address, mask, why));
        const std::string words =
            DeviceAddressFaultText(protocol::DeviceAddressFault(address, mask));
        EXPECT_EQ(std::count_if(words.begin(), words.end(),
                                [](unsigned char c) { return std::isalpha(c) != 0; }),
                  0)
            << why << " -> " << words;
    }
}

}  // namespace
}  // namespace varna
