// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "browser/MainWindow.h"
#include "windows/BookmarksWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using Box = ScriptedDialogs::Box;
using Buttons = Dialogs::Buttons;
using Icon = Dialogs::Icon;

namespace {

// Drives the desktop-bookmark import and export menu commands of the main window against real
// files, then checks what the store, the bookmark files and the message boxes hold afterwards.
// Desk builds a folder tree in the rig's temporary directory. It points XDG_CONFIG_HOME and
// XDG_DATA_HOME into that directory, so the GTK bookmarks file and the XBEL user-places file are
// read and written there. It then opens the window on shelf 1 of the first cabinet. An import runs
// a script inside the bookmarks dialog, and answers queued beforehand close each message box that
// follows. Message-box lines break with CR LF, hence kCrLf.
const QString kCrLf = QStringLiteral("\r\n");
// Longer than 32 characters, so the title imported for this folder is cut to its first 32, as
// importFillsOnlyEmptyLocations expects.
const QString kLong = QStringLiteral("a folder whose name is much longer than thirty-two");

// Builds the store key of one field of a folder-location in cabinet 0, e.g. locationKey(1, 3,
// "Path") gives "Cabinet0Shelf1Location3Path".
QString locationKey(int s, int l, const char* what)
{
    return QStringLiteral("Cabinet0Shelf%1Location%2%3").arg(s).arg(l).arg(QLatin1String(what));
}

// A main window over shelf 1 "Work" of the first cabinet, which holds the folder "alpha" in its first
// folder-location and a folder that is gone in its third; shelf 2 has no name. The desktop's
// bookmark files live in the rig's own XDG folders, beside real folders to bookmark.
struct Desk : MainWindowFixture {
    Desk()
    {
        // The folders are created before the window opens, so existence checks during an import or
        // export find them.
        root = rig.dir.filePath("folders");
        // "my dir" puts a blank in a path, "été" non-ASCII characters, and kLong a name over 32
        // characters.
        for (const QString& name :
             {QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("my dir"), QStringLiteral("été"), kLong})
            QDir().mkpath(root + '/' + name);
        // A plain file among the folders; the import never lists it, because it is not a folder.
        StoreRig::writeFile(root + "/notes.txt", "a file, not a folder");
        // Both variables are set before any command runs, so the bookmark files resolve inside the
        // rig and never in the real home.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(rig.dir.filePath("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(rig.dir.filePath("data")));
        // Only the paths are fixed here; neither file exists until a test calls write(), which
        // lets exportCreatesGtkFileWhenThereIsNone start with both absent.
        gtk = rig.dir.filePath("config/gtk-3.0/bookmarks");
        xbel = rig.dir.filePath("data/user-places.xbel");

        rig.put("Cabinet0Shelves", "Shelf1Name", "Work");
        // Location 1 holds alpha and location 3 a folder that does not exist. Location 2 and
        // locations 4 to 16 stay empty, and an import fills those in order.
        putLocation(0, 1, 1, "Alpha", root + "/alpha");
        putLocation(0, 1, 3, "Gone", root + "/gone");
        open();
        // The active shelf is set after open() and the form is reloaded, so the panel shows shelf
        // 1's locations.
        rig.selection.activeShelf = 1;
        form->reload();
    }

    // Reads back what was saved to disk; a key never written comes back as "<missing>".
    QString title(int l) const { return rig.onDisk("Cabinet0Shelf1Locations", locationKey(1, l, "Title")); }
    QString path(int l) const { return rig.onDisk("Cabinet0Shelf1Locations", locationKey(1, l, "Path")); }
    QByteArray uri(const QString& name) const
    {
        // Only blanks are escaped here, so uri("my dir") and uri("my%20dir") both yield
        // ".../my%20dir". Names needing any other escaping must be passed already percent-encoded.
        return "file://" + QFile::encodeName(root) + '/' + name.toUtf8().replace(' ', "%20");
    }
    void write(const QString& path, const QByteArray& bytes)
    {
        // The parent folder is made first, because config/gtk-3.0 and data do not exist yet.
        // QVERIFY inside a helper returns only from the helper, so the test goes on after a failed
        // write.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY(StoreRig::writeFile(path, bytes));
    }
    // Runs the import with the listed rows handed to the script, which works the window.
    void importWith(std::function<void(BookmarksWindow&)> script, int boxesAfter = 0)
    {
        // The hook receives the dialog as a QDialog. The cast relies on the import command showing
        // a BookmarksWindow.
        rig.dialogs.onWindow([script](QDialog& dialog) {
            script(static_cast<BookmarksWindow&>(dialog));
            return 0;
        });
        // One Ok for each message box expected after the dialog. They are queued before the
        // command, because every box is answered in the order it appears.
        for (int i = 0; i < boxesAfter; ++i)
            rig.dialogs.answer(Dialogs::Answer::Ok);
        trigger("mnuImportBookmarks");
    }
    // Gives one "title|path|x" line per top-level row, with x when checked and a blank when not,
    // so a whole list is checked in one comparison.
    static QStringList rows(const BookmarksWindow& window)
    {
        QStringList rows;
        for (int i = 0; i < window.list()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = window.list()->topLevelItem(i);
            rows << QStringLiteral("%1|%2|%3")
                        .arg(item->text(0), item->text(1), item->checkState(0) == Qt::Checked ? "x" : " ");
        }
        return rows;
    }

