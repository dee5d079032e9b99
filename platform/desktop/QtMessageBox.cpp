#include "QtMessageBox.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <memory>

namespace tolm {

namespace {

// A QMessageBox grows with its text, past the screen's lower edge and its buttons with it. This
// one, when it would be taller than the screen, shows the lines that fit (or the part of the
// first that does), then "..." and the last line (the sum of a long report), and the whole text
// scrolling behind Show Details. A
// Cancel/Ignore box has no default button: QMessageBox picks one by role when it is shown, even
// when none was asked for.
class FittedMessageBox : public QMessageBox {
public:
    explicit FittedMessageBox(bool noDefault)
        : m_noDefault(noDefault)
    { }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        if (m_noDefault) {
            for (QAbstractButton* button : buttons()) {
                if (auto* push = qobject_cast<QPushButton*>(button)) {
                    push->setAutoDefault(false);
                    push->setDefault(false);
                }
            }
        }
        fitScreen();
    }

private:
    void fitScreen()
    {
        const QRect room = screen()->availableGeometry();
        // Room for a title bar, and for the details' own text when they are shown, below.
        const int tallest = room.height() * 9 / 10 - detailsHeight;
        if (height() <= room.height() * 9 / 10)
            return;
        const QString whole = text();
        const QStringList lines = whole.split(QLatin1Char('\n'));
        setDetailedText(whole);
        // Wider, up to most of the screen, so that fewer lines wrap: the box is as wide as its
        // widest row, and a spacer is a row.
        if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
            int widest = 0;
            for (const QString& line : lines)
                widest = std::max(widest, fontMetrics().horizontalAdvance(line));
            grid->addItem(new QSpacerItem(std::min(widest + 120, room.width() * 4 / 5), 0),
                grid->rowCount(), 0, 1, grid->columnCount());
        }
        // The text's first count characters, back to the last whole line among them if there is
        // one, then the last line.
        const qsizetype lastBreak = whole.lastIndexOf(QLatin1Char('\n'));
        const QString sum
            = lastBreak < 0 ? QString() : QLatin1Char('\n') + whole.mid(lastBreak + 1);
        auto shown = [&](qsizetype count) {
            const qsizetype cut = count < whole.size() && whole[count] == QLatin1Char('\n')
                ? count
                : whole.lastIndexOf(QLatin1Char('\n'), count - 1);
            return cut >= 0 ? whole.left(cut) + QStringLiteral("\n...") + sum
                            : whole.left(count) + QStringLiteral("...") + sum;
        };
        // The most that fits; setText sizes the box anew at once while it is shown.
        qsizetype fit = 0;
        for (qsizetype low = 1, high = lastBreak < 0 ? whole.size() : lastBreak; low <= high;) {
            const qsizetype middle = (low + high) / 2;
            setText(shown(middle));
            if (height() <= tallest) {
                fit = middle;
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
        setText(shown(fit));
        move(room.left() + std::max(0, (room.width() - frameGeometry().width()) / 2),
            room.top()
                + std::max(0, (room.height() - frameGeometry().height() - detailsHeight) / 2));
    }

    static constexpr int detailsHeight = 160;
    bool m_noDefault;
};

} // namespace

QtMessageBox::QtMessageBox(std::function<std::string()> applicationTitle)
    : m_applicationTitle(std::move(applicationTitle))
{ }

QMessageBox* QtMessageBox::build(BoxKind kind, const std::string& text, BoxButtons buttons) const
{
    QMessageBox* box = new FittedMessageBox(buttons != BoxButtons::Ok);
    switch (kind) {
    case BoxKind::Information:
        box->setIcon(QMessageBox::Information);
        box->setWindowTitle(QStringLiteral("Information"));
        break;
    case BoxKind::Error:
        box->setIcon(QMessageBox::Critical);
        box->setWindowTitle(QStringLiteral("Error"));
        break;
    case BoxKind::Plain:
        box->setIcon(QMessageBox::NoIcon);
        box->setWindowTitle(QString::fromStdString(m_applicationTitle()));
        break;
    }
    // Texts hold paths, which must never be read as markup; a lone CR separates lines as the
    // texts are stored, and Qt breaks lines only at LF.
    box->setTextFormat(Qt::PlainText);
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box->setText(shown);

    if (buttons == BoxButtons::Ok) {
        QPushButton* ok = box->addButton(QMessageBox::Ok);
        box->setDefaultButton(ok);
        box->setEscapeButton(ok);
    } else {
        box->setEscapeButton(box->addButton(QMessageBox::Cancel));
        box->addButton(QMessageBox::Ignore);
    }
    return box;
}

BoxAnswer QtMessageBox::show(BoxKind kind, const std::string& text, BoxButtons buttons)
{
    std::unique_ptr<QMessageBox> box(build(kind, text, buttons));
    box->exec();
    switch (box->standardButton(box->clickedButton())) {
    case QMessageBox::Ignore:
        return BoxAnswer::Ignore;
    case QMessageBox::Cancel:
        return BoxAnswer::Cancel;
    default:
        // The close box of a Cancel/Ignore box answers through its escape button, Cancel.
        return buttons == BoxButtons::Ok ? BoxAnswer::Ok : BoxAnswer::Cancel;
    }
}

} // namespace tolm
