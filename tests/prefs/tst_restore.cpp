// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "access/AccessGate.h"
#include "browser/MainWindow.h"
#include "exchange/BackupExport.h"
#include "store/AccessCode.h"
#include "store/Layout.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using Answer = Dialogs::Answer;
using Box = ScriptedDialogs::Box;
using Buttons = Dialogs::Buttons;
using Icon = Dialogs::Icon;

namespace {

// The restore's boxes and the backup's text both break their lines with CR LF, so each expected
// box text below is built from this.
const QString kCrLf = QStringLiteral("\r\n");
// Kept as it stands, its leading space included: every box and file request of the restore is
// compared against it whole.
const QString kTitle = QStringLiteral(" Restore Personal Information Backup.");
// Each Desk stores this code's hash, and atGate types it when the right code is wanted.
const QString kCode = QStringLiteral("Secret123");

// The loaded main window over a store with a registered code and backup folder.
struct Desk : MainWindowFixture {
    // Each Desk makes its own backup folder under the rig's folder, so a test's export and restore
    // never meet another test's files.
    Desk()
    {
        backupFolder = rig.dir.filePath("backup");
        QDir().mkpath(backupFolder);
        // With a hash stored, the restore asks for the code before anything else, which atGate
        // answers.
        AccessCode::storeHash(*rig.store, kCode);
        rig.store->save(Layout::backupPath(), backupFolder);
    }
    // The export writes under this fixed name in the backup folder, and the tests read, edit or
    // replace that same file.
    QString backupFile() const { return backupFolder + "/" + BackupExport::kFileName; }
    // Scripts the next window, the access dialog: a wrong code is played as Escape in the code
    // field, so the gate is refused without any text typed; the right code is typed and its button
    // clicked.
    void atGate(bool rightCode)
    {
        rig.dialogs.onWindow([rightCode](QDialog& dialog) {
            auto* code = dialog.findChild<QLineEdit*>("txtAccessCode");
            if (!rightCode) {
                QTest::keyClick(code, Qt::Key_Escape);
                return 0;
            }
            QTest::keyClicks(code, kCode);
            QTest::mouseClick(dialog.findChild<QPushButton*>("cmdAccessCode"), Qt::LeftButton);
            return 0;
        });
    }
    // The restore up to its preview, answered Yes.
    void restoreFrom(const QString& file)
    {
        // The answers are scripted in the order the restore asks them: gate, file, then preview.
        // Callers queue what comes after, such as the Ok to the closing box or the home-folder
        // question.
        atGate(true);
        rig.dialogs.chooseFile(file).answer(Answer::Yes);
    }
    // The file is read off the thread that draws the windows: the restore goes on once it is read,
    // up to the end of what the test scripted.
    void trigger()
    {
        // A script left unfinished only warns here; each test that needs the whole script used
        // checks scriptDone itself, so the failure shows at the test.
        MainWindowFixture::trigger("mnuRestoreBackup");
        if (!QTest::qWaitFor([this] { return rig.dialogs.scriptDone(); }))
            qWarning("the restore did not get through its script");
    }
    // The store's cabinet sections, one line a value.
    QString cabinets() const
    {
        // The Startup values, the code's hash and the backup folder, stay as they are through a
        // restore, so they are left out when the cabinets before and after are compared.
        QStringList lines = rig.contents().split('\n');
        lines.removeIf([](const QString& line) { return line.startsWith("Startup/"); });
        return lines.join('\n');
    }
    QStringList copiesAside() const
    {
        // Files only: the same-second test fills names of this shape with folders, and those must
        // not count as copies.
        return QDir(rig.dir.path()).entryList({QFileInfo(rig.storePath).fileName() + ".before-restore-*"}, QDir::Files);
    }
    // Takes, with what make puts there, each name a copy aside may be given from now on for longer
    // than a test may run, so that whichever second the restore comes in finds its name taken.
    bool takeCopyNames(const QString& ending, const std::function<bool(const QString&)>& make) const
    {
        // One name a second from now on, in the store's name format, e.g. a start at 14:05:00
        // takes ...-140500 through ...-140700, 121 names. A name that already exists is skipped; a
        // make that fails ends the loop with false.
        const QDateTime now = QDateTime::currentDateTime();
        for (int seconds = 0; seconds <= kLongerThanATest; ++seconds) {
            const QString name = rig.storePath + ".before-restore-" +
                                 now.addSecs(seconds).toString(QStringLiteral("yyyyMMdd-hhmmss")) + ending;
            if (!QFileInfo::exists(name) && !make(name))
                return false;
        }
        return true;
    }
    // Two minutes, so a restore that starts at any second within the test lands on a taken name.
    static constexpr int kLongerThanATest = 120;

    // Set once by the constructor and stored as the backup path; the round trip later points the
    // store at another folder.
    QString backupFolder;
};

} // namespace

