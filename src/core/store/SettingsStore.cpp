// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SettingsStore.h"

#include "store/NameLengths.h"
#include "store/StoreBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "store/SqliteBackend.h"
#include "store/SyncedFile.h"

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("SettingsStore", text);
}

} // namespace

// A store kept as a link (into a folder of the user's own files) is the file at the link's end: its
// journal, the copies made of it and every message are there, and a new file made in its place
// leaves the link as it is.
SettingsStore::SettingsStore(const QString& path, const BackendWrapper& wrap) : m_path(SyncedFile::linkedFile(path))
{
    auto backend = std::make_unique<SqliteBackend>(m_path);
    const SqliteBackend::Opening opening = backend->open();
    m_damage = opening.problem;
    m_damagedCopyPath = opening.damagedCopyPath;
    m_keptValues = opening.keptValues;
    m_lostSections = opening.lostSections;
    m_someUnread = opening.unreadRows;
    switch (opening.state) {
    case SqliteBackend::Opening::State::Ok:
        break;
    case SqliteBackend::Opening::State::Damaged:
        m_openState = OpenState::Damaged;
        break;
    case SqliteBackend::Opening::State::CannotCheck:
        m_openState = OpenState::CannotCheck;
        // The file stays as it is: nothing may be written over it.
        return;
    }
    m_database = backend.get();
    m_backend = wrap ? wrap(std::move(backend)) : std::move(backend);
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::defaultFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') +
                           QLatin1String(kApplication);
    return folder + QLatin1Char('/') + QLatin1String(kApplication) + QLatin1String(".db");
}

QString SettingsStore::earlierSettingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           QLatin1String(kApplication) + QLatin1String(".ini");
}

namespace {

// The settings file's text: UTF-8, or else the locale's 8-bit encoding it was written in.
QString iniText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    const QByteArray codeset(::nl_langinfo(CODESET));
    QStringDecoder local(codeset.constData());
    if (local.isValid() && codeset != "UTF-8" && codeset != "ANSI_X3.4-1968")
        return local.decode(bytes);
    return QString::fromLatin1(bytes);
}

// Whether a line leaves a quote open: the reader would take the lines after it into its value.
bool quoteLeftOpen(QStringView text)
{
    for (QStringView line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('[')) || equals < 0)
            continue;
        bool open = false;
        for (qsizetype i = equals + 1; i < line.size(); ++i) {
            if (line[i] == QLatin1Char('\\'))
                ++i;
            else if (line[i] == QLatin1Char('"'))
                open = !open;
        }
        if (open)
            return true;
    }
    return false;
}

// Removes the settings file's name. Its bytes are overwritten first, so that what it held is not
// left on the disk's pages, but only when no other name reaches them: through a link, or a second
// hard link, they are someone else's file, which is left as it is. A file whose bytes could not be
// overwritten and synced keeps its name, for the next start to try again; why is then set.
SettingsStore::Erased eraseOwnName(const QString& path, QString& target, QString& why)
{
    const QByteArray name = QFile::encodeName(path);
    const auto failed = [&why](const QString& what) {
        why = what.arg(QString::fromLocal8Bit(strerror(errno)));
        return SettingsStore::Erased::Failed;
    };
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return errno == ENOENT ? SettingsStore::Erased::Zeroed : failed(tr("It could not be looked at: %1."));
    SettingsStore::Erased erased = SettingsStore::Erased::Zeroed;
    if (S_ISLNK(info.st_mode)) {
        target = QFileInfo(path).symLinkTarget();
        erased = SettingsStore::Erased::LinkRemoved;
    } else if (!S_ISREG(info.st_mode)) {
        why = tr("It is not a file.");
        return SettingsStore::Erased::Failed;
    } else if (info.st_nlink > 1) {
        erased = SettingsStore::Erased::NameRemoved;
    } else {
        const int fd = ::open(name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat opened {};
        if (fd >= 0 && ::fstat(fd, &opened) == 0 && opened.st_dev == info.st_dev && opened.st_ino == info.st_ino &&
            S_ISREG(opened.st_mode) && opened.st_nlink == 1) {
            const QByteArray zeros(qMin<qint64>(opened.st_size, 65536), '\0');
            bool zeroed = true;
            for (off_t at = 0; zeroed && at < opened.st_size;) {
                const ssize_t put = ::pwrite(fd, zeros.constData(),
                                             static_cast<size_t>(qMin<off_t>(zeros.size(), opened.st_size - at)), at);
                if (put < 0 && errno == EINTR)
                    continue;
                zeroed = put > 0;
                at += qMax<ssize_t>(put, 0);
            }
            // Its bytes stay readable on the disk until the zeros reach it: the name is kept.
            if (!zeroed || ::fsync(fd) != 0) {
                const SettingsStore::Erased failure = failed(tr("Its contents could not be overwritten: %1."));
                ::close(fd);
                return failure;
            }
        } else {
            erased = SettingsStore::Erased::NameRemoved;
        }
        if (fd >= 0)
            ::close(fd);
    }
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        return failed(tr("It could not be removed: %1."));
    // Until its folder is synced the name may come back after a power cut: the next start, finding
    // it gone, has nothing left to do.
    if (!SyncedFile::syncFolder(QFileInfo(path).absolutePath()))
        return failed(tr("Its removal could not be written to the disk: %1."));
    return erased;
}

} // namespace

