/*
 * A combo box that paints either as its style does or with a thin frame of its own, chosen by one
 * flag. A caller can first ask whether the style leaves the frame out, which is found by rendering
 * the box and comparing pixels, and then switch the own frame on. The test doesn't switch it on by
 * itself.
 */
#include "FramedComboBox.h"

#include <QPainter>
#include <QStyleOptionComboBox>

namespace tolm {

FramedComboBox::FramedComboBox(QWidget* parent)
    : QComboBox(parent)
{ }

bool FramedComboBox::styleDrawsFlat()
{
    // grab() runs paintEvent, which obeys m_ownFrame. The flag is cleared for the picture, so that
    // the style's drawing is tested and not the box's own frame, and is then put back.
    const bool own = m_ownFrame;
    m_ownFrame = false;
    const QImage picture = grab().toImage();
    m_ownFrame = own;
    // An empty picture proves nothing, so it counts as not flat.
    if (picture.isNull())
        return false;
    // A frame, of whatever colour, differs from the inside at the box's left edge.
    const int middle = picture.height() / 2;
    // The grey value at the centre stands for the inside. In a picture 100 by 20, the pixels at x
    // 0, 1 and 2 of row 10 are compared with the one at x 50, and a single difference means that a
    // frame is there.
    const int inside = qGray(picture.pixel(picture.width() / 2, middle));
    for (int x = 0; x < 3 && x < picture.width(); ++x)
        if (qGray(picture.pixel(x, middle)) != inside)
            return false;
    return true;
}

void FramedComboBox::setOwnFrame(bool own)
{
    m_ownFrame = own;
    update();
}

void FramedComboBox::paintEvent(QPaintEvent* event)
{
    if (!m_ownFrame) {
        QComboBox::paintEvent(event);
        return;
    }
    QStyleOptionComboBox option;
    initStyleOption(&option);
    QPainter painter(this);
    const QPalette& colours = palette();
    // A one-pixel pen draws the right and bottom edges of a rectangle one pixel beyond its size. A
    // box of 100 by 20 thus needs a rectangle of 99 by 19 to have its last lines at x 99 and y 19,
    // still inside the widget.
    const QRect outer = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(rect(), colours.brush(isEnabled() ? QPalette::Base : QPalette::Window));
    painter.setPen(hasFocus() ? colours.color(QPalette::Highlight) : colours.color(QPalette::Mid));
    painter.drawRect(outer);
    QRect arrow
        = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    // Keeps the arrow field inside the frame, so that the separator line doesn't run over it: in a
    // box of 100 by 20 it is held to x 1 to 98 and y 1 to 18.
    arrow = arrow.intersected(outer.adjusted(1, 1, 0, 0));
    painter.setPen(colours.color(QPalette::Mid));
    painter.drawLine(arrow.topLeft(), arrow.bottomLeft());
    QStyleOption arrowOption = option;
    // Takes a quarter off each side, which leaves the middle half: a field of 20 by 16 gives an
    // arrow of 10 by 8.
    arrowOption.rect = arrow.adjusted(
        arrow.width() / 4, arrow.height() / 4, -arrow.width() / 4, -arrow.height() / 4);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrowOption, &painter, this);
}

} // namespace tolm
