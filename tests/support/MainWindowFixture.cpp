// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowFixture.h"

#include "folders/FolderProbe.h"
#include "operations/OperationRunner.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>

void MainWindowFixture::putLocation(int c, int s, int l, const QString& title, const QString& path)
{
    // Every location of a shelf goes into one section, and each key is the location's prefix plus
    // Title or Path: c=1, s=2, l=3 gives section "Cabinet1Shelf2Locations" and keys
    // "Cabinet1Shelf2Location3Title" and "Cabinet1Shelf2Location3Path".
    const QString section = QStringLiteral("Cabinet%1Shelf%2Locations").arg(c).arg(s);
    const QString prefix = QStringLiteral("Cabinet%1Shelf%2Location%3").arg(c).arg(s).arg(l);
    rig.put(section, prefix + QStringLiteral("Title"), title);
    rig.put(section, prefix + QStringLiteral("Path"), path);
}

void MainWindowFixture::open(std::shared_ptr<const FolderProbe> probe)
{
    // Read before the window is made, so anything the window writes while loading shows up as a
    // difference from before.
    before = rig.contents();
    form = std::make_unique<MainWindow>(rig.services());
    // Given before load(), so the probe is already in place when the window loads.
    if (probe)
        form->setFolderProbe(std::move(probe));
    form->load();
    // The backup check a second after start asks questions of its own.
    form->findChild<QTimer*>(QStringLiteral("Timer1"))->stop();
    form->setOuterHeightTwips(MainWindow::kFullHeight);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

QLabel* MainWindowFixture::label(const QString& name) const
{
    return find<QLabel>(name);
}

QAction* MainWindowFixture::item(const char* name) const
{
    return form->findChild<QAction*>(QLatin1String(name));
}

void MainWindowFixture::trigger(const char* name)
{
    // The action's handlers run before trigger() returns; settle() then waits for any operation
    // they started.
    item(name)->trigger();
    settle();
}

void MainWindowFixture::settle()
{
    // Looked up by objectName on each call; if it is not found, QVERIFY fails the test and returns
    // from settle() without waiting.
    const auto* runner = form->findChild<const OperationRunner*>(QStringLiteral("operationRunner"));
    QVERIFY(runner);
    // Polls, processing events meanwhile, for up to 20 seconds until the runner is no longer busy.
    QTRY_VERIFY_WITH_TIMEOUT(!runner->busy(), 20000);
}

void MainWindowFixture::click(const QString& name, Qt::MouseButton button)
{
    QTest::mouseClick(find(name), button);
    // A right click may open a context menu; hiding every menu that is a child of the window keeps
    // it from taking later input.
    closePopups();
    settle();
}

void MainWindowFixture::closePopups()
{
    for (QMenu* menu : form->findChildren<QMenu*>())
        menu->hide();
}

void MainWindowFixture::drop(QWidget* target, QMimeData& data)
{
    // Counted before the drag, so the check after the drop sees only boxes shown during it.
    const qsizetype boxes = rig.dialogs.boxes.size();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QVERIFY(move.isAccepted());
    // QDropEvent takes a QPointF position, while the enter and move events take a QPoint.
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    QVERIFY(dropped.isAccepted());
    QCOMPARE(rig.dialogs.boxes.size(), boxes);
    // Lets events the drop posted run before waiting for the operation it started.
    QCoreApplication::processEvents();
    settle();
}
