// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// Tells whether another copy of the program was running for this user when this one started.
// The answer is fixed when the object is made. The only copy owns a well-known name on the user's
// D-Bus session bus until release() or the object goes, and answers org.freedesktop.Application
// there (see ApplicationAdaptor). The bus gives a name to one connection at a time and takes it
// back the moment its holder ends, however it ends; nothing is left on disk to go stale. The
// session bus admits this user's programs only, so no other user can take the name first.
class InstanceGuard : public QObject {
    Q_OBJECT

public:
    enum class Standing {
        Only,           // this copy holds the name
        AnotherRunning, // another copy of this user holds it
        Unsure          // no session bus, or the name could not be asked for: the program must not run
    };

    explicit InstanceGuard(const QString& name, QObject* parent = nullptr);
    ~InstanceGuard() override;

    // One bus name for each store, so that two copies never share a store and a copy run over
    // another store (another XDG_DATA_HOME) is not kept out by this one.
    static QString nameFor(const QString& storePath);
    // Where a holder of the name answers: the name with its dots as slashes, as
    // org.freedesktop.Application has it.
    static QString objectPathFor(const QString& name);

    Standing standing() const { return m_standing; }
    // Why the standing is Unsure, for the user.
    QString failure() const { return m_failure; }
    bool held() const { return m_held; }
    // The connection the name is held on; further interfaces of the program are adaptors of this
    // object, answered on it.
    const QDBusConnection& bus() const { return m_bus; }
    void release();

    // Asks the running copy to bring its window up, and waits a moment for its answer. False when
    // it could not be told.
    bool askRunningCopyToShow();

Q_SIGNALS:
    // Another copy started, or the desktop asked, for this copy's window.
    void showRequested();

private:
    // A connection of this guard's own, so that the name goes with it and two guards in one
    // process stand as two copies would.
    QString m_connectionName;
    QDBusConnection m_bus;
    QString m_name;
    Standing m_standing = Standing::Unsure;
    QString m_failure;
    bool m_held = false;
};
