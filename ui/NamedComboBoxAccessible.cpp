/*
 * Supplies Qt with an accessible interface for editable combo boxes that carry a name of their
 * own. For other objects the factory returns null, which tells Qt to go on to its remaining
 * factories.
 */
#include "NamedComboBoxAccessible.h"

#include <QComboBox>
#include <QLineEdit>

namespace tolm {

namespace {

QAccessibleInterface* namedComboBox(const QString&, QObject* object)
{
    auto* combo = qobject_cast<QComboBox*>(object);
    if (!combo || !combo->isEditable() || combo->accessibleName().isEmpty())
        return nullptr;
    return new NamedComboBoxAccessible(combo);
}

} // namespace

NamedComboBoxAccessible::NamedComboBoxAccessible(QComboBox* combo)
    : QAccessibleWidget(combo, QAccessible::ComboBox)
{ }

QComboBox* NamedComboBoxAccessible::combo() const
{
    return static_cast<QComboBox*>(widget());
}

QString NamedComboBoxAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return combo()->lineEdit() ? combo()->lineEdit()->text() : combo()->currentText();
    return QAccessibleWidget::text(t);
}

void NamedComboBoxAccessible::install()
{
    // The static's initialiser runs once per process, so repeated calls still register the factory
    // a single time.
    static const bool installed = [] {
        QAccessible::installFactory(&namedComboBox);
        return true;
    }();
    (void)installed;
}

} // namespace tolm
