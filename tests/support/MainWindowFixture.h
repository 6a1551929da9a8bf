// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestRig.h"

#include "browser/MainWindow.h"

#include <QString>
#include <QWidget>

#include <memory>

class FolderProbe;
class QAction;
class QLabel;
class QMimeData;

// A real store holding a test's values and the main window over it as it is a second after start:
// loaded and shown at its full height, with Timer1 (the backup check) stopped. A test's fixture
// derives from it, puts its values into rig, then calls open().
class MainWindowFixture {
public:
    // Stores folder-location l of shelf s in cabinet c.
    void putLocation(int c, int s, int l, const QString& title, const QString& path);
    // Makes the window over rig's store, loads and shows it; probe answers for the folders in
    // place of the file system when given. before keeps the store as it was then.
    void open(std::shared_ptr<const FolderProbe> probe = nullptr);

    template <typename T = QWidget> T* find(const QString& name) const { return form->findChild<T*>(name); }
    QLabel* label(const QString& name) const;
    QAction* item(const char* name) const;
    void trigger(const char* item);
    // A click on the control as a user's; a pop-up menu it opens is closed again.
    void click(const QString& name, Qt::MouseButton button = Qt::LeftButton);
    void closePopups();
    // Waits until the operation under way, which may wait for a folder check, is over.
    void settle();
    // A drag that enters the control, moves over it and is dropped there, as the window system
    // delivers it. Each step must be accepted, and the drop is handled only once the source has
    // been let go: no box is shown before.
    void drop(QWidget* target, QMimeData& data);
    void drop(const QString& name, QMimeData& data) { drop(find(name), data); }

    TestRig rig;
    std::unique_ptr<MainWindow> form;
    // Everything stored when the window was opened, as StoreRig::contents() gives it.
    QString before;
};
