// SPDX-License-Identifier: GPL-3.0-or-later
// The store and the backup on a disk that is really full: a small tmpfs, mounted in a mount
// namespace of the test's own (the test runs itself again under unshare -m, as root), filled up to
// its last byte. Skipped where it cannot be mounted, except under CI, where that fails.
#include "CiGate.h"
#include "MainWindowFixture.h"
#include "PrivateMounts.h"
#include "TestMain.h"

#include "exchange/BackupExport.h"
#include "prefs/BackupCommands.h"
#include "store/Layout.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

using Answer = Dialogs::Answer;
using Box = ScriptedDialogs::Box;

namespace {

constexpr const char* kInNamespace = "ORVANTA_FULLDISK_NAMESPACE";

// The store and the backup folder on the small disk, the main window over them.
struct Desk : MainWindowFixture {
    explicit Desk(const QString& disk)
    {
        backupFolder = disk + QStringLiteral("/backup");
        QDir().mkpath(backupFolder);
        rig.storePath = disk + QStringLiteral("/data/Orvanta1_0.db");
        rig.reopen();
        SettingsStore::Transaction transaction(*rig.store);
        rig.store->save(Layout::backupPath(), backupFolder);
        rig.put(QStringLiteral("Cabinet0Shelves"), QStringLiteral("Shelf1Name"), QStringLiteral("Work"));
        putLocation(0, 1, 1, QStringLiteral("First"), QStringLiteral("/srv/first"));
        putLocation(0, 1, 2, QStringLiteral("Second"), QStringLiteral("/srv/second"));
        for (int k = 0; k < 40; ++k)
            rig.put(QStringLiteral("Bulk"), QStringLiteral("K%1").arg(k), QString(100, QLatin1Char('v')));
        QVERIFY(transaction.commit());
        open();
    }
    QString backupFolder;
};

// Fills the disk that holds folder with one file, up to its last byte.
void fill(const QString& folder)
{
    QFile filler(folder + QStringLiteral("/filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    const QByteArray byte(1, 'f');
    while (filler.write(byte) == 1 && filler.flush()) {
    }
}

} // namespace

class TestFullDisk : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void backupOnAFullDiskIsToldWithItsCause();
    void changeOnAFullDiskIsToldWithItsCauseAndLosesNothing();

private:
    QString m_disk;
};

void TestFullDisk::initTestCase()
{
    const QString why = qEnvironmentVariable(kInNamespace);
    if (why != QLatin1String("1")) {
        if (onCi())
            QFAIL(qPrintable(why));
        QSKIP(qPrintable(why));
    }
    m_disk = QDir::tempPath() + QStringLiteral("/tst_fulldisk-%1").arg(QCoreApplication::applicationPid());
    QVERIFY(QDir().mkpath(m_disk));
    QProcess mount;
    mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=256k"), QStringLiteral("tmpfs"), m_disk});
    if (!mount.waitForFinished(10000) || mount.exitCode() != 0) {
        const QString failed =
            QStringLiteral("a tmpfs cannot be mounted here: ") + QString::fromLocal8Bit(mount.readAllStandardError());
        if (onCi())
            QFAIL(qPrintable(failed));
        QSKIP(qPrintable(failed));
    }
}

void TestFullDisk::cleanupTestCase()
{
    if (m_disk.isEmpty())
        return;
    QProcess::execute(QStringLiteral("umount"), {m_disk});
    QDir().rmdir(m_disk);
}

void TestFullDisk::init()
{
    // Each test starts on an empty disk.
    for (const QString& entry : QDir(m_disk).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        QFileInfo info(m_disk + QLatin1Char('/') + entry);
        if (info.isDir())
            QDir(info.filePath()).removeRecursively();
        else
            QFile::remove(info.filePath());
    }
}

// Written through the save file's buffer, the backup's last bytes failed unseen at its commit: an
// empty file took the earlier backup's place and the backup was said to be done.
void TestFullDisk::backupOnAFullDiskIsToldWithItsCause()
{
    Desk desk(m_disk);
    const QString file = desk.backupFolder + QLatin1Char('/') + BackupExport::kFileName;
    const QByteArray earlier(3000, 'e');
    QVERIFY(StoreRig::writeFile(file, earlier));
    fill(m_disk);

    desk.rig.dialogs.answer(Answer::Yes).answer(Answer::Ok);
    bool told = false;
    BackupCommands(desk.rig.services(), desk.form.get()).backupNow([&told] { told = true; });
    QTRY_VERIFY(told);
    QCOMPARE(desk.rig.dialogs.boxes.size(), 2);
    QCOMPARE(desk.rig.dialogs.boxes.last(),
             (Box{QStringLiteral("An error occured while trying to export Orvanta registry settings."),
                  QStringLiteral("Registry Export Error "), Dialogs::Buttons::Ok, Dialogs::Icon::Exclamation,
                  file + QStringLiteral(": No space left on device")}));
    // The earlier backup is as it was, and no draft is left beside it.
    QCOMPARE(StoreRig::readFile(file), earlier);
    QCOMPARE(QDir(desk.backupFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{BackupExport::kFileName});
    QCOMPARE(desk.rig.contents(), desk.before);
}

void TestFullDisk::changeOnAFullDiskIsToldWithItsCauseAndLosesNothing()
{
    Desk desk(m_disk);
    fill(m_disk);

    desk.rig.dialogs.answer(Answer::Ok);
    desk.click(QStringLiteral("lblLocation2"));
    QWidget* grid = desk.find(QStringLiteral("locationGrid"));
    grid->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(grid, Qt::Key_Up, Qt::AltModifier);
    desk.settle();
    QCOMPARE(desk.rig.dialogs.boxes.value(0).details, desk.rig.storePath + QStringLiteral(": No space left on device"));
    QCOMPARE(desk.rig.dialogs.boxes,
             (QList<Box>{{QStringLiteral("Orvanta could not store this change in its data file\n%1\n\nA value could "
                                         "not be written: database or disk is full\n\nNothing of "
                                         "the change was stored.")
                              .arg(desk.rig.storePath),
                          QStringLiteral("Orvanta"), Dialogs::Buttons::Ok, Dialogs::Icon::Critical,
                          desk.rig.storePath + QStringLiteral(": No space left on device")}}));
    QCOMPARE(desk.rig.contents(), desk.before);

    // With room again, the next start finds everything that was stored.
    QVERIFY(QFile::remove(m_disk + QStringLiteral("/filler")));
    desk.form.reset();
    desk.rig.reopen();
    QCOMPARE(desk.rig.store->openState(), SettingsStore::OpenState::Ok);
    QCOMPARE(desk.rig.contents(), desk.before);
}

int main(int argc, char* argv[])
{
    // Once more in a mount namespace of its own, whose mounts end with it; where none can be made,
    // the tests say why they cannot run.
    if (const QString why = PrivateMounts::enter(argc, argv, kInNamespace); !why.isEmpty())
        qputenv(kInNamespace, why.toUtf8());
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestFullDisk test;
    return TestMain::run(&test, argc, argv);
}

#include "tst_fulldisk.moc"