    QString root;
    QString gtk;
    QString xbel;
};

} // namespace

class BookmarkExchangeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void importFillsOnlyEmptyLocations();
    void importReportsWhatDidNotFit();
    void importNeedsANamedShelf();
    void exportAddsToBothFilesKeepingTheUsersOwn();
    void exportCreatesGtkFileWhenThereIsNone();
    void exportLeavesAnUnparseableFileAlone();
};

void BookmarkExchangeTest::importFillsOnlyEmptyLocations()
{
    Desk desk;
    // The GTK file mixes cases that must not be listed: alpha, already on the shelf; a plain file;
    // a remote sftp entry; and gone, already stored even though its folder is missing. It also has
    // cases that must be listed: my dir without a title, and a non-ASCII name with one.
    const QByteArray gtk = desk.uri("alpha") + " On the shelf already\n" + desk.uri("my%20dir") + "\n" +
                           desk.uri("notes.txt") + " A file\nsftp://nas/srv Remote\n" + desk.uri("gone") + " Gone\n" +
                           desk.uri("%C3%A9t%C3%A9") + " \xC3\x89t\xC3\xA9\n";
    // The XBEL file repeats my dir with a title. The row stays as first listed from the GTK file,
    // with an empty title. Beta and kLong are new, and the trash:/ entry is not a file URI.
    const QByteArray xbel = "<?xml version=\"1.0\"?>\n<xbel>\n <bookmark href=\"" + desk.uri("my%20dir") +
                            "\"><title>Twice</title></bookmark>\n <bookmark href=\"" + desk.uri("beta") +
                            "\"><title>Beta</title></bookmark>\n <bookmark href=\"" + desk.uri(kLong) +
                            "\"/>\n <bookmark href=\"trash:/\"><title>Trash</title></bookmark>\n</xbel>\n";
    desk.write(desk.gtk, gtk);
    desk.write(desk.xbel, xbel);
    // The signature is put before the snapshot, so the comparison after undo does not hinge on
    // whether the import saved it.
    desk.rig.put("Startup", "Signature", "SettingsSaved");
    const QString before = desk.rig.contents();

    desk.importWith([&desk](BookmarksWindow& window) {
        QCOMPARE(window.windowTitle(), QStringLiteral(" Import Desktop Bookmarks"));
        // GTK entries come first, then XBEL entries not listed yet, and every row starts checked.
        // An untitled entry shows an empty title column.
        QCOMPARE(
            Desk::rows(window),
            (QStringList{"|" + desk.root + "/my dir|x", QStringLiteral("Été|") + desk.root + QStringLiteral("/été|x"),
                         "Beta|" + desk.root + "/beta|x", "|" + desk.root + '/' + kLong + "|x"}));
        // Unchecking Beta, row 2, keeps it out of the store, so only three of the four rows are
        // imported.
        window.list()->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
        window.findChild<QPushButton*>("cmdImport")->click();
    });
    // scriptDone shows the dialog script ran and no queued answer was left over. No box appears
    // because everything fitted.
    QVERIFY(desk.rig.dialogs.scriptDone());
    QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{});

    // The three checked rows fill the empty locations 2, 4 and 5 in list order, skipping Alpha at
    // 1 and Gone at 3. An untitled row takes the folder's name as its title, which for kLong is
    // cut to 32 characters.
    const QStringList expected{"Alpha",
                               desk.root + "/alpha",
                               "my dir",
                               desk.root + "/my dir",
                               "Gone",
                               desk.root + "/gone",
                               QStringLiteral("Été"),
                               desk.root + QStringLiteral("/été"),
                               kLong.left(32),
                               desk.root + '/' + kLong};
    QStringList stored;
    for (int l = 1; l <= 5; ++l)
        stored << desk.title(l) << desk.path(l);
    QCOMPARE(stored, expected);
    // With three rows imported, every location from 6 to 16 keeps no path.
    for (int l = 6; l <= 16; ++l)
        QCOMPARE(desk.path(l), QStringLiteral("<missing>"));
    // The panel shows the new title straight away.
    QCOMPARE(desk.form->findChild<QLabel*>("lblLocation2")->text(), QStringLiteral("my dir"));
    // Importing reads the files and never writes them.
    QCOMPARE(StoreRig::readFile(desk.gtk), gtk);
    QCOMPARE(StoreRig::readFile(desk.xbel), xbel);
    // The import is one step of the history, undone whole.
    QAction* undo = desk.form->findChild<QAction*>("mnuUndo");
    // The undo action is named after the command, and one trigger puts the store back exactly as
    // the snapshot had it.
    QCOMPARE(undo->text(), QStringLiteral("&Undo Import Desktop Bookmarks"));
    undo->trigger();
    QCOMPARE(desk.rig.contents(), before);
}

