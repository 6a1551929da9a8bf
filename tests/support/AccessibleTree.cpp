// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleTree.h"

#include <QMetaEnum>
#include <QTest>
#include <QWidget>

namespace {

void collect(QAccessibleInterface* node, bool isWindow, QList<AccessibleControl>& found)
{
    if (!node || !node->isValid())
        return;
    const QAccessible::State state = node->state();
    // Nothing below a hidden control is shown either.
    if (state.invisible)
        return;
    if (auto* widget = qobject_cast<QWidget*>(node->object()); widget && !isWindow && state.focusable)
        found.append(AccessibleControl{node->role(), node->text(QAccessible::Name), widget->objectName()});
    for (int i = 0; i < node->childCount(); ++i)
        collect(node->child(i), false, found);
}

} // namespace

QList<AccessibleControl> focusableControls(QWidget* window)
{
    QList<AccessibleControl> found;
    collect(QAccessible::queryAccessibleInterface(window), true, found);
    return found;
}

char* toString(const AccessibleControl& control)
{
    const char* role = QMetaEnum::fromType<QAccessible::Role>().valueToKey(control.role);
    return QTest::toString(QStringLiteral("%1 \"%2\" (%3)")
                               .arg(role ? QLatin1String(role) : QLatin1String("?"), control.name, control.objectName));
}