// Each test builds its own Desk, so every case starts from a fresh store holding only the code and
// the backup folder.
class TestRestore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTripGivesBackEveryValue_data();
    void roundTripGivesBackEveryValue();
    void refusedRecheckOrCancelChangesNothing();
    void refusedFileChangesNothing_data();
    void refusedFileChangesNothing();
    void cutBackupIsRefusedAndChangesNothing();
    void previewSaysWhatTheCheckFound_data();
    void previewSaysWhatTheCheckFound();
    void overLongTitleIsCutAndListed();
    void fileThatNeverAnswersIsRefusedWhileTheWindowGoesOn();
    void homeFolderIsOfferedInPlaceOfAnother_data();
    void homeFolderIsOfferedInPlaceOfAnother();
    void failedWriteLeavesTheStoreAsItWas();
    void failedCopyAsideStopsTheRestore();
    void restoreInTheSameSecondKeepsBothCopies();
    void restoreIsUndoneWholeAndEndsEarlierSteps();
    void restoreKeepsTheNewestThreeCopies();
};

// Each row holds a value that a text export has to escape or keep exactly: line breaks, quotes,
// backslashes, characters beyond ASCII, and a leading U+FEFF.
void TestRestore::roundTripGivesBackEveryValue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "Work"
                           << "/srv/work";
    QTest::newRow("CR LF") << "two\r\nlines"
                           << "/srv/a\r\nb";
    QTest::newRow("quotes") << "say \"hi\""
                            << "/srv/\"q\"";
    QTest::newRow("backslashes") << "C:\\x0d\\"
                                 << "/srv/back\\\\slash\\";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Ünïcödé 😀") << QString::fromUtf8("/srv/漢字/é");
    // A U+FEFF that begins a value is a character of it, not a byte-order mark.
    QTest::newRow("leading U+FEFF") << QStringLiteral("\uFEFFWork") << QStringLiteral("\uFEFF/srv/work");
}

void TestRestore::roundTripGivesBackEveryValue()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    Desk desk;
    SettingsStore& store = *desk.rig.store;
    // The same text goes into a cabinet name, a shelf name and a location title, so each of those
    // three kinds is exported and read back.
    store.save(Layout::cabinetName(0), name);
    store.save(Layout::shelfName(0, 3), name);
    store.save(Layout::locationTitle(0, 3, 5), name);
    store.save(Layout::locationPath(0, 3, 5), path);
    // A second location in another cabinet points at the backup folder, which exists, so the
    // preview finds 1 of its 2 folders on this machine.
    store.save(Layout::locationPath(2, 16, 16), desk.backupFolder);
    store.save(Layout::defaultCabinet(), "2");
    // An empty result means the export went through; every test below checks it this way before
    // going on.
    QCOMPARE(BackupExport::exportSettings(store, desk.backupFile()), std::nullopt);
    {
        QFile file(desk.backupFile());
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The file's time is fixed so that the date shown in the preview and in the closing box
        // can be written out as "2024-03-09 14:05".
        QVERIFY(file.setFileTime(QDateTime(QDate(2024, 3, 9), QTime(14, 5)), QFileDevice::FileModificationTime));
    }
    // Taken after the export and before Delete All, this is what the restore has to give back.
    const QString saved = desk.cabinets();

    // Delete All, then a new code and another backup folder on this machine.
    QVERIFY(store.deleteAll());
    const QString otherFolder = desk.rig.dir.filePath("elsewhere");
    // A new code and a new folder are stored after Delete All; the restore has to leave both as
    // they are rather than bring back the backup's.
    AccessCode::storeHash(store, kCode);
    store.save(Layout::backupPath(), otherFolder);
    // The hash is read now, so the check after the restore shows the stored code was not touched.
    const QString hash = store.read(Layout::authorizedUserId());
    desk.open();
    desk.restoreFrom(desk.backupFile());
    // Answers the box that closes a restore which went through.
    desk.rig.dialogs.answer(Answer::Ok);
    desk.trigger();
    QVERIFY(desk.rig.dialogs.scriptDone());

    QCOMPARE(desk.cabinets(), saved);
    QCOMPARE(desk.rig.onDisk("Startup", "AuthorizedUserID"), hash);
    QCOMPARE(desk.rig.onDisk("Startup", "BackupPath"), otherFolder);
    QVERIFY(AccessCode::verifyHash(desk.rig.onDisk("Startup", "AuthorizedUserID"), kCode));
    // Only the access window opened: the preview and the closing message are boxes, not windows.
    QCOMPARE(desk.rig.dialogs.windows, QStringList{"frmAccess"});
    // The file request starts in the store's current backup folder, the other one, not in the
    // folder the backup was made from.
    QCOMPARE(desk.rig.dialogs.fileRequests, QList<ScriptedDialogs::FileRequest>(
                                                {{kTitle, otherFolder, "Quelms1_0Bkp.reg", "Registry files (*.reg)"}}));
    const QStringList copies = desk.copiesAside();
    QCOMPARE(copies.size(), 1);
    const QString copy = desk.rig.dir.filePath(copies.first());
    // The copy of the store as it was is readable and writable by its owner only.
    QCOMPARE(QFile::permissions(copy), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    {
        // The copy is the store as it was just before: the code and folder, no cabinets.
        SettingsStore kept(copy);
        QCOMPARE(kept.read(Layout::backupPath()), otherFolder);
        QCOMPARE(kept.stored(Layout::locationPath(0, 3, 5)), std::nullopt);
    }
    const QString holds = "It holds 2 cabinets, 1 shelf and 2 folder-locations; 1 of those folders exists on this "
                          "machine.";
    QCOMPARE(desk.rig.dialogs.boxes,
             (QList<Box>{{"Restore the backup of 2024-03-09 14:05?" + kCrLf + kCrLf + holds + kCrLf + kCrLf +
                              "The cabinets, shelves and folder-locations stored now will be replaced. Your access "
                              "code, backup folder and preferences stay as they are.",
                          kTitle, Buttons::YesNo, Icon::Question},
                         {"The backup of 2024-03-09 14:05 has been restored: 2 cabinets, 1 shelf and 2 "
                          "folder-locations." +
                              kCrLf + kCrLf + "The data as it was before has been kept as" + kCrLf + copy,
                          kTitle, Buttons::Ok, Icon::Information}}));
    // The window shows what was restored.
    QCOMPARE(desk.form->findChild<QLabel*>("lblShelf3")->text().isEmpty(), name.isEmpty());
}

