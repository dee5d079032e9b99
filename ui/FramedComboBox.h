#pragma once

#include <QComboBox>

namespace tolm {

// A combo box that keeps its frame and drop-down arrow at a height lower than its style wants.
// Styles with wide frames (Adwaita) draw such a box as a flat patch of the base colour: nothing
// then shows the drop-down. Once told that the style does so, the box draws a thin frame of its
// own around the style's arrow.
class FramedComboBox : public QComboBox {
public:
    explicit FramedComboBox(QWidget* parent = nullptr);

    // Whether the style, at the box's present size, font and style, leaves out the frame: told
    // by the box's picture, as the style draws it.
    bool styleDrawsFlat();
    void setOwnFrame(bool own);
    bool ownFrame() const { return m_ownFrame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_ownFrame = false;
};

} // namespace tolm