SettingsStore::Import SettingsStore::importEarlierSettings(const QString& iniPath)
{
    m_lastErased = Erased::Zeroed;
    m_erasedLinkTarget.clear();
    m_lastImportCut.clear();
    if (!m_database)
        return Import::Nothing;
    // A start ended between taking the file over and erasing it: the erase is finished now, as the
    // store holds the file's values and the file still holds the access code in its older form.
    if (const std::optional<QString> pending = stored(Layout::earlierSettingsPending()); pending) {
        erase(*pending);
        return Import::Nothing;
    }
    if (!QFileInfo::exists(iniPath))
        return Import::Nothing;
    // An import whose writes failed leaves an empty database behind: the next start tries again.
    QList<StoredValue> stored;
    if (m_database->exists() && (!m_database->readAll(stored) || !stored.isEmpty()))
        return Import::Nothing;
    const auto refuse = [this](const QString& why) {
        fail(why);
        return Import::Failed;
    };
    if (!QFileInfo(iniPath).isFile())
        return refuse(tr("It is not a file."));
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(tr("It could not be read: %1").arg(file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return refuse(tr("It could not be read: %1").arg(file.errorString()));
    file.close();

    // Read as the program that wrote it read it, from a private copy in UTF-8.
    const QString text = iniText(bytes);
    if (quoteLeftOpen(text))
        return refuse(tr("It is damaged: a quoted value is not closed."));
    QTemporaryFile utf8Copy;
    if (!utf8Copy.open() || utf8Copy.write(text.toUtf8()) < 0 || !utf8Copy.flush())
        return refuse(tr("It could not be read: %1").arg(utf8Copy.errorString()));
    QList<StoredValue> values;
    {
        QSettings ini(utf8Copy.fileName(), QSettings::IniFormat);
        const QStringList keys = ini.allKeys();
        if (ini.status() != QSettings::NoError)
            return refuse(tr("It is damaged: some of its lines are not settings."));
        for (const QString& path : keys) {
            const qsizetype slash = path.indexOf(QLatin1Char('/'));
            const QVariant value = ini.value(path);
            const QString valueText = value.typeId() == QMetaType::QStringList
                                          ? value.toStringList().join(QStringLiteral(", "))
                                          : value.toString();
            if (slash < 0)
                values.append({QStringLiteral("General"), path, valueText});
            else
                values.append({path.left(slash), path.mid(slash + 1), valueText});
        }
    }

    // The copy kept for the user holds everything but the access code, whose older form gives the
    // code away. It is made first, so that a start ended at any point after the values were taken
    // over finds it there.
    const QString kept = iniPath + QStringLiteral(".imported");
    QFile::remove(kept);
    // The lock beside it is one a start killed while writing it left: only one copy of the program
    // runs over the store. Left there, it would hold this start for half a minute, until it counts
    // as stale.
    QFile::remove(kept + QStringLiteral(".lock"));
    {
        QSettings copy(kept, QSettings::IniFormat);
        const Setting& code = Layout::authorizedUserId();
        for (const StoredValue& value : values)
            if (value.section.compare(code.section, Qt::CaseInsensitive) != 0 ||
                value.key.compare(code.key, Qt::CaseInsensitive) != 0)
                copy.setValue(value.section + QLatin1Char('/') + value.key, value.value);
        copy.sync();
    }
    QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // Imported once: the next start finds the database, and the note of an erase still to be
    // finished, until the file is gone.
    Transaction transaction(*this);
    // The earlier program stored names and titles of any length; they are held to the lengths a
    // rename keeps them to, as a restore holds them. The copy kept above has them whole.
    for (const StoredValue& value : values) {
        const std::optional<QString> cut = NameLengths::cut(value.section, value.key, value.value);
        if (cut)
            m_lastImportCut.append(tr("%1\\%2 (%3 characters, cut to %4)")
                                       .arg(value.section, value.key)
                                       .arg(value.value.size())
                                       .arg(cut->size()));
        saveSetting(value.section, value.key, cut.value_or(value.value));
    }
    save(Layout::earlierSettingsPending(), QFileInfo(iniPath).absoluteFilePath());
    if (!transaction.commit()) {
        m_lastImportCut.clear();
        QFile::remove(kept);
        return Import::Failed;
    }
    erase(iniPath);
    return Import::Imported;
}

void SettingsStore::erase(const QString& iniPath)
{
    QString why;
    m_lastErased = eraseOwnName(iniPath, m_erasedLinkTarget, why);
    if (m_lastErased != Erased::Failed)
        deleteSetting(Layout::earlierSettingsPending().section);
    else
        fail(tr("Orvanta could not erase the settings file it has taken over\n%1\n\n%2\n\nIt tries again at its "
                "next start.")
                 .arg(QDir::toNativeSeparators(iniPath), why));
}

void SettingsStore::fail(const QString& error) const
{
    m_lastError = error;
    m_lastCause = m_backend ? m_backend->cause() : QString();
}

bool SettingsStore::readDone(bool succeeded) const
{
    m_readFailed = !succeeded;
    if (!succeeded)
        fail(m_backend->error());
    return succeeded;
}

std::optional<QString> SettingsStore::stored(const Setting& setting) const
{
    std::optional<QString> value;
    if (m_backend && !readDone(m_backend->value(setting.section, setting.key, value)))
        return std::nullopt;
    return value;
}

StoreValues SettingsStore::readSections(const QStringList& sections) const
{
    StoreValues values;
    if (m_backend && !readDone(m_backend->readSections(sections, values)))
        return {};
    return values;
}

StoreValues SettingsStore::readKeys(const QStringList& sections, const QStringList& keys) const
{
    StoreValues values;
    if (m_backend && !readDone(m_backend->readKeysIn(sections, keys, values)))
        return {};
    return values;
}

QList<StoredValue> SettingsStore::readAll() const
{
    QList<StoredValue> values;
    if (m_backend && !readDone(m_backend->readAll(values)))
        return {};
    return values;
}

QList<StoredValue> SettingsStore::readAllIn(const QStringList& sections) const
{
    QList<StoredValue> values;
    if (m_backend && !readDone(m_backend->readAllIn(sections, values)))
        return {};
    return values;
}

void SettingsStore::addListener(ChangeListener* listener)
{
    m_listeners.append(listener);
}

void SettingsStore::removeListener(ChangeListener* listener)
{
    m_listeners.removeOne(listener);
}

void SettingsStore::tellListeners(const QString* section)
{
    for (ChangeListener* listener : std::as_const(m_listeners)) {
        if (section)
            listener->aboutToChange(*section);
        else
            listener->aboutToDeleteAll();
    }
}

bool SettingsStore::write(const std::function<bool(StoreBackend&)>& change)
{
    if (!m_backend) {
        fail(m_openState == OpenState::CannotCheck
                 ? tr("Orvanta's data file could not be read, so Orvanta does not change it:\n%1")
                       .arg(QDir::toNativeSeparators(m_path))
                 : tr("Orvanta's data file is closed."));
        m_transactionFailed = true;
        return false;
    }
    if (m_transactionDepth > 0) {
        // One failed change fails the whole transaction; what follows is not tried.
        if (m_transactionFailed)
            return false;
        if (!change(*m_backend)) {
            m_transactionFailed = true;
            fail(m_backend->error());
            return false;
        }
        return true;
    }
    Transaction transaction(*this);
    if (!m_transactionFailed && !change(*m_backend)) {
        m_transactionFailed = true;
        fail(m_backend->error());
    }
    return transaction.commit();
}

bool SettingsStore::saveSetting(const QString& section, const QString& key, const QString& value)
{
    tellListeners(&section);
    return write([&](StoreBackend& backend) { return backend.save(section, key, value); });
}

bool SettingsStore::deleteSetting(const QString& section)
{
    tellListeners(&section);
    return write([&](StoreBackend& backend) { return backend.removeSection(section); });
}

bool SettingsStore::deleteAll()
{
    tellListeners(nullptr);
    const bool deleted = write([](StoreBackend& backend) { return backend.removeAll(); });
    if (deleted)
        eraseOverwritten();
    return deleted;
}

bool SettingsStore::copyAside(const QString& copyPath)
{
    if (!m_database || !m_database->exists()) {
        fail(tr("Orvanta's data file is closed."));
        return false;
    }
    if (!m_database->copyTo(copyPath)) {
        fail(m_database->error());
        return false;
    }
    return true;
}

bool SettingsStore::markSettingsSaved()
{
    return save(Layout::signature(), Layout::kSignatureValue);
}

void SettingsStore::eraseOverwritten()
{
    if (m_backend && m_transactionDepth == 0)
        m_backend->eraseOverwritten();
}

void SettingsStore::close()
{
    m_database = nullptr;
    m_backend.reset();
}

SettingsStore::Transaction::Transaction(SettingsStore& store) : m_store(store)
{
    if (m_store.m_transactionDepth++ > 0)
        return;
    m_store.m_transactionFailed = false;
    if (m_store.m_backend && !m_store.m_backend->begin()) {
        m_store.m_transactionFailed = true;
        m_store.fail(m_store.m_backend->error());
    }
}

SettingsStore::Transaction::~Transaction()
{
    if (!m_done) {
        m_store.m_transactionFailed = true;
        commit();
    }
}

bool SettingsStore::Transaction::commit()
{
    if (m_done)
        return !m_store.m_transactionFailed;
    m_done = true;
    if (--m_store.m_transactionDepth > 0)
        return !m_store.m_transactionFailed;
    StoreBackend* backend = m_store.m_backend.get();
    if (!backend) {
        m_store.m_transactionFailed = true;
        return false;
    }
    if (m_store.m_transactionFailed) {
        backend->rollback();
        return false;
    }
    if (!backend->commit()) {
        m_store.m_transactionFailed = true;
        m_store.fail(backend->error());
        backend->rollback();
        return false;
    }
    return true;
}