// Three ways to stop a restore before it writes: a refused code, a cancelled file choice and No at
// the preview. None of them may change the store or leave a copy aside.
void TestRestore::refusedRecheckOrCancelChangesNothing()
{
    Desk desk;
    desk.rig.put("CabinetNames", "Cabinet1Name", "Home");
    QCOMPARE(BackupExport::exportSettings(*desk.rig.store, desk.backupFile()), std::nullopt);
    // The store is changed after the export, so a restore that went through would show in the
    // contents.
    desk.rig.put("CabinetNames", "Cabinet1Name", "Changed");
    const QString before = desk.rig.contents();
    desk.open();
    desk.atGate(false);
    desk.rig.dialogs.answer(Answer::Ok);
    desk.trigger();
    // A refused code gives one box and no file request at all.
    QCOMPARE(desk.rig.dialogs.boxes, QList<Box>({{"Access Denied", kTitle, Buttons::Ok, Icon::Critical}}));
    QVERIFY(desk.rig.dialogs.fileRequests.isEmpty());

    // Clears what the first round recorded, so the next two rounds are checked on their own.
    desk.rig.dialogs.clear();
    desk.atGate(true);
    // An empty choice plays the file dialog being cancelled; the restore then stops without a
    // preview.
    desk.rig.dialogs.chooseFile(QString());
    desk.trigger();
    desk.atGate(true);
    desk.rig.dialogs.chooseFile(desk.backupFile()).answer(Answer::No);
    desk.trigger();
    QVERIFY(desk.rig.dialogs.scriptDone());
    QCOMPARE(desk.rig.contents(), before);
    QVERIFY(desk.copiesAside().isEmpty());
}

void TestRestore::refusedFileChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    // Each row pairs bad file bytes with the reason the refusal box gives, its line number
    // included.
    QTest::newRow("not an export") << QByteArray("Shopping list\nmilk\n\n")
                                   << "Line 1: It is not a registry export: its first line is not \"REGEDIT4\".";
    const QByteArray names = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Orvanta1_0\\"
                             "CabinetNames]\r\n\"Cabinet1Name\"=\"Work\"\r\n";
    QTest::newRow("a value given twice") << names + "\"Cabinet1Name\"=\"Play\"\r\n\r\n"
                                         << "Line 5: This value was given before in the same key, on line 4.";
    // A name too long is cut, but a path too long cannot be opened, and stays refused.
    QTest::newRow("a path too long")
        << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Orvanta1_0\\"
           "Cabinet0Shelf1Locations]\r\n\"Cabinet0Shelf1Location1Path\"=\"/" +
               QByteArray(4095, 'p') + "\"\r\n\r\n"
        << "Line 4: The folder's path takes 4096 bytes; this system opens paths of at most 4095.";
}

void TestRestore::refusedFileChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    Desk desk;
    desk.rig.put("CabinetNames", "Cabinet1Name", "Home");
    const QString before = desk.rig.contents();
    // The raw bytes are written as given, with no UTF-16 encoding, so the first row's text file
    // really is plain text.
    QVERIFY(StoreRig::writeFile(desk.backupFile(), bytes));
    desk.open();
    desk.atGate(true);
    // A refused file goes straight to its box without a preview, and Ok answers that box.
    desk.rig.dialogs.chooseFile(desk.backupFile()).answer(Answer::Ok);
    desk.trigger();
    QCOMPARE(desk.rig.dialogs.boxes, QList<Box>({{"Orvanta cannot restore from" + kCrLf + desk.backupFile() + kCrLf +
                                                      kCrLf + why + kCrLf + kCrLf + "Nothing was changed.",
                                                  kTitle, Buttons::Ok, Icon::Critical}}));
    QCOMPARE(desk.rig.contents(), before);
    QVERIFY(desk.copiesAside().isEmpty());
}

