// The running window on a private session bus: a desktop search's "more results" brings it up.

#include "OpenFolderModeService.h"
#include "MainWindowFixture.h"
#include "PrivateBus.h"
#include "TrayMode.h"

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
    OpenFolderModeService service(form);
    ASSERT_TRUE(service.publish());
    OpenFolderModeService second(form);
    EXPECT_FALSE(second.publish()); // one window answers

    ui.RadioButton3->setChecked(true); // the Find Files mode, then off to the tray
    form.hide();
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), "window-client");
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.tolm.Tolm", "/org/tolm/Tolm", "org.tolm.Tolm", "OpenFolderMode");
    call << QString("te mp");
    // Asynchronous: the window answers on this very thread.
    client.asyncCall(call);
    EXPECT_TRUE(QTest::qWaitFor([this] { return form.isVisible(); }, 30000));
    EXPECT_TRUE(ui.RadioButton1->isChecked());
    EXPECT_EQ(ui.ComboBox1->currentText(), "te mp");

    // Already shown in the Open Folder mode: only the text changes.
    call.setArguments({ QString("-x $(y)") });
    client.asyncCall(call);
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return ui.ComboBox1->currentText() == "-x $(y)"; }, 30000));
    EXPECT_TRUE(ui.RadioButton1->isChecked());
    QDBusConnection::disconnectFromBus("window-client");
}

} // namespace tolm
