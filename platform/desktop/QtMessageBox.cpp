#include "QtMessageBox.h"

#include <QMessageBox>
#include <QPushButton>
#include <memory>

namespace tolm {

namespace {

// QMessageBox picks a default button by role when it is shown, even when none was asked for;
// a Cancel/Ignore box must have none.
class NoDefaultMessageBox : public QMessageBox {
protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        for (QAbstractButton* button : buttons()) {
            if (auto* push = qobject_cast<QPushButton*>(button)) {
                push->setAutoDefault(false);
                push->setDefault(false);
            }
        }
    }
};

} // namespace

QtMessageBox::QtMessageBox(std::function<std::string()> applicationTitle)
    : m_applicationTitle(std::move(applicationTitle))
{ }

QMessageBox* QtMessageBox::build(BoxKind kind, const std::string& text, BoxButtons buttons) const
{
    QMessageBox* box = buttons == BoxButtons::Ok ? new QMessageBox : new NoDefaultMessageBox;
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