namespace {

// Exports are UTF-16LE with a byte-order mark: its two bytes are dropped before decoding, so the
// text starts at the export's first line.
QString wideText(const QByteArray& bytes)
{
    return QStringDecoder(QStringConverter::Utf16LE).decode(bytes.sliced(2));
}

QByteArray wideFile(const QString& text)
{
    // Writes the mark back, so an edited backup keeps the encoding the restore reads.
    return QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom).encode(text);
}

// The preview's count for the stores below: one cabinet, one shelf and one location at a path that
// does not exist.
const QString kHolds = QStringLiteral("It holds 1 cabinet, 1 shelf and 1 folder-location; 0 of those folders exist on "
                                      "this machine.");
// The paragraph that closes every preview.
const QString kReplaced = QStringLiteral("The cabinets, shelves and folder-locations stored now will be replaced. "
                                         "Your access code, backup folder and preferences stay as they are.");

// The restore of the backup file as it is now, its time set so that the preview can be foreseen, up
// to the preview answered.
void restoreUpToThePreview(Desk& desk, Answer answer)
{
    {
        // The time is set here, after any edit by the test, since writing the file again gives it
        // a new modification time.
        QFile file(desk.backupFile());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime(QDate(2024, 3, 9), QTime(14, 5)), QFileDevice::FileModificationTime));
    }
    desk.open();
    desk.atGate(true);
    desk.rig.dialogs.chooseFile(desk.backupFile()).answer(answer);
    if (answer == Answer::Yes)
        desk.rig.dialogs.answer(Answer::Ok);
    desk.trigger();
    QVERIFY(desk.rig.dialogs.scriptDone());
}

} // namespace

void TestRestore::cutBackupIsRefusedAndChangesNothing()
{
    Desk desk;
    desk.rig.put("CabinetNames", "Cabinet1Name", "Home");
    desk.rig.put("Cabinet0Shelves", "Shelf1Name", "Work");
    desk.rig.put("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location1Path", "/srv/work");
    QCOMPARE(BackupExport::exportSettings(*desk.rig.store, desk.backupFile()), std::nullopt);
    // Counts every value in the store, the Startup ones included, as the export's count that the
    // refusal names.
    const int total = static_cast<int>(desk.rig.store->readAll().size());
    const QString text = wideText(StoreRig::readFile(desk.backupFile()));
    // Cut just before its second section: the first holds one value.
    const qsizetype second = text.indexOf("\r\n[HKEY", text.indexOf("\r\n[HKEY", text.indexOf("Orvanta1_0]")) + 1);
    QVERIFY(second > 0);
    // Written back encoded as the export was, so the only fault the restore can find is the
    // missing values.
    QVERIFY(StoreRig::writeFile(desk.backupFile(), wideFile(text.first(second + 2))));
    desk.rig.put("CabinetNames", "Cabinet1Name", "Changed");
    const QString before = desk.rig.contents();
    desk.open();
    desk.atGate(true);
    desk.rig.dialogs.chooseFile(desk.backupFile()).answer(Answer::Ok);
    desk.trigger();
    QCOMPARE(
        desk.rig.dialogs.boxes,
        QList<Box>(
            {{QStringLiteral("This backup is incomplete: it holds 1 of the %1 values it was written with.").arg(total) +
                  kCrLf + kCrLf + "Nothing was changed.",
              kTitle, Buttons::Ok, Icon::Critical}}));
    QCOMPARE(desk.rig.contents(), before);
    QVERIFY(desk.copiesAside().isEmpty());
}

void TestRestore::previewSaysWhatTheCheckFound_data()
{
    // Empty in both columns means the backup is restored as written.
    QTest::addColumn<QString>("from"); // in the backup as written; "<check>" for its check line
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("said");
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<Icon>("icon");
    QTest::newRow("whole") << ""
                           << ""
                           << "" << Buttons::YesNo << Icon::Question;
    // One value edited after the export: the preview names its key and value, and its default
    // answer turns to No.
    QTest::newRow("a byte changed in a value")
        << "\"Work\""
        << "\"Work!\""
        << "1 of its values is not as it was written with: Cabinet0Shelves\\Shelf1Name. It has been changed or "
           "damaged since."
        << Buttons::YesNoDefaultNo << Icon::Exclamation;
    // The check line is taken out whole, CR LF included; the preview then says it cannot check,
    // but keeps its ordinary buttons and icon.
    QTest::newRow("without a check line, as an earlier backup")
        << "<check>"
        << ""
        << "It carries no check of its values, as a backup of an earlier Orvanta or a registry editor's export does "
           "not: whether it is whole cannot be checked."
        << Buttons::YesNo << Icon::Question;
}

