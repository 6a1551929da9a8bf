// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Layout.h"
#include "store/StoreValues.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class SqliteBackend;
class StoreBackend;

// The per-user settings store: sections of keys, one text value per key, all under the application
// "Orvanta1_0", kept in an SQLite database. A change outside a Transaction is a transaction of its
// own; every transaction reaches the disk whole, with a full sync, or not at all.
class SettingsStore {
public:
    static constexpr const char* kApplication = "Orvanta1_0";

    enum class OpenState {
        Ok,         // opened as it is (or there is nothing yet)
        Damaged,    // a copy was kept aside (damagedCopyPath()); the store starts again with what was sound
        CannotCheck // could not be looked at now (busy, unreadable, odd files beside it): nothing was
                    // touched, and the store refuses every change
    };

    // Lets a test put its own layer between the store and the database.
    using BackendWrapper = std::function<std::unique_ptr<StoreBackend>(std::unique_ptr<StoreBackend>)>;

    // Opens the store kept in the given file, which is made at the first change.
    explicit SettingsStore(const QString& path, const BackendWrapper& wrap = {});
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Where the store lives for this user on this platform.
    static QString defaultFilePath();
    // Where the program kept its settings before it had a database.
    static QString earlierSettingsFilePath();

    QString filePath() const { return m_path; }
    OpenState openState() const { return m_openState; }
    QString damagedCopyPath() const { return m_damagedCopyPath; }
    // Why the store was found damaged, or could not be checked, for the user.
    QString damage() const { return m_damage; }
    // Of a damaged store: how many values were carried over, and the sections of those that were not.
    int keptValues() const { return m_keptValues; }
    QStringList lostSections() const { return m_lostSections; }
    // Of a damaged store: whether some values could not be read at all.
    bool someValuesUnread() const { return m_someUnread; }

    enum class Import { Nothing, Imported, Failed };
    // Takes over a settings file of the earlier form, whole, when the store holds nothing yet, and then
    // renames it with ".imported" added. Failed leaves the file as it was; lastError() says why.
    Import importEarlierSettings(const QString& iniPath);
    // How the last import, or the finishing of one at a later start, removed the file's name:
    // overwritten and removed, or only the name removed as another name reaches the file. Failed
    // leaves the file's name for the next start to try again, with lastError() saying why.
    enum class Erased { Zeroed, LinkRemoved, NameRemoved, Failed };
    Erased lastErased() const { return m_lastErased; }
    // Where the link that was removed pointed.
    QString erasedLinkTarget() const { return m_erasedLinkTarget; }
    // The names and titles the last import found longer than a rename keeps them and cut to that
    // length, as "Section\\Key (<n> characters, cut to <m>)", in the file's order.
    QStringList lastImportCut() const { return m_lastImportCut; }

    // Keeps a copy of the store as it is now in the given new file, its owner's alone and on the disk.
    // False, with lastError() saying why, when it could not.
    bool copyAside(const QString& copyPath);

    bool saveSetting(const QString& section, const QString& key, const QString& value);
    // Removes one section with its keys.
    bool deleteSetting(const QString& section);
    // Removes the whole application subtree.
    bool deleteAll();

    // One value of the layout, as the program reads it.
    QString read(const Setting& setting) const { return setting.reading(stored(setting)); }
    // One value as it is stored; nothing when it is missing.
    std::optional<QString> stored(const Setting& setting) const;
    bool save(const Setting& setting, const QString& value) { return saveSetting(setting.section, setting.key, value); }
    // Every value of the given sections, in one pass.
    StoreValues readSections(const QStringList& sections) const;
    // The values of the given sections stored under one of the given keys, in one pass: the other
    // keys a section holds cost the read nothing. The result may hold other keys of the sections too.
    StoreValues readKeys(const QStringList& sections, const QStringList& keys) const;
    // Everything stored, in one pass: sections in the order of their names, keys likewise, without
    // regard to case.
    QList<StoredValue> readAll() const;
    // Everything stored in the given sections, in one pass and in readAll()'s order.
    QList<StoredValue> readAllIn(const QStringList& sections) const;

    // Hears of each change just before it is written: the section it writes, or that every section
    // goes. A listener may read the store then; it must neither change it nor add or remove listeners.
    class ChangeListener {
    public:
        virtual ~ChangeListener() = default;
        virtual void aboutToChange(const QString& section) = 0;
        virtual void aboutToDeleteAll() = 0;
    };
    void addListener(ChangeListener* listener);
    void removeListener(ChangeListener* listener);
    // Notes that the stored data changed ("Startup" / "Signature").
    bool markSettingsSaved();
    // Overwrites, wherever the store may still hold them, the values that changes have replaced or
    // deleted: after a secret was replaced, or everything was deleted.
    void eraseOverwritten();
    // Whether the last read failed: what it returned is then no answer, not even "missing".
    bool lastReadFailed() const { return m_readFailed; }
    // Why the last change could not be stored, or the last read failed, for the user.
    QString lastError() const { return m_lastError; }
    // What lies behind the last error: the file and the system's own error, when there is one.
    QString lastCause() const { return m_lastCause; }

    // Lets go of the file; later reads find nothing and later changes are refused.
    void close();

    // The changes made while it exists reach the disk together at commit(), or none of them does.
    class Transaction {
    public:
        explicit Transaction(SettingsStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        // False, with nothing of the transaction stored, when a change or the commit failed.
        bool commit();

    private:
        SettingsStore& m_store;
        bool m_done = false;
    };

private:
    bool write(const std::function<bool(StoreBackend&)>& change);
    // Erases the settings file taken over and, once it is gone, the note that it is still to be.
    void erase(const QString& iniPath);
    void tellListeners(const QString* section);
    void fail(const QString& error) const;
    // Notes how a read went; true when it succeeded.
    bool readDone(bool succeeded) const;

    QString m_path;
    std::unique_ptr<StoreBackend> m_backend;
    SqliteBackend* m_database = nullptr; // under any layer a test has put over it
    OpenState m_openState = OpenState::Ok;
    QString m_damagedCopyPath;
    QString m_damage;
    int m_keptValues = 0;
    QStringList m_lostSections;
    bool m_someUnread = false;
    Erased m_lastErased = Erased::Zeroed;
    QString m_erasedLinkTarget;
    QStringList m_lastImportCut;
    int m_transactionDepth = 0;
    bool m_transactionFailed = false;
    mutable bool m_readFailed = false;
    mutable QString m_lastError;
    mutable QString m_lastCause;
    QList<ChangeListener*> m_listeners;
};
