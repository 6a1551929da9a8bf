// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// Tells whether another copy of the program was running over the same store when this one started.
// The answer is fixed when the object is made. What keeps a copy alone is a lock on a file beside the
// store (an open-file-description lock): the kernel gives it to one open file at a time and takes it
// back the moment its holder ends, however it ends, so nothing goes stale. The file itself stays.
// The only copy also owns a well-known name on the user's session bus, when there is one, and
// answers org.freedesktop.Application there (see ApplicationAdaptor), so that a later copy or the
// desktop can ask for its window and the shell can ask it for folder-locations. The session bus
// admits this user's programs only, so no other user can take the name first.
class InstanceGuard : public QObject {
    Q_OBJECT

public:
    enum class Standing {
        Only,           // this copy holds the lock
        AnotherRunning, // another copy holds it, or answers to the store's name on the bus
        Unsure          // the lock could not be taken or asked for: the program must not run
    };

    // storePath: the store the lock keeps to one copy. The bus is found by SessionBus.
    InstanceGuard(const QString& name, const QString& storePath, QObject* parent = nullptr);
    ~InstanceGuard() override;

    // One bus name for each store, so that two copies never share a store and a copy run over
    // another store (another XDG_DATA_HOME) is not kept out by this one.
    static QString nameFor(const QString& storePath);
    // Where a holder of the name answers: the name with its dots as slashes, as
    // org.freedesktop.Application has it.
    static QString objectPathFor(const QString& name);

    // The lock file beside the store.
    static QString lockPathFor(const QString& storePath);

    Standing standing() const { return m_standing; }
    // Why the standing is Unsure, or why the only copy cannot be reached over the bus, for the user.
    QString failure() const { return m_failure; }
    // Whether this copy holds the name on the bus.
    bool held() const { return m_held; }
    // The connection the name is held on; further interfaces of the program are adaptors of this
    // object, answered on it.
    const QDBusConnection& bus() const { return m_bus; }
    // Lets go of the name and the lock, once the store is closed.
    void release();

    // Asks the running copy to bring its window up, and waits a moment for its answer. False when
    // it could not be told.
    bool askRunningCopyToShow();

Q_SIGNALS:
    // Another copy started, or the desktop asked, for this copy's window.
    void showRequested();

private:
    // Takes the lock, or says why not.
    void lock(const QString& storePath);
    // Takes the name on the bus, when there is a bus.
    void announce();

    // A connection of this guard's own, so that the name goes with it and two guards in one
    // process stand as two copies would.
    QString m_connectionName;
    QDBusConnection m_bus;
    QString m_name;
    Standing m_standing = Standing::Unsure;
    QString m_failure;
    bool m_held = false;
    // The open lock file, -1 when none is held.
    int m_lockFile = -1;
};