void BookmarkExchangeTest::importReportsWhatDidNotFit()
{
    Desk desk;
    // Locations 4 to 16 are filled, so location 2 is the shelf's only empty one, and three
    // bookmarks compete for it.
    for (int l = 4; l <= 16; ++l)
        desk.putLocation(0, 1, l, QStringLiteral("T%1").arg(l), QStringLiteral("/srv/%1").arg(l));
    desk.write(desk.gtk, desk.uri("beta") + " Beta\n" + desk.uri("my%20dir") + "\n" + desk.uri(kLong) + "\n");
    desk.importWith(
        [](BookmarksWindow& window) {
            // The label counts the empty locations of the active shelf, here 1.
            QCOMPARE(window.findChild<QLabel*>("lblBookmarks")->text(),
                     QStringLiteral("&Checked folders fill this shelf's 1 empty Folder-Locations in this order:"));
            window.findChild<QPushButton*>("cmdImport")->click();
        },
        1);
    // The first row in list order, Beta from the GTK file's first line, takes the single place.
    // The other two checked rows are named in the report in the same order.
    QCOMPARE(desk.title(2), QStringLiteral("Beta"));
    QCOMPARE(desk.path(2), desk.root + "/beta");
    QCOMPARE(desk.rig.dialogs.boxes,
             (QList<Box>{{"Shelf 1 is full: these checked folders did not fit and were not stored:" + kCrLf + kCrLf +
                              desk.root + "/my dir" + kCrLf + desk.root + '/' + kLong,
                          "Import Desktop Bookmarks", Buttons::Ok, Icon::Exclamation}}));
}

void BookmarkExchangeTest::importNeedsANamedShelf()
{
    Desk desk;
    desk.write(desk.gtk, desk.uri("beta") + " Beta\n");
    const QString before = desk.rig.contents();
    // Shelf 2 has no stored name, so the command stops at its check with a critical box before any
    // dialog is shown.
    desk.rig.selection.activeShelf = 2;
    desk.rig.dialogs.answer(Dialogs::Answer::Ok);
    desk.trigger("mnuImportBookmarks");
    QCOMPARE(desk.rig.dialogs.boxes,
             (QList<Box>{{"This location's parent Shelf (i.e., Shelf 2) has not yet been given a name (or valid "
                          "name)." +
                              kCrLf + kCrLf +
                              "Please Right-Click on the Shelf-Name you wish to Rename, and choose Rename...",
                          "Shelf Name not registered", Buttons::Ok, Icon::Critical}}));
    // No window was opened and the store is unchanged.
    QCOMPARE(desk.rig.dialogs.windows, QStringList{});
    QCOMPARE(desk.rig.contents(), before);
}

