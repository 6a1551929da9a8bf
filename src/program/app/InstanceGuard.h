// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>

// Tells whether another copy of the program was running for this user when this one started.
// The answer is fixed when the object is made. The only copy listens on a local socket in the
// abstract namespace until release() or the object goes: nothing is left on disk, so nothing can
// go stale or be made unreadable, and the name is free again the moment its holder ends, however
// it ends. Another copy reaches the holder through the same socket to ask for its window.
class InstanceGuard : public QObject {
    Q_OBJECT

public:
    enum class Standing {
        Only,           // this copy holds the name
        AnotherRunning, // a running copy holds it and answered
        Unsure          // the name could be neither taken nor reached: the program must not run
    };

    explicit InstanceGuard(const QString& name, QObject* parent = nullptr);
    ~InstanceGuard() override;

    // One name for each user and store, so that two copies never share a store and a copy run
    // over another store (another XDG_DATA_HOME) is not kept out by this one.
    static QString nameFor(const QString& storePath);

    Standing standing() const { return m_standing; }
    // Why the standing is Unsure, for the user.
    QString failure() const { return m_failure; }
    bool held() const { return m_server.isListening(); }
    void release();

    // Asks the running copy to bring its window up. False when it could not be told.
    bool askRunningCopyToShow();

Q_SIGNALS:
    // Another copy started and asked for this copy's window.
    void showRequested();

private:
    void acceptRequests();

    QLocalServer m_server;
    QLocalSocket m_runningCopy;
    Standing m_standing = Standing::Unsure;
    QString m_failure;
};
