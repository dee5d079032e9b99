/*
 * Paints a sunken outline one line wide with no middle line, and lets mouse events through to what
 * lies beneath.
 */
#include "TBevel.h"

#include <QPainter>
#include <qdrawutil.h>

namespace tolm {

TBevel::TBevel(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    qDrawShadeRect(&painter, rect(), palette(), true, 1, 0);
}

} // namespace tolm