void TestRestore::previewSaysWhatTheCheckFound()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, said);
    QFETCH(Buttons, buttons);
    QFETCH(Icon, icon);
    Desk desk;
    desk.rig.put("CabinetNames", "Cabinet1Name", "Home");
    desk.rig.put("Cabinet0Shelves", "Shelf1Name", "Work");
    desk.rig.put("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location1Path", "/srv/nowhere");
    QCOMPARE(BackupExport::exportSettings(*desk.rig.store, desk.backupFile()), std::nullopt);
    QString text = wideText(StoreRig::readFile(desk.backupFile()));
    if (from == "<check>")
        from = text.split(kCrLf)[2] + kCrLf;
    QVERIFY(text.contains(from));
    // An empty from stands for no edit at all.
    if (!from.isEmpty())
        text.replace(from, to);
    QVERIFY(StoreRig::writeFile(desk.backupFile(), wideFile(text)));
    // The store changes after the export, so answering No at the preview has something it must
    // leave in place.
    desk.rig.put("CabinetNames", "Cabinet1Name", "Changed");
    const QString before = desk.rig.contents();
    restoreUpToThePreview(desk, Answer::No);
    QCOMPARE(desk.rig.dialogs.boxes,
             QList<Box>({{"Restore the backup of 2024-03-09 14:05?" + kCrLf + kCrLf + kHolds +
                              (said.isEmpty() ? QString() : kCrLf + kCrLf + said) + kCrLf + kCrLf + kReplaced,
                          kTitle, buttons, icon}}));
    // No at the preview changes nothing, whatever the check found.
    QCOMPARE(desk.rig.contents(), before);
}

// A store that holds a title longer than a rename keeps it, as an earlier import left it, backs up
// and restores: the title is cut, and the preview says so before the user answers.
void TestRestore::overLongTitleIsCutAndListed()
{
    Desk desk;
    // Forty characters, eight beyond the 32 that are kept.
    const QString title = QStringLiteral("A title of forty characters, not thirty.");
    QCOMPARE(title.size(), 40);
    desk.rig.put("CabinetNames", "Cabinet1Name", "Home");
    desk.rig.put("Cabinet0Shelves", "Shelf1Name", "Work");
    desk.rig.put("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location1Path", "/srv/nowhere");
    desk.rig.put("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location1Title", title);
    QCOMPARE(BackupExport::exportSettings(*desk.rig.store, desk.backupFile()), std::nullopt);
    // The store's title differs from the backup's, so the title left after the restore can only
    // have come from the backup.
    desk.rig.put("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location1Title", "Other");
    restoreUpToThePreview(desk, Answer::Yes);
    // The preview and the closing box; the title's cut adds no box of its own.
    QCOMPARE(desk.rig.dialogs.boxes.size(), 2);
    QCOMPARE(desk.rig.dialogs.boxes[0],
             Box("Restore the backup of 2024-03-09 14:05?" + kCrLf + kCrLf + kHolds + kCrLf + kCrLf +
                     "A name or title is longer than Orvanta keeps it and will be cut: "
                     "Cabinet0Shelf1Locations\\Cabinet0Shelf1Location1Title (40 characters, cut to 32)." +
                     kCrLf + kCrLf + kReplaced,
                 kTitle, Buttons::YesNo, Icon::Question));
    // The first 32 characters are kept.
    QCOMPARE(desk.rig.onDisk("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location1Title"), title.first(32));
    // The shelf name is within the limit and is kept whole.
    QCOMPARE(desk.rig.onDisk("Cabinet0Shelves", "Shelf1Name"), QStringLiteral("Work"));
}

void TestRestore::fileThatNeverAnswersIsRefusedWhileTheWindowGoesOn()
{
    Desk desk;
    desk.rig.put("CabinetNames", "Cabinet1Name", "Home");
    const QString before = desk.rig.contents();
    // A pipe that nobody writes to: opening it hangs, as a file on a share that hangs does.
    const QByteArray pipe = QFile::encodeName(desk.backupFile());
    // The FIFO takes the backup's name, so choosing the backup opens the pipe.
    QVERIFY(::mkfifo(pipe.constData(), 0600) == 0);
    desk.open();
    desk.atGate(true);
    desk.rig.dialogs.chooseFile(desk.backupFile()).answer(Answer::Ok);
    // A timer of the window's event loop, ticking every 100 ms while the reading hangs.
    int ticks = 0;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, &clock, [&ticks] { ++ticks; });
    clock.start(100);

    // Not waited for as a fixture's trigger is: the window is watched while the reading hangs.
    desk.item("mnuRestoreBackup")->trigger();
    // Just after the trigger there is no box yet: the trigger did not wait for the reading.
    QVERIFY(desk.rig.dialogs.boxes.isEmpty());
    // The refusal comes after the 10 seconds the restore waits; 15 leaves room.
    QTRY_VERIFY_WITH_TIMEOUT(!desk.rig.dialogs.boxes.isEmpty(), 15000);
    // The window went on meanwhile: its timers ticked through the wait.
    QVERIFY(ticks >= 50);
    QCOMPARE(desk.rig.dialogs.boxes,
             QList<Box>({{"Orvanta cannot restore from" + kCrLf + desk.backupFile() + kCrLf + kCrLf +
                              "The file gave no answer within 10 seconds." + kCrLf + kCrLf + "Nothing was changed.",
                          kTitle, Buttons::Ok, Icon::Critical}}));
    QCOMPARE(desk.rig.contents(), before);
    QVERIFY(desk.copiesAside().isEmpty());
    // A writer at last lets the hung reading end.
    const int writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
    QVERIFY(writer >= 0);
    ::close(writer);
}

