// SPDX-License-Identifier: GPL-3.0-or-later
// A process of its own over the store, for the tests that kill it or starve it of disk space.
//   store_driver actions <file>          runs one action after another, each one transaction of 33
//                                        changes, printing "committed N" after each, until killed
//   store_driver limited <file> <bytes>  may write files up to <bytes> only; runs one large
//                                        transaction and prints "committed" or "failed", then why
//   store_driver export-limited <file> <target> <bytes>
//                                        exports the store into target, writing files up to <bytes>
//                                        only; prints "exported" or "failed", then why
//   store_driver copy-into <file> <copy> <bytes>
//                                        copies the store straight under the copy's name, with no
//                                        draft name, writing files up to <bytes> only: a write
//                                        past them ends the process as a kill would; prints
//                                        "copied" when it was not
//   store_driver open <file> [<ini>]     opens the store and prints how it was found ("ok", "damaged"
//                                        or "cannot check") and why; with an earlier settings file,
//                                        then takes it over and prints "imported", "nothing" or
//                                        "failed" and why
#include "exchange/BackupExport.h"
#include "store/SettingsStore.h"

#include <QCoreApplication>
#include <QFile>

#include <sqlite3.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>

namespace {

int actions(const QString& path)
{
    SettingsStore store(path);
    if (store.openState() != SettingsStore::OpenState::Ok)
        return 3;
    Setting lastAction;
    lastAction.section = QStringLiteral("Crash");
    lastAction.key = QStringLiteral("Action");
    int action = store.stored(lastAction).value_or(QString()).toInt();
    for (;;) {
        ++action;
        const QString value = QString::number(action);
        SettingsStore::Transaction transaction(store);
        store.saveSetting(QStringLiteral("Crash"), QStringLiteral("Action"), value);
        for (int key = 1; key <= 32; ++key)
            store.saveSetting(QStringLiteral("Crash%1").arg(action % 8), QStringLiteral("K%1").arg(key), value);
        if (!transaction.commit()) {
            std::printf("failed\n%s\n", qPrintable(store.lastError()));
            return 1;
        }
        std::printf("committed %d\n", action);
        std::fflush(stdout);
    }
}

int limited(const QString& path, rlim_t bytes)
{
    // Writing beyond the limit fails as on a full disk, instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    SettingsStore store(path);
    SettingsStore::Transaction transaction(store);
    for (int key = 1; key <= 3000; ++key)
        store.saveSetting(QStringLiteral("Bulk"), QStringLiteral("K%1").arg(key), QString(100, QLatin1Char('v')));
    const bool committed = transaction.commit();
    std::printf("%s\n%s\n", committed ? "committed" : "failed", qPrintable(store.lastError().replace('\n', ' ')));
    return 0;
}

int exportLimited(const QString& path, const QString& target, rlim_t bytes)
{
    // As the program does: writing beyond the limit fails instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // Opened before the limit, which is meant for the backup, not the store's own files.
    SettingsStore store(path);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::optional<QString> error = BackupExport::exportSettings(store, target);
    std::printf("%s\n%s\n", error ? "failed" : "exported", error ? qPrintable(error->replace('\n', ' ')) : "");
    return 0;
}

int open(const QString& path, const QString& ini)
{
    SettingsStore store(path);
    const char* states[] = {"ok", "damaged", "cannot check"};
    std::printf("%s\n%s\n", states[static_cast<int>(store.openState())], qPrintable(store.damage()));
    if (ini.isEmpty())
        return 0;
    const char* imports[] = {"nothing", "imported", "failed"};
    const SettingsStore::Import import = store.importEarlierSettings(ini);
    std::printf("%s\n%s\n", imports[static_cast<int>(import)], qPrintable(store.lastError().replace('\n', ' ')));
    return 0;
}

int copyInto(const QString& path, const QString& copy, rlim_t bytes)
{
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 4;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 3;
    sqlite3_stmt* vacuum = nullptr;
    const QByteArray target = QFile::encodeName(copy);
    sqlite3_prepare_v2(db, "VACUUM INTO ?1", -1, &vacuum, nullptr);
    sqlite3_bind_text(vacuum, 1, target.constData(), static_cast<int>(target.size()), SQLITE_STATIC);
    const int done = sqlite3_step(vacuum);
    sqlite3_finalize(vacuum);
    sqlite3_close(db);
    std::printf("%s\n", done == SQLITE_DONE ? "copied" : "failed");
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("actions"))
        return actions(arguments[2]);
    if (arguments.size() == 4 && arguments[1] == QLatin1String("limited"))
        return limited(arguments[2], arguments[3].toULongLong());
    if (arguments.size() == 5 && arguments[1] == QLatin1String("export-limited"))
        return exportLimited(arguments[2], arguments[3], arguments[4].toULongLong());
    if (arguments.size() == 5 && arguments[1] == QLatin1String("copy-into"))
        return copyInto(arguments[2], arguments[3], arguments[4].toULongLong());
    if ((arguments.size() == 3 || arguments.size() == 4) && arguments[1] == QLatin1String("open"))
        return open(arguments[2], arguments.value(3));
    return 2;
}
