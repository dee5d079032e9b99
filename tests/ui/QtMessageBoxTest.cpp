/*
 * Checks the program's message boxes from two sides. Some tests only build a box and read its
 * icon, caption and text; others run it through show(), which returns once the box is answered. A
 * test waiting in show() cannot act itself, so answerNextBox must be called before each such
 * show() and answers from a timer. The last test puts built boxes on the screen without waiting
 * and measures them against the room there.
 */
#include "QtMessageBox.h"
#include "QtApplicationTitle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace tolm;

namespace {

QtMessageBox titled()
{
    // Static, since the callable given to the box reads the title after this function has
    // returned.
    static QtApplicationTitle title;
    title.setTitle("Tolm for Windows 95");
    return QtMessageBox([] { return title.title(); });
}

// Runs action on the next message box once it is up, as a person would answer it.
void answerNextBox(std::function<void(QMessageBox*)> action)
{
    // The box comes up only after this function has returned, inside the event loop of show(),
    // hence the polling. The timer has no parent: it frees itself after the one box it answers,
    // and until then keeps waiting for one.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, action = std::move(action)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before the action, so that events handled during it cannot answer the same box
        // twice. The timer is still emitting its signal here, so its deletion has to wait for the
        // event loop.
        poll->stop();
        poll->deleteLater();
        action(box);
    });
    poll->start();
}

struct LookCase {
    BoxKind kind;
    QMessageBox::Icon icon;
    const char* caption;
};

TEST(QtMessageBoxTest, EachKindHasItsIconAndCaption)
{
    // Plain is the kind whose caption comes from the title callable; the other two have fixed
    // words.
    const LookCase cases[] = {
        { BoxKind::Information, QMessageBox::Information, "Information" },
        { BoxKind::Error, QMessageBox::Critical, "Error" },
        { BoxKind::Plain, QMessageBox::NoIcon, "Tolm for Windows 95" },
    };
    for (const LookCase& c : cases) {
        // The caller owns the built box, which outlives the temporary QtMessageBox that made it.
        std::unique_ptr<QMessageBox> box(titled().build(c.kind, "text", BoxButtons::Ok));
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(box->windowTitle(), QString::fromLatin1(c.caption));
    }
}

TEST(QtMessageBoxTest, TextIsPlainAndItsCarriageReturnsBreakLines)
{
    std::unique_ptr<QMessageBox> box(titled().build(
        BoxKind::Plain, "C:\\<b>x</b>\rsecond line\rthird", BoxButtons::CancelIgnore));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    // The tags stay as typed, and each of the two carriage returns becomes a line feed, giving
    // three lines.
    EXPECT_EQ(box->text(), QStringLiteral("C:\\<b>x</b>\nsecond line\nthird"));
}

TEST(QtMessageBoxTest, AnOkBoxAnswersOkToItsButtonAndToEsc)
{
    QtMessageBox boxes = titled();
    answerNextBox([](QMessageBox* box) {
        EXPECT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(boxes.show(BoxKind::Information, "Done", BoxButtons::Ok), BoxAnswer::Ok);
    // With OK as the only button, Esc has no other answer to give.
    answerNextBox([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(boxes.show(BoxKind::Error, "Failed", BoxButtons::Ok), BoxAnswer::Ok);
}

TEST(QtMessageBoxTest, CancelIgnoreHasNoDefaultAndEscOrTheCloseBoxCancel)
{
    QtMessageBox boxes = titled();
    answerNextBox([](QMessageBox* box) {
        for (QAbstractButton* button : box->buttons()) {
            auto* push = qobject_cast<QPushButton*>(button);
            ASSERT_NE(push, nullptr);
            EXPECT_FALSE(push->isDefault()) << push->text().toStdString();
        }
        // Enter picks nothing while no button is the default.
        QTest::keyClick(box, Qt::Key_Return);
        // Still open after Enter, so the Ignore answer below can only come from the click.
        EXPECT_TRUE(box->isVisible());
        box->button(QMessageBox::Ignore)->click();
    });
    EXPECT_EQ(boxes.show(BoxKind::Plain, "gone", BoxButtons::CancelIgnore), BoxAnswer::Ignore);

    answerNextBox([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(boxes.show(BoxKind::Plain, "gone", BoxButtons::CancelIgnore), BoxAnswer::Cancel);

    answerNextBox([](QMessageBox* box) { box->close(); });
    EXPECT_EQ(boxes.show(BoxKind::Plain, "gone", BoxButtons::CancelIgnore), BoxAnswer::Cancel);
}

TEST(QtMessageBoxTest, ABoxNeverGrowsTallerThanTheScreenAndKeepsItsWholeTextInItsDetails)
{
    QStringList many;
    for (int i = 1; i <= 300; ++i)
        many << QStringLiteral("/home/ann/.local/share/tolmwin/tolmwin.exclude:%1: a folder name "
                               "cannot hold a slash (a path begins with one): a/b; the line is "
                               "ignored")
                    .arg(i);
    many << QStringLiteral("and 180 more");
    // The two long texts differ in kind: 301 separate lines, and one run of 20000 characters with
    // no line break to cut at.
    const struct {
        QString text;
        bool fits; // as it is
    } cases[] = { { QStringLiteral("short\ntext"), true }, { many.join(QLatin1Char('\n')), false },
        { QString(20000, QLatin1Char('x')), false } };
    for (const auto& c : cases) {
        std::unique_ptr<QMessageBox> box(
            titled().build(BoxKind::Information, c.text.toStdString(), BoxButtons::Ok));
        // This is the widget's own show(), which returns at once; the events processed next let
        // the box be laid out before it is measured.
        box->show();
        QCoreApplication::processEvents();
        const QRect screen = box->screen()->availableGeometry();
        EXPECT_LE(box->frameGeometry().height(), screen.height()) << c.text.size();
        // A box of the right height could still hang off the screen, so a point just inside the OK
        // button must be on it.
        EXPECT_TRUE(screen.contains(box->button(QMessageBox::Ok)->mapToGlobal(QPoint(1, 1))));
        if (c.fits) {
            EXPECT_EQ(box->text(), c.text);
            EXPECT_TRUE(box->detailedText().isEmpty());
            continue;
        }
        EXPECT_EQ(box->detailedText(), c.text);
        // A shortened text without line breaks keeps its beginning and ends in dots. One with
        // lines keeps its first and last lines around a line of dots, so the closing "and 180
        // more" stays in sight.
        if (!c.text.contains(QLatin1Char('\n'))) {
            EXPECT_TRUE(box->text().startsWith(QStringLiteral("xxxxxxxxxx")));
            EXPECT_TRUE(box->text().endsWith(QStringLiteral("x...")));
        } else {
            EXPECT_TRUE(box->text().startsWith(many.front() + QLatin1Char('\n')));
            EXPECT_TRUE(box->text().endsWith(QStringLiteral("\n...\nand 180 more")))
                << box->text().toStdString();
        }
        // Opened, the details stay on the screen too.
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::ActionRole)
                button->click();
        QCoreApplication::processEvents();
        // Opening the details makes the box grow, so its lower edge is checked, not just its
        // height.
        EXPECT_LE(box->frameGeometry().bottom(), screen.bottom()) << c.text.size();
    }
}

} // namespace
