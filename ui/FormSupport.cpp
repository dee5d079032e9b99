/*
 * Small helpers that windows share: fonts, palettes, window flags, placement, keys and error
 * reporting. They are free functions without state of their own, and most change the widget they
 * are given and keep nothing. The window helpers are separate steps: one sets a window's name,
 * caption and font, another places it, another shows it. Two do other work: one trims typed text
 * to a byte limit, one wraps a handler so that its exception ends up in a message box.
 */
#include "FormSupport.h"

#include "AppIcon.h"
#include "MessageBoxService.h"

#include <QKeySequence>
#include <QPalette>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

namespace tolm {

// Only the exact name "Times New Roman" gets serif fallbacks; every other name, "System" included,
// falls back to sans-serif.
QFont formFont(const QString& family, int pixelSize, bool bold)
{
    QStringList families { family };
    if (family == QLatin1String("Times New Roman"))
        families << QStringLiteral("Liberation Serif") << QStringLiteral("DejaVu Serif");
    else
        families << QStringLiteral("Liberation Sans") << QStringLiteral("DejaVu Sans");
    QFont font;
    // Qt tries the families in list order, so the requested one wins wherever it is installed.
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    // "System" is bold even when the caller passes bold as false.
    font.setBold(bold || family == QLatin1String("System"));
    return font;
}

// Copies the Active colour of each role into all three groups, which takes away the greyed look of
// a disabled widget. Roles outside the list keep their own disabled colours.
void useReadableText(QWidget* w)
{
    QPalette palette = w->palette();
    for (QPalette::ColorRole role :
        { QPalette::Text, QPalette::Base, QPalette::WindowText, QPalette::Window }) {
        const QColor normal = palette.color(QPalette::Active, role);
        for (QPalette::ColorGroup group :
            { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
            palette.setColor(group, role, normal);
    }
    w->setPalette(palette);
}

// CustomizeWindowHint switches off the default title bar hints, so just the title and the close
// button named here are asked for.
Qt::WindowFlags toolWindowFlags()
{
    return Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
        | Qt::WindowStaysOnTopHint;
}

void setUpSecondaryWindow(
    QWidget* w, const QString& name, const QString& caption, const QFont& font)
{
    w->setObjectName(name);
    w->setWindowTitle(caption);
    w->setWindowIcon(appIcon());
    w->setFont(font);
    w->setAttribute(Qt::WA_QuitOnClose, false);
}

// The limit counts UTF-8 bytes, not characters, so accented text reaches it sooner. A text of
// exactly 259 bytes is returned whole.
std::string lookupText(const QString& text)
{
    std::string bytes = text.toStdString();
    if (bytes.size() > 259) {
        size_t cut = 259;
        // bytes[cut] is the first byte to be dropped. While it is a continuation byte (10xxxxxx),
        // the cut would split a character, so it moves back to that character's lead byte. With
        // 258 ASCII letters and then a two-byte letter, bytes[259] is a continuation byte, cut
        // becomes 258 and the whole letter goes.
        while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        bytes.resize(cut);
    }
    return bytes;
}

void centreOnScreen(QWidget* w)
{
    QScreen* screen = w->screen();
    if (!screen)
        return;
    // move() places the frame's corner, not the client area's, so the rectangle to centre has to
    // be the frame's size.
    QRect frame(QPoint(), w->frameGeometry().size());
    frame.moveCenter(screen->availableGeometry().center());
    w->move(frame.topLeft());
}

// show() does nothing for a window that is already visible, so raising and activating are what
// bring it forward.
void presentWindow(QWidget* w)
{
    w->show();
    w->raise();
    w->activateWindow();
}

// The window is looked up once, here, so the button must already sit in its final window. That
// window owns the shortcut.
void pressOnHelpKey(QPushButton* help)
{
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), help->window());
    QObject::connect(key, &QShortcut::activated, help, &QPushButton::click);
}

// Catches std::exception and the types derived from it; anything else thrown passes through to the
// caller.
void guardedCall(MessageBoxService& boxes, const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        boxes.show(BoxKind::Error, error.what(), BoxButtons::Ok);
    }
}

} // namespace tolm