void TestRestore::homeFolderIsOfferedInPlaceOfAnother_data()
{
    // Whether the offer to put the home folder in place of the backup's is answered Yes.
    QTest::addColumn<bool>("accept");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestRestore::homeFolderIsOfferedInPlaceOfAnother()
{
    QFETCH(bool, accept);
    Desk desk;
    // Alice's folders are never made; Bob has Docs and Music, and Gone exists under neither.
    const QString alice = desk.rig.dir.filePath("alice");
    const QString bob = desk.rig.dir.filePath("bob");
    QVERIFY(QDir().mkpath(bob + "/Docs") && QDir().mkpath(bob + "/Music"));
    SettingsStore& store = *desk.rig.store;
    store.save(Layout::locationPath(0, 1, 1), alice + "/Docs");
    store.save(Layout::locationPath(0, 1, 2), alice + "/Music");
    store.save(Layout::locationPath(0, 1, 3), alice + "/Gone");
    QCOMPARE(BackupExport::exportSettings(store, desk.backupFile()), std::nullopt);
    // The home folder is taken from HOME, set to Bob's for the restore and put back after it,
    // before any check can fail.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", bob.toLocal8Bit());
    desk.open();
    desk.restoreFrom(desk.backupFile());
    // The second box is the home-folder offer, then Ok to the closing box.
    desk.rig.dialogs.answer(accept ? Answer::Yes : Answer::No).answer(Answer::Ok);
    desk.trigger();
    qputenv("HOME", home);
    QVERIFY(desk.rig.dialogs.scriptDone());
    // value(1) gives an empty Box when fewer boxes came, so the comparison fails instead of
    // reading past the list.
    QCOMPARE(desk.rig.dialogs.boxes.value(1),
             (Box{"Most of the backup's folders do not exist on this machine. Their paths begin with " + alice +
                      ", and your home folder is " + bob + "." + kCrLf + kCrLf + "Put " + bob + " in place of " +
                      alice + "? 2 of the 3 folders would then be found.",
                  kTitle, Buttons::YesNo, Icon::Question}));
    // Yes moves every path that begins with Alice's folder, Gone among them although it exists
    // under neither; No keeps Alice's paths.
    const QString owner = accept ? bob : alice;
    QCOMPARE(desk.rig.onDisk("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location1Path"), owner + "/Docs");
    QCOMPARE(desk.rig.onDisk("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location3Path"), owner + "/Gone");
}

void TestRestore::failedWriteLeavesTheStoreAsItWas()
{
    Desk desk;
    desk.rig.put("CabinetNames", "Cabinet1Name", "Home");
    QCOMPARE(BackupExport::exportSettings(*desk.rig.store, desk.backupFile()), std::nullopt);
    desk.rig.put("CabinetNames", "Cabinet1Name", "Changed");
    const QString before = desk.rig.contents();
    // The first removal of the restore's transaction fails.
    desk.rig.failWriteNumber(1);
    desk.open();
    desk.restoreFrom(desk.backupFile());
    desk.rig.dialogs.answer(Answer::Ok);
    desk.trigger();
    QVERIFY(desk.rig.dialogs.scriptDone());
    // A failed write shows the program's own box, not one titled as the restore.
    QCOMPARE(desk.rig.dialogs.boxes.last().title, QStringLiteral("Orvanta"));
    QVERIFY(desk.rig.dialogs.boxes.last().text.contains(FailingBackend::kError));
    QCOMPARE(desk.rig.contents(), before);
    // The copy aside is made before the write, so it stays even though the store was put back.
    QCOMPARE(desk.copiesAside().size(), 1);
}

// The copy of the store as it was could not be made, and the restore replaced the cabinets anyway,
// with nothing kept to go back to.
void TestRestore::failedCopyAsideStopsTheRestore()
{
    Desk desk;
    desk.rig.put("CabinetNames", "Cabinet1Name", "Home");
    QCOMPARE(BackupExport::exportSettings(*desk.rig.store, desk.backupFile()), std::nullopt);
    desk.rig.put("CabinetNames", "Cabinet1Name", "Changed");
    const QString before = desk.rig.contents();
    desk.open();
    desk.restoreFrom(desk.backupFile());
    desk.rig.dialogs.answer(Answer::Ok);
    // No file of this process may grow past its first byte while the restore runs: the copy cannot be
    // written.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &limit) == 0);
    // Kept so the limit can be set back as soon as the restore has run.
    const rlimit unlimited = limit;
    // The soft limit only; the hard one stays, so it can be raised again.
    limit.rlim_cur = 1;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &limit) == 0);
    desk.trigger();
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &unlimited) == 0);
    QVERIFY(desk.rig.dialogs.scriptDone());

    QCOMPARE(desk.rig.dialogs.boxes.size(), 2);
    const QString text = desk.rig.dialogs.boxes.last().text;
    const QRegularExpressionMatch named =
        QRegularExpression("\nto\n(.*)\r\n").match(text, 0, QRegularExpression::NormalMatch);
    QVERIFY2(named.hasMatch(), qPrintable(text));
    const QString copy = named.captured(1);
    // No draft of the copy is left behind, hidden ones included.
    QCOMPARE(QDir(desk.rig.dir.path()).entryList({"*orvanta-draft*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    QCOMPARE(desk.rig.dialogs.boxes.last(), (Box{"Orvanta could not copy its data file\n" + desk.rig.storePath +
                                                     "\nto\n" + copy + kCrLf + kCrLf + "Nothing was changed.",
                                                 kTitle, Buttons::Ok, Icon::Critical}));
    QCOMPARE(desk.rig.contents(), before);
    QVERIFY(desk.copiesAside().isEmpty());
    // Nothing was changed, so there is nothing to undo.
    QVERIFY(!desk.item("mnuUndo")->isEnabled());
}

