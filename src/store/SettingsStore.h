#pragma once

#include "store/Layout.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSettings;

// Values of some sections as they were when read, all in one pass.
class StoreValues {
public:
    std::optional<QString> value(const QString& section, const QString& key) const;
    QString read(const Setting& setting) const { return setting.reading(value(setting.section, setting.key)); }
    std::optional<double> number(const Setting& setting) const
    {
        return setting.number(value(setting.section, setting.key));
    }
    void insert(const QString& section, const QString& key, const QString& value);

private:
    QHash<QString, QString> m_values;
};

// The per-user settings store: sections of keys, one text value per key, all under the
// application "Orvanta1_0". Writes of one event-loop turn reach the disk together, in one
// atomic rewrite of the file, before the program waits for the user again.
class SettingsStore : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kApplication = "Orvanta1_0";

    enum class OpenState {
        Ok,        // read as it is (or not there yet)
        Damaged,   // could not be read completely; a copy was kept aside, see damagedCopyPath()
        Unreadable // could not be read at all; the store refuses every change
    };

    // Opens the store kept in the given file (created at the first write); on Windows a path
    // beginning "HKEY_" names a key of the registry instead.
    explicit SettingsStore(const QString& filePath, QObject* parent = nullptr);
    ~SettingsStore() override;

    // Where the store lives for this user on this platform.
    static QString defaultFilePath();

    QString filePath() const { return m_filePath; }
    OpenState openState() const { return m_openState; }
    QString damagedCopyPath() const { return m_damagedCopyPath; }

    QString getSetting(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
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
    // Notes that the stored data changed ("Startup" / "Signature").
    bool markSettingsSaved();
    // Why the last change could not be stored, for the user.
    QString lastError() const { return m_lastError; }
    // How many reads the store has answered; each readSections() counts once.
    int readCount() const { return m_reads; }

    // Writes what is pending now. False when the file could not be written; writeFailed() has then
    // been sent once for this run of failures, and the changes stay pending for the next attempt.
    bool flush();

Q_SIGNALS:
    // A change could not be written; the text says where and why, for the user.
    void writeFailed(const QString& reason);

private:
    void open();
    void scheduleFlush();
    bool refuseWhileUnreadable();
    void createPrivateFile();
    bool isRegistry() const;
    std::unique_ptr<QSettings> makeSettings() const;

    QString m_filePath;
    std::unique_ptr<QSettings> m_settings;
    OpenState m_openState = OpenState::Ok;
    QString m_damagedCopyPath;
    bool m_flushScheduled = false;
    bool m_failing = false;
    bool m_fileReady = false;
    mutable int m_reads = 0;
    QString m_lastError;
};
