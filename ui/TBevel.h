#pragma once

#include <QFrame>

namespace tolm {

// A lowered bevel that frames a group of controls: two shaded lines drawn from the palette,
// whatever the style. Styles that draw a QFrame's box only as a flat panel, or not at all
// (Adwaita), would leave the groups unframed.
class TBevel : public QFrame {
public:
    explicit TBevel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolm
