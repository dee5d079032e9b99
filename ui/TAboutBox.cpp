/*
 * Builds a fixed-size dialog in code and dismisses it by hiding. The OK button and reject(), which
 * QDialog calls for Esc, both end in OKButtonClick, so the result is Accepted either way. Showing
 * it centres it anew and returns the focus to OK.
 */
#include "TAboutBox.h"

#include "FormSupport.h"

#include "TBevel.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>

namespace tolm {

namespace {

QPixmap tick(const QColor& colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The pen reaches 1.25 pixels past these points, so the tick spans 1.25 to 14.75 across and
    // stays inside the 16-pixel square.
    path.moveTo(2.5, 8.5);
    path.lineTo(6.5, 12.5);
    path.lineTo(13.5, 3.5);
    painter.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    return pixmap;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int left, int top)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(formFont(QStringLiteral("MS Sans Serif"), 11, true));
    useReadableText(label);
    label->move(left, top);
    // Measures the text in its font, so it must follow setFont.
    label->adjustSize();
    return label;
}

} // namespace

QIcon TAboutBox::okGlyph()
{
    QIcon icon;
    icon.addPixmap(tick(QColor(0, 128, 0)), QIcon::Normal);
    icon.addPixmap(tick(QColor(128, 128, 128)), QIcon::Disabled);
    return icon;
}

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, toolWindowFlags())
{
    setUpSecondaryWindow(this, QStringLiteral("AboutBox"),
        QStringLiteral("About Tolm for Windows 95"), formFont(QStringLiteral("System"), 13));

    // A lowered outer and a raised inner bevel, an etched frame, drawn whatever the style:
    // Adwaita draws none for a QFrame box.
    Panel1 = new TBevel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 273, 217);
    Panel1->setAccessibleName(QStringLiteral("About"));
    // Label positions count from Panel1's corner: with the panel at (8, 8), this one lands at (88,
    // 24) in the dialog.
    ProductName = makeLabel(Panel1, "ProductName", QStringLiteral("Tolm for  Windows 95"), 80, 16);
    Version = makeLabel(Panel1, "Version", QStringLiteral("1.2"), 127, 40);

    OKButton = new QPushButton(okGlyph(), QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setFont(formFont(QStringLiteral("MS Sans Serif"), 11, true));
    OKButton->setGeometry(105, 234, 77, 27);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);

    // Panel1 ends at 8 + 273 = 281 and the button at 234 + 27 = 261, which leaves margins of 6 and
    // 8 pixels.
    setFixedSize(287, 269);
}

void TAboutBox::OKButtonClick()
{
    setResult(QDialog::Accepted);
    hide();
}

void TAboutBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // QDialog::showEvent may position the window itself, so centring comes after it.
    centreOnScreen(this);
    OKButton->setFocus();
}

void TAboutBox::reject()
{
    OKButtonClick();
}

} // namespace tolm