// Two restores in the same second gave their copies the same name: the second copy was refused,
// or took the place of the first.
void TestRestore::restoreInTheSameSecondKeepsBothCopies()
{
    Desk desk;
    desk.rig.put("CabinetNames", "Cabinet1Name", "Backed up");
    QCOMPARE(BackupExport::exportSettings(*desk.rig.store, desk.backupFile()), std::nullopt);
    desk.rig.put("CabinetNames", "Cabinet1Name", "First");
    desk.open();
    desk.restoreFrom(desk.backupFile());
    desk.rig.dialogs.answer(Answer::Ok);
    desk.trigger();
    QVERIFY(desk.rig.dialogs.scriptDone());
    QCOMPARE(desk.copiesAside().size(), 1);
    // Kept to check, after the second restore, that this copy still holds the store from before
    // the first.
    const QString first = desk.rig.dir.filePath(desk.copiesAside().first());

    // Every name the next copy may be given is taken, the first copy's among them when it is of this second.
    desk.rig.put("CabinetNames", "Cabinet1Name", "Second");
    // Folders take them: the oldest copies that are files go after a restore.
    QVERIFY(desk.takeCopyNames(QString(), [](const QString& name) { return QDir().mkdir(name); }));
    // The names already used: the first copy and each folder made in its place.
    const QStringList taken =
        desk.copiesAside() + QDir(desk.rig.dir.path())
                                 .entryList({QFileInfo(desk.rig.storePath).fileName() + ".before-restore-*"},
                                            QDir::Dirs | QDir::NoDotAndDotDot);
    desk.rig.dialogs.clear();
    desk.restoreFrom(desk.backupFile());
    desk.rig.dialogs.answer(Answer::Ok);
    desk.trigger();
    QVERIFY(desk.rig.dialogs.scriptDone());

    QStringList made = desk.copiesAside();
    // Taking out every name used before leaves only the copy the second restore made.
    for (const QString& name : taken)
        made.removeOne(name);
    QCOMPARE(made.size(), 1);
    const QString second = desk.rig.dir.filePath(made.first());
    // The second copy has its second's name with "-2" after it, a name not taken.
    QVERIFY2(second.endsWith("-2"), qPrintable(second));
    QVERIFY(taken.contains(QFileInfo(second.chopped(2)).fileName()));
    QCOMPARE(desk.rig.dialogs.boxes.last(),
             (Box{"The backup of " + QFileInfo(desk.backupFile()).lastModified().toString("yyyy-MM-dd hh:mm") +
                      " has been restored: 1 cabinet, 0 shelves and 0 folder-locations." + kCrLf + kCrLf +
                      "The data as it was before has been kept as" + kCrLf + second,
                  kTitle, Buttons::Ok, Icon::Information}));
    // Each copy holds the store as it was before its own restore.
    QCOMPARE(storedText(SettingsStore(first), "CabinetNames", "Cabinet1Name"), QStringLiteral("First"));
    QCOMPARE(storedText(SettingsStore(second), "CabinetNames", "Cabinet1Name"), QStringLiteral("Second"));
    // The store itself holds the backup's value.
    QCOMPARE(desk.rig.onDisk("CabinetNames", "Cabinet1Name"), QStringLiteral("Backed up"));
}

