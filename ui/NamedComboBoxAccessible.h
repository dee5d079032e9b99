#pragma once

#include <QAccessibleWidget>

class QComboBox;

namespace tolm {

// What assistive technologies read of an editable combo box that has an accessible name of its
// own: that name, not the text typed (which Qt reports as the name on Linux), with the text as
// the value. Combo boxes without a name keep Qt's own interface.
class NamedComboBoxAccessible : public QAccessibleWidget {
public:
    explicit NamedComboBoxAccessible(QComboBox* combo);

    QString text(QAccessible::Text t) const override;

    // Makes Qt use this interface for every named combo box; once is enough, more is harmless.
    static void install();

private:
    QComboBox* combo() const;
};

} // namespace tolm
