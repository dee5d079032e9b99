// The running window on a private session bus: a desktop search's "more results" brings it up.

#include "OpenFolderModeService.h"
#include "MainWindowFixture.h"
#include "PrivateBus.h"
#include "SingleInstance.h"
#include "TrayMode.h"
#include "WindowActivation.h"

#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QRadioButton>

namespace tolm {

class OpenFolderModeServiceTest : public MainWindowFixture { };

TEST_F(OpenFolderModeServiceTest, BringsTheWindowBackInTheOpenFolderModeWithTheText)
{
    test::PrivateBus bus;
    ASSERT_TRUE(bus.started());
    OpenFolderModeService service(&form);
    auto instance = std::make_unique<SingleInstance>(service);
    ASSERT_EQ(instance->claim(false, ""), SingleInstance::Outcome::First);

    ui.RadioButton3->setChecked(true); // the Find Files mode, then off to the tray
    form.hide();
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), "window-client");
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.tolm.Tolm", "/org/tolm/Tolm", "org.tolm.Tolm", "OpenFolderMode");
    call << QString("te mp") << QString();
    // Asynchronous: the window answers on this very thread.
    client.asyncCall(call);
    EXPECT_TRUE(QTest::qWaitFor([this] { return form.isVisible(); }, 30000));
    EXPECT_TRUE(ui.RadioButton1->isChecked());
    EXPECT_EQ(ui.ComboBox1->currentText(), "te mp");

    // Already shown in the Open Folder mode: only the text changes.
    call.setArguments({ QString("-x $(y)"), QString() });
    client.asyncCall(call);
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return ui.ComboBox1->currentText() == "-x $(y)"; }, 30000));
    EXPECT_TRUE(ui.RadioButton1->isChecked());

    // A program that is not Tolm holds the name now: a start runs on its own and asks it
    // nothing.
    instance.reset();
    ASSERT_TRUE(client.registerService("org.tolm.Tolm"));
    form.hide();
    for (bool trayStart : { false, true })
        EXPECT_EQ(SingleInstance(service).claim(trayStart, ""), SingleInstance::Outcome::Alone)
            << trayStart;
    EXPECT_FALSE(form.isVisible());
    QDBusConnection::disconnectFromBus("window-client");
}

// A second start's request may come while the first is still making its windows: it waits
// for the window and is carried out then.
TEST_F(OpenFolderModeServiceTest, ARequestBeforeTheWindowWaitsForIt)
{
    OpenFolderModeService service;
    form.hide();
    service.openFolderMode("early", "");
    EXPECT_FALSE(form.isVisible());
    service.setForm(form);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(ui.ComboBox1->currentText(), "early");
}

// A minimised window asked for comes back.
TEST_F(OpenFolderModeServiceTest, PresentRestoresAMinimisedWindow)
{
    OpenFolderModeService service(&form);
    form.showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([this] { return form.isMinimized(); }));
    service.present(WindowActivation::startupIdForTime(77).toStdString());
    EXPECT_FALSE(form.isMinimized());
    EXPECT_TRUE(form.isVisible());
}

TEST(WindowActivation, TheTimeOfAStartupId)
{
    const struct {
        const char* id;
        std::optional<quint32> time;
    } cases[] = {
        { "launcher-1-host-xterm_TIME4242", 4242u },
        { "_TIME77", 77u },
        { "a_TIME1_TIME99", 99u }, // the last mark counts
        { "", std::nullopt },
        { "0fd3e5b2-6c7a-4a8e-b3a8-0c6c1d1e2f3a", std::nullopt }, // a Wayland token
        { "x_TIME", std::nullopt },
        { "x_TIME12ab", std::nullopt },
        { "x_TIME0", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowActivation::timeOf(QString::fromLatin1(c.id)), c.time) << c.id;
    EXPECT_EQ(WindowActivation::timeOf(WindowActivation::startupIdForTime(123456)), 123456u);
}

} // namespace tolm