void TestRestore::restoreIsUndoneWholeAndEndsEarlierSteps()
{
    Desk desk;
    desk.rig.put("CabinetNames", "Cabinet1Name", "Home");
    desk.rig.put("Cabinet0Shelves", "Shelf1Name", "Work");
    QCOMPARE(BackupExport::exportSettings(*desk.rig.store, desk.backupFile()), std::nullopt);
    // Changes made after the export, which the restore has to replace.
    desk.rig.put("Cabinet0Shelves", "Shelf2Name", "Since");
    desk.rig.put("CabinetSettings", "DefaultCabinet", "0");
    desk.open();
    // A change of this session, before the restore.
    desk.rig.dialogs.type("Renamed");
    desk.form->findChild<QAction*>("mnuRenameShelf")->trigger();
    // Taken after the rename, so undoing the restore must bring back the renamed store.
    const QString before = desk.rig.contents();
    desk.restoreFrom(desk.backupFile());
    desk.rig.dialogs.answer(Answer::Ok);
    desk.trigger();
    QVERIFY(desk.rig.dialogs.scriptDone());
    const QString restored = desk.rig.contents();
    QVERIFY(restored != before);

    QAction* undo = desk.form->findChild<QAction*>("mnuUndo");
    QAction* redo = desk.form->findChild<QAction*>("mnuRedo");
    // The restore is a single step in the history, undone and redone whole.
    QCOMPARE(undo->text(), QStringLiteral("&Undo Restore from Backup"));
    undo->trigger();
    QCOMPARE(desk.rig.contents(), before);
    QCOMPARE(desk.form->findChild<QLabel*>("lblShelf1")->text(), QStringLiteral("Renamed"));
    // The rename belonged to the cabinets the restore replaced: it is not in the history any more.
    QVERIFY(!undo->isEnabled());
    QCOMPARE(redo->text(), QStringLiteral("Re&do Restore from Backup"));
    redo->trigger();
    // Redo brings back the restored store exactly.
    QCOMPARE(desk.rig.contents(), restored);
}

// Every restore left its copy beside the store, never removed: a folder held dozens.
void TestRestore::restoreKeepsTheNewestThreeCopies()
{
    Desk desk;
    desk.rig.put("CabinetNames", "Cabinet1Name", "Home");
    QCOMPARE(BackupExport::exportSettings(*desk.rig.store, desk.backupFile()), std::nullopt);
    const QString start = QFileInfo(desk.rig.storePath).fileName() + ".before-restore-";
    // A second's copies follow one another as "-2", "-3" ... after the first.
    const QStringList older{start + "20240101-090000", start + "20250303-101010", start + "20230505-000000"};
    // Within the same second, "-2" and "-3" come after the bare name, so both are newer than
    // 20250303-101010.
    const QStringList newer{start + "20250303-101010-3", start + "20250303-101010-2"};
    // Names near the copies' shape are the user's, as are a folder and a link of the shape.
    const QStringList near{start + "20200101-000000.txt",  start + "20200101-000000-journal",
                           start + "20200101-000000-1",    start + "20200101-000000-02",
                           start + "2020010-000000",       start + "20201301-000000",
                           start + "20200101000000",       "orvanta1_0.db.before-restore-20200101-000000",
                           "x" + start + "20200101-000000"};
    for (const QString& name : older + newer + near)
        QVERIFY(StoreRig::writeFile(desk.rig.dir.filePath(name), "a copy"));
    // A folder and a link of the copies' exact shape stay too, though older than every copy.
    QVERIFY(QDir(desk.rig.dir.path()).mkdir(start + "20190101-000000"));
    QVERIFY(QFile::link(desk.rig.dir.filePath(near.first()), desk.rig.dir.filePath(start + "20190101-000001")));
    desk.open();
    desk.restoreFrom(desk.backupFile());
    desk.rig.dialogs.answer(Answer::Ok);
    desk.trigger();
    QVERIFY(desk.rig.dialogs.scriptDone());
    QCOMPARE(desk.rig.dialogs.boxes.last().icon, Icon::Information);

    // The copy just made is the one the box names.
    const QString made = QFileInfo(desk.rig.dialogs.boxes.last().text.section(kCrLf, -1)).fileName();
    QVERIFY2(made.startsWith(start + QDate::currentDate().toString("yyyyMMdd")), qPrintable(made));
    // System as well, so the link is listed however its target stands.
    QStringList left = QDir(desk.rig.dir.path()).entryList({"*before-restore*"}, QDir::AllEntries | QDir::System);
    QStringList expected = newer + near + QStringList{made, start + "20190101-000000", start + "20190101-000001"};
    expected.sort();
    left.sort();
    QCOMPARE(left, expected);
    // Each file near the shape still holds what the test wrote, so none was replaced or cut.
    for (const QString& name : near)
        QCOMPARE(StoreRig::readFile(desk.rig.dir.filePath(name)), QByteArray("a copy"));
}

ORVANTA_TEST_MAIN(TestRestore)
#include "tst_restore.moc"