void BookmarkExchangeTest::exportAddsToBothFilesKeepingTheUsersOwn()
{
    Desk desk;
    // Shelf 1 now holds Alpha; "Mine & yours", whose ampersand tests XML escaping; Gone, at a
    // folder that does not exist; and "..." at été.
    desk.putLocation(0, 1, 2, "Mine & yours", desk.root + "/my dir");
    desk.putLocation(0, 1, 4, "...", desk.root + QStringLiteral("/été"));
    // The user's own entries, "alpha" among them, in their own order and spacing, no final line break.
    const QByteArray gtk = "file:///zzz  Last first\n\n" + desk.uri("alpha") + " My Alpha";
    const QByteArray xbel = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- mine -->\n<xbel>\n"
                            "<bookmark href=\"trash:/\"><title>Trash</title></bookmark></xbel>\n";
    desk.write(desk.gtk, gtk);
    desk.write(desk.xbel, xbel);

    desk.rig.dialogs.answer(Dialogs::Answer::Ok);
    desk.trigger("mnuExportBookmarks");
    // alpha already has a line, under the user's own title, so it is counted but not added. A line
    // break is written before the new lines because the file did not end with one. The "..." title
    // is written as no title at all.
    QCOMPARE(StoreRig::readFile(desk.gtk),
             gtk + "\n" + desk.uri("my%20dir") + " Mine & yours\n" + desk.uri("%C3%A9t%C3%A9") + "\n");
    // The new XBEL entries go just before the closing tag, so the declaration, the user's comment
    // and the trash entry stay byte for byte. The ampersand becomes &amp;, and the "..." title is
    // replaced by the folder's name.
    const qsizetype at = xbel.lastIndexOf("</xbel>");
    QCOMPARE(StoreRig::readFile(desk.xbel),
             xbel.left(at) + " <bookmark href=\"" + desk.uri("alpha") + "\">\n  <title>Alpha</title>\n </bookmark>\n" +
                 " <bookmark href=\"" + desk.uri("my%20dir") +
                 "\">\n  <title>Mine &amp; yours</title>\n </bookmark>\n <bookmark href=\"" +
                 desk.uri("%C3%A9t%C3%A9") + "\">\n  <title>\xC3\xA9t\xC3\xA9</title>\n </bookmark>\n" + xbel.mid(at));
    // Gone's folder is missing, so 3 folders are exported. GTK gets 2 added and 1 already there
    // (alpha); XBEL had none of them, so 3 are added.
    QCOMPARE(desk.rig.dialogs.boxes,
             (QList<Box>{{"Shelf 1's 3 existing folders, to the desktop bookmarks:" + kCrLf + kCrLf + desk.gtk +
                              ": 2 added, 1 there already." + kCrLf + desk.xbel + ": 3 added, 0 there already.",
                          "Export to Desktop Bookmarks", Buttons::Ok, Icon::Information}}));
}

void BookmarkExchangeTest::exportCreatesGtkFileWhenThereIsNone()
{
    Desk desk;
    // Only Alpha's folder exists on shelf 1, and neither bookmark file exists yet.
    desk.rig.dialogs.answer(Dialogs::Answer::Ok);
    desk.trigger("mnuExportBookmarks");
    // A missing GTK file is created with the one folder, while a missing XBEL file is not created.
    QCOMPARE(StoreRig::readFile(desk.gtk), desk.uri("alpha") + " Alpha\n");
    QVERIFY(!QFileInfo::exists(desk.xbel));
    // The mask drops Qt's "User" bits, so the new config folder must give its owner read, write
    // and execute and give group and others nothing.
    QCOMPARE(QFile::permissions(QFileInfo(desk.gtk).absolutePath()) & QFileDevice::Permissions(0x7077),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(desk.rig.dialogs.boxes,
             (QList<Box>{{"Shelf 1's 1 existing folders, to the desktop bookmarks:" + kCrLf + kCrLf + desk.gtk +
                              " did not exist; it was created with 1 folders.",
                          "Export to Desktop Bookmarks", Buttons::Ok, Icon::Information}}));
}

void BookmarkExchangeTest::exportLeavesAnUnparseableFileAlone()
{
    Desk desk;
    // Truncated XML with no closing tags, so it cannot be parsed as a bookmark file.
    const QByteArray broken = "<?xml version=\"1.0\"?>\n<xbel>\n <bookmark href=\"file:///srv\">\n";
    desk.write(desk.xbel, broken);
    desk.rig.dialogs.answer(Dialogs::Answer::Ok);
    desk.trigger("mnuExportBookmarks");
    // The unreadable XBEL file keeps its bytes, and in this case the GTK file, absent at the
    // start, is not created either.
    QCOMPARE(StoreRig::readFile(desk.xbel), broken);
    QVERIFY(!QFileInfo::exists(desk.gtk));
    QCOMPARE(desk.rig.dialogs.boxes.size(), 1);
    const Box box = desk.rig.dialogs.boxes[0];
    QCOMPARE(box.icon, Icon::Exclamation);
    // Only the start of the text is fixed, because the parser's own reason follows it. QVERIFY2
    // prints the whole text if the check fails.
    QVERIFY2(box.text.startsWith("Shelf 1's 1 existing folders, to the desktop bookmarks:" + kCrLf + kCrLf + desk.xbel +
                                 " was left as it is: It is not a bookmark file that can be read: "),
             qPrintable(box.text));
}

ORVANTA_TEST_MAIN(BookmarkExchangeTest)
#include "tst_bookmarkexchange.moc"
