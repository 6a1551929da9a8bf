// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleTree.h"
#include "MainWindowFixture.h"
#include "PickerWait.h"
#include "TestMain.h"

#include "browser/MainWindow.h"
#include "picker/DriveList.h"
#include "picker/FileList.h"
#include "picker/FolderList.h"
#include "picker/FolderPicker.h"
#include "prefs/BackupCommands.h"
#include "ui/Twips.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

using Answer = Dialogs::Answer;
using Box = ScriptedDialogs::Box;

namespace {

// Section and key names the tests write with rig.put and read back with onDisk. kTitle7 and kPath7
// belong to location 7 of shelf 1, which is the slot newLocation picks by default.
const QString kStartup = QStringLiteral("Startup");
const QString kLocations = QStringLiteral("Cabinet0Shelf1Locations");
const QString kTitle7 = QStringLiteral("Cabinet0Shelf1Location7Title");
const QString kPath7 = QStringLiteral("Cabinet0Shelf1Location7Path");
// What onDisk gives for a key that was never saved. Tests compare against it wherever the picker
// must have left a key unwritten.
const QString kMissing = QStringLiteral("<missing>");
// Forty UTF-16 units long, as longFolderNameIsStoredAsItsFirst32Characters asserts. It names a
// folder in the tree and shows the 32-character cut of a proposed title.
const QString kLongName = QStringLiteral("Quarterly Reports and Tax Papers of 2026");
// In backup mode the path label shows this text in place of the folder it opened on.
const QString kBackupHint =
    QStringLiteral("Please select a folder where Orvanta will backup all the data for future recovery.");
// Window title of the picker in folder-location mode, compared whole, leading blank included.
const QString kFolderLocationCaption =
    QStringLiteral(" Double-Click a folder to select it.   Press ENTER to accept, or ESCAPE to close this window.");

// Opening with WriteOnly creates the file empty, and the QFile closes it when it leaves scope.
// Only the file's existence matters to the lists.
void makeFile(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// A main window on a fresh store with a named shelf 1, and a folder tree to browse; the process's
// current folder, where the picker's lists start, is the tree's top while the desk exists.
struct Desk : MainWindowFixture {
    // A null name skips the Shelf1Name write, so a test can store its own name for any shelf, or
    // none. An empty but non-null name would still be written.
    explicit Desk(const QString& shelfName = QStringLiteral("Work"))
    {
        if (!shelfName.isNull())
            rig.put(QStringLiteral("Cabinet0Shelves"), QStringLiteral("Shelf1Name"), shelfName);
        // Labels and stored paths are compared literally against strings built from this canonical
        // form, with links resolved.
        tree = QDir(treeDir.path()).canonicalPath();
        QDir top(tree);
        // mkpath makes every missing level, so "My Documents" exists through "My Documents/Tax
        // 2026", and "deep" heads a chain eight folders long. ".cache" is the hidden folder the
        // folder list must still offer, after the others.
        for (const QString& folder : {QStringLiteral("My Documents/Tax 2026"), QStringLiteral(".cache"), kLongName,
                                      QStringLiteral("deep/one/two/three/four/five/six/seven")})
            top.mkpath(folder);
        // Two visible files and one hidden one. The file-list checks expect only "A letter.odt"
        // and "b notes.txt", in that order.
        makeFile(path("My Documents/b notes.txt"));
        makeFile(path("My Documents/A letter.odt"));
        makeFile(path("My Documents/.hidden"));
        makeFile(path("My Documents/Tax 2026/receipt.pdf"));
        // Links that lead round in a circle: there, but never a folder that can be opened.
        QFile::link(path("loop2"), path("loop"));
        // QFile::link(target, link) makes "loop" point at "loop2" and then "loop2" point back at
        // "loop", so neither resolves to a folder. They never appear among the subfolders and
        // serve as a start folder that cannot be opened.
        QFile::link(path("loop"), path("loop2"));

        // The picker's lists start in the process's current folder when nothing else is given, so
        // it is moved to the tree and saved for the destructor. The selected path is process-wide
        // and would otherwise carry over from an earlier test.
        previousCurrent = QDir::currentPath();
        QDir::setCurrent(tree);
        FolderPicker::resetSelectedFolderPath();
        open();
    }
    // The destructor body runs before the members are destroyed, so the current folder has left
    // the tree before treeDir deletes it.
    ~Desk() { QDir::setCurrent(previousCurrent); }

    // Joins with a single '/' and no cleaning. For example, path("deep") gives tree + "/deep", the
    // same string the picker is expected to report.
    QString path(const QString& relative) const { return tree + QLatin1Char('/') + relative; }

    // Right-click on a folder-location and choose "New Folder-Location (Shortcut)...".
    void newLocation(int location = 7)
    {
        // The press on lblLocationN makes that location the one the menu acts on. The action is
        // then triggered directly, without opening the context menu.
        QWidget* label = form->findChild<QWidget*>(QStringLiteral("lblLocation%1").arg(location));
        QTest::mousePress(label, Qt::LeftButton);
        form->findChild<QAction*>(QStringLiteral("mnuNewLocation"))->trigger();
    }

    // Scripts the picker's modal showing: the script works the picker on screen, once it has read
    // the folders it opens with.
    ScriptedDialogs& onPicker(std::function<void(FolderPicker&)> script)
    {
        // The dialog is shown rather than run modally, and the script starts only after
        // pickerSettled reports the first folder read. Its result() becomes the answer to the
        // modal call. The returned ScriptedDialogs lets a test chain answer() for boxes raised
        // while the picker is open.
        return rig.dialogs.onWindow([script](QDialog& dialog) {
            dialog.show();
            if (!pickerSettled(dialog))
                QTest::qFail("the picker did not open", __FILE__, __LINE__);
            // The only window this file scripts through onPicker is the picker, so the QDialog
            // handed over is cast to FolderPicker.
            script(static_cast<FolderPicker&>(dialog));
            return dialog.result();
        });
    }

    // Runs the backup command against the main form, which opens the picker in its backup-folder
    // mode.
    void setBackupLocation() { BackupCommands(rig.services(), form.get()).setBackupLocation(); }

    // Reads what was written to disk, not the in-memory store. A value shows up here only once the
    // program has saved it.
    QString onDisk(const QString& section, const QString& key) { return rig.onDisk(section, key); }

    // Deleted with the Desk, together with every folder, file and link made in it.
    QTemporaryDir treeDir;
    QString tree;
    QString previousCurrent;
};

// Looks up the picker's child by object name and type. A missing name, or a child of another type,
// fails the test with that name as the message.
template <typename T> T* control(QWidget& picker, const char* name)
{
    T* widget = picker.findChild<T*>(QLatin1String(name));
    if (!widget)
        QTest::qFail(name, __FILE__, __LINE__);
    return widget;
}

QString pathLabel(QWidget& picker)
{
    return control<QLabel>(picker, "lblShowPath")->text();
}

QLineEdit* titleBox(QWidget& picker)
{
    return control<QLineEdit>(picker, "txtNewFolderPathTitle");
}

// The names FileList offers for the folder the lists are on, in the order it shows them.
QStringList files(QWidget& picker)
{
    return control<FileList>(picker, "File1")->names();
}

// The subfolders the folder list offers below its current folder.
QStringList subfolders(QWidget& picker)
{
    // Reads the children of the folder list's current item, that is, the open folder. With no
    // current item the list is empty.
    QStringList names;
    const QTreeWidgetItem* current = control<FolderList>(picker, "Dir1")->currentItem();
    for (int i = 0; current && i < current->childCount(); ++i)
        names.append(current->child(i)->text(0));
    return names;
}

// A double-click on the folder list's entry for the folder with this full path.
void enter(QWidget& picker, const QString& folder)
{
    // Every item of the tree is visited, ancestors included, and matched by the full path kept in
    // kPathRole. If two items match, the last one wins.
    auto* list = control<FolderList>(picker, "Dir1");
    QTreeWidgetItem* found = nullptr;
    for (QTreeWidgetItemIterator it(list); *it; ++it) {
        if ((*it)->data(0, FolderList::kPathRole).toString() == folder)
            found = *it;
    }
    if (!found) {
        QTest::qFail(qPrintable(QStringLiteral("no entry for ") + folder), __FILE__, __LINE__);
        return;
    }
    // Scrolling first makes sure the item's rectangle lies inside the viewport before its centre
    // is clicked.
    list->scrollToItem(found);
    // As the mouse does it: a click, then the second press that makes it a double-click.
    const QPoint at = list->visualItemRect(found).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    // A double-click starts a folder read, and the helper returns only once it has been answered,
    // so callers can read the labels at once.
    pickerSettled(picker);
}

// A left click at the button's centre, as a user would press it.
void click(QWidget& picker, const char* button)
{
    QTest::mouseClick(control<QPushButton>(picker, button), Qt::LeftButton);
}

// Every box in this file offers OK only. The tests compare all four fields, so text, title and
// icon must match exactly.
Box infoBox(const QString& text, const QString& title, Dialogs::Icon icon)
{
    return Box{text, title, Dialogs::Buttons::Ok, icon};
}

// The "\r\n" pairs and doubled quotes are part of the compared text, so they must stay as written.
const Box kStartFolderNotFound =
    infoBox(QStringLiteral("The ''default disk Access Location'' registered earlier, was not found.\r\n\r\n"
                           "You may register a new Default Location in the next dialog box."),
            QStringLiteral("Default disk Location Not Found."), Dialogs::Icon::Information);
const Box kBackupFolderNotFound =
    infoBox(QStringLiteral("The ''Backup Folder'' registered earlier, was not found.\r\n\r\n"
                           "Please register a new Default Backup Location."),
            QStringLiteral("Backup Folder Not Found."), Dialogs::Icon::Exclamation);
const Box kDeviceUnavailable = infoBox(QStringLiteral("The selected device is not available"),
                                       QStringLiteral("Device Unavailable"), Dialogs::Icon::Critical);
const Box kBlankName =
    infoBox(QStringLiteral("A blank name is not allowed"), QStringLiteral("Orvanta"), Dialogs::Icon::Critical);

// What a window script saw, for the test to assert once the picker has closed.
struct Seen {
    QString label;
    QString title;
    QStringList files;
    QStringList subfolders;
    QString selected;

    void take(QWidget& picker)
    {
        label = pathLabel(picker);
        title = titleBox(picker)->text();
        files = ::files(picker);
        subfolders = ::subfolders(picker);
        // The static value as it stands at that moment, which the picker updates as folders are
        // entered.
        selected = FolderPicker::selectedFolderPath();
    }
};

} // namespace

// Each slot with a matching _data function runs once per row added there, and QFETCH pulls that
// row's columns.
class TestPicker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lastFolderName_data();
    void lastFolderName();
    void shelfWithoutUsableNameShowsNoPicker_data();
    void shelfWithoutUsableNameShowsNoPicker();
    void layoutOfEachMode_data();
    void layoutOfEachMode();
    void screenReadersHearEveryControlNamed_data();
    void screenReadersHearEveryControlNamed();
    void storesTheBrowsedFolderAsTheActiveLocation();
    void everyFolderIsReachedUpAndDown();
    void folderListKeysBrowseAndEnterStillStores_data();
    void folderListKeysBrowseAndEnterStillStores();
    void enterStoresTheHighlightedFolder_data();
    void enterStoresTheHighlightedFolder();
    void openingWithoutStartFolderStoresTheFolderShown();
    void blankTitleIsRefusedAndThePickerStaysOpen_data();
    void blankTitleIsRefusedAndThePickerStaysOpen();
    void longFolderNameIsStoredAsItsFirst32Characters();
    void storePressedWhileAFolderIsReadStoresThatFolder();
    void proposedTitleIsNeverCutInsideACharacter();
    void defaultFolderButtonSetsTheNextStartFolder();
    void startFolderThatCannotBeShown_data();
    void startFolderThatCannotBeShown();
    void closingStoresNothing_data();
    void closingStoresNothing();
    void backupModeStoresOnlyTheBackupPath();
    void backupModeStartsInTheProgramFolderWhenNoneIsStored();
    void driveListOffersTheRootFirstAndTheHome();
    void rootIsProposedWholeAndTheDriveListFollowsTheFolders();
    void driveThatCannotBeEnteredIsReported();
};

// The rows pin the rule. With a '/' anywhere, the text after the last one is kept
// ("/home/ann/Projects" gives "Projects", "/home/ann/" gives ""), except that "/" alone comes back
// whole. Without a '/', texts of up to three characters come back whole ("C:\\", "C:", "ab", ""),
// and longer ones give "" ("abcd", "D:\\Data").
void TestPicker::lastFolderName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("folder below others") << "/home/ann/Projects"
                                         << "Projects";
    QTest::newRow("blanks in the name") << "/tmp/tree/My Documents"
                                        << "My Documents";
    QTest::newRow("the root is proposed whole") << "/"
                                                << "/";
    QTest::newRow("one letter below the root") << "/a"
                                               << "a";
    QTest::newRow("two letters below the root") << "/ab"
                                                << "ab";
    QTest::newRow("three letters below the root") << "/abc"
                                                  << "abc";
    QTest::newRow("ending in the separator") << "/home/ann/"
                                             << "";
    QTest::newRow("backslash is a letter here") << "/srv/a\\b"
                                                << "a\\b";
    QTest::newRow("drive root of an earlier version") << "C:\\"
                                                      << "C:\\";
    QTest::newRow("drive of an earlier version") << "C:"
                                                 << "C:";
    QTest::newRow("short text without separator") << "ab"
                                                  << "ab";
    QTest::newRow("four characters without separator") << "abcd"
                                                       << "";
    QTest::newRow("folder of an earlier version") << "D:\\Data"
                                                  << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPicker::lastFolderName()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(FolderPicker::lastFolderName(path), expected);
}

// A null name means the key is never written. "..." and blanks count as no usable name just like
// the empty string. Shelf 12 checks that the number is put into the message.
void TestPicker::shelfWithoutUsableNameShowsNoPicker_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("shelf");
    QTest::newRow("missing") << QString() << 1;
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("placeholder") << "..." << 1;
    QTest::newRow("blanks only, shelf 12") << "   " << 12;
}

void TestPicker::shelfWithoutUsableNameShowsNoPicker()
{
    QFETCH(QString, name);
    QFETCH(int, shelf);
    // The Desk writes no shelf name, so the row alone decides what the shelf is called.
    Desk desk(QString{});
    if (!name.isNull())
        desk.rig.put("Cabinet0Shelves", QStringLiteral("Shelf%1Name").arg(shelf), name);
    // Pressing the shelf label makes it the current shelf. The queued OK answers the one refusal
    // box.
    QTest::mousePress(desk.form->findChild<QWidget*>(QStringLiteral("lblShelf%1").arg(shelf)), Qt::LeftButton);
    desk.rig.dialogs.answer(Answer::Ok);

    // Location 3 is chosen because the refusal depends on the shelf, not on the location.
    desk.newLocation(3);

    const Box expected{QStringLiteral("This location's parent Shelf (i.e., Shelf %1) has not yet been given a name (or "
                                      "valid name).\r\n\r\nPlease Right-Click on the Shelf-Name you wish to Rename, "
                                      "and choose Rename...")
                           .arg(shelf),
                       QStringLiteral("Shelf Name not registered"), Dialogs::Buttons::Ok, Dialogs::Icon::Critical};
    // Exactly one box, no scripted window, and no FolderPicker left among the form's children.
    QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{expected});
    QVERIFY(desk.rig.dialogs.windows.isEmpty());
    QVERIFY(desk.form->findChildren<FolderPicker*>().isEmpty());
}

// Sizes are in twips. The two modes differ in outer width, folder-list height and path-label
// width. Backup mode hides the title box, the default-location button, the comment label and the
// file list.
void TestPicker::layoutOfEachMode_data()
{
    QTest::addColumn<bool>("backup");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("listHeight");
    QTest::addColumn<double>("labelWidth");
    QTest::addColumn<QString>("storeCaption");
    QTest::addColumn<bool>("locationControls");
    QTest::newRow("folder-location") << false << kFolderLocationCaption << 8565 << 2565.0 << 7935.0
                                     << "Store This Folder Location" << true;
    QTest::newRow("backup folder") << true << " Set Default Backup Location" << 4815 << 3690.0 << 4200.0
                                   << "Store as Default Backup Location" << false;
}

void TestPicker::layoutOfEachMode()
{
    QFETCH(bool, backup);
    QFETCH(QString, caption);
    QFETCH(int, width);
    QFETCH(double, listHeight);
    QFETCH(double, labelWidth);
    QFETCH(QString, storeCaption);
    QFETCH(bool, locationControls);
    Desk desk;
    // Moved off the origin, so the position check shows that the picker is placed at the form's
    // position.
    desk.form->move(300, 200);

    QString seenCaption;
    int seenWidth = 0;
    QSize seenSize;
    QPoint seenPos;
    QString seenStoreCaption;
    QMap<QString, QRectF> geometry;
    QMap<QString, bool> shown;
    QString focus;
    QStringList tabOrder;
    bool isDefault = false;
    int maxLength = 0;
    // Everything is read inside the script, while the picker is still shown, and asserted once it
    // has closed.
    desk.onPicker([&](FolderPicker& picker) {
        seenCaption = picker.windowTitle();
        seenWidth = picker.outerWidthTwips();
        seenSize = picker.size();
        seenPos = picker.pos();
        seenStoreCaption = control<QPushButton>(picker, "cmdRegisterFolderPath")->text();
        isDefault = control<QPushButton>(picker, "cmdRegisterFolderPath")->isDefault();
        maxLength = titleBox(picker)->maxLength();
        for (const char* name :
             {"Drive1", "Dir1", "txtNewFolderPathTitle", "cmdRegisterFolderPath", "cmdRegisterDefaltLocation", "File1",
              "cmdClose", "lblShowPath", "lblFileLists", "lblComment1"}) {
            QWidget* widget = control<QWidget>(picker, name);
            // Twips::geometry gives the rectangle in twips, the unit of the expected literals.
            geometry[QLatin1String(name)] = Twips::geometry(widget);
            // isVisibleTo reports whether the control would be visible with the picker shown, so
            // hidden controls count as false even though they still have a geometry.
            shown[QLatin1String(name)] = widget->isVisibleTo(&picker);
        }
        focus = picker.focusWidget() ? picker.focusWidget()->objectName() : QString();
        // The focus chain is walked once round, starting and stopping at Drive1, keeping only
        // visible, tab-focusable, named widgets. Unnamed inner widgets drop out.
        if (QWidget* first = control<QWidget>(picker, "Drive1")) {
            QWidget* widget = first;
            do {
                if (widget->isVisibleTo(&picker) && (widget->focusPolicy() & Qt::TabFocus) &&
                    !widget->objectName().isEmpty())
                    tabOrder.append(widget->objectName());
                widget = widget->nextInFocusChain();
            } while (widget != first);
        }
    });

    if (backup)
        desk.setBackupLocation();
    else
        desk.newLocation();

    // Form3 is the name the picker is recorded under by the scripted dialogs.
    QCOMPARE(desk.rig.dialogs.windows, QStringList{"Form3"});
    QCOMPARE(seenCaption, caption);
    QCOMPARE(seenWidth, width);
    // The size is the outer width less 90 twips by 5790 twips. For example, folder-location mode
    // gives 8565 - 90 = 8475 twips wide, and backup mode gives 4815 - 90 = 4725.
    QCOMPARE(seenSize, QSize(Twips::toPixels(width - 90), Twips::toPixels(5790)));
    QCOMPARE(seenPos, desk.form->pos());
    QCOMPARE(seenStoreCaption, storeCaption);
    QVERIFY(isDefault);
    QCOMPARE(maxLength, 32);
    QCOMPARE(focus, QString("Drive1"));
    QCOMPARE(geometry["Drive1"], QRectF(240, 840, 4215, 315));
    // Geometry is the same in both modes apart from the folder list's height, 2565 or 3690 twips.
    QCOMPARE(geometry["Dir1"], QRectF(240, 1320, 4215, listHeight));
    QCOMPARE(geometry["txtNewFolderPathTitle"], QRectF(240, 4680, 4200, 375));
    QCOMPARE(geometry["cmdRegisterFolderPath"], QRectF(240, 5160, 2895, 375));
    QCOMPARE(geometry["cmdRegisterDefaltLocation"], QRectF(240, 4000, 4215, 285));
    QCOMPARE(geometry["File1"], QRectF(4920, 1320, 3255, 4185));
    QCOMPARE(geometry["cmdClose"], QRectF(3240, 5160, 1215, 375));
    // The path label is 7935 twips wide in folder-location mode and 4200 in backup mode.
    QCOMPARE(geometry["lblShowPath"], QRectF(240, 240, labelWidth, 410));
    QCOMPARE(geometry["lblFileLists"], QRectF(4995, 780, 3195, 495));
    QCOMPARE(geometry["lblComment1"], QRectF(240, 4440, 4215, 255));
    // The four controls are shown exactly in folder-location mode, and the five below are shown in
    // both modes.
    for (const char* name : {"cmdRegisterDefaltLocation", "txtNewFolderPathTitle", "lblComment1", "File1"})
        QCOMPARE(shown[QLatin1String(name)], locationControls);
    for (const char* name : {"Drive1", "Dir1", "cmdRegisterFolderPath", "cmdClose", "lblShowPath"})
        QVERIFY(shown[QLatin1String(name)]);
    if (locationControls) {
        QCOMPARE(tabOrder, (QStringList{"Drive1", "Dir1", "txtNewFolderPathTitle", "cmdRegisterFolderPath",
                                        "cmdRegisterDefaltLocation", "File1", "cmdClose"}));
    } else {
        QCOMPARE(tabOrder, (QStringList{"Drive1", "Dir1", "cmdRegisterFolderPath", "cmdClose"}));
    }
}

void TestPicker::screenReadersHearEveryControlNamed_data()
{
    using Role = QAccessible::Role;
    QTest::addColumn<bool>("backup");
    // Names left null are what the picker shows there, filled in below.
    QTest::addColumn<QList<AccessibleControl>>("controls");
    QTest::newRow("folder-location")
        << false
        << QList<AccessibleControl>{
               {Role::ComboBox, QString(), "Drive1"},
               {Role::Tree, "Folders", "Dir1"},
               {Role::EditableText, "Folder-Location Title: (will not change the real folder name)",
                "txtNewFolderPathTitle"},
               {Role::PushButton, "Store This Folder Location", "cmdRegisterFolderPath"},
               {Role::PushButton, "Always Display the Folder Opened Above", "cmdRegisterDefaltLocation"},
               {Role::List, "Contents of the selected Folder-Location: (only for viewing purpose)", "File1"},
               {Role::PushButton, "Close", "cmdClose"},
               {Role::StaticText, QString(), "lblShowPath"}};
    QTest::newRow("backup folder") << true
                                   << QList<AccessibleControl>{{Role::ComboBox, QString(), "Drive1"},
                                                               {Role::Tree, "Folders", "Dir1"},
                                                               {Role::PushButton, "Store as Default Backup Location",
                                                                "cmdRegisterFolderPath"},
                                                               {Role::PushButton, "Close", "cmdClose"},
                                                               {Role::StaticText, kBackupHint, "lblShowPath"}};
}

// Both start keys point at "My Documents", so either mode opens there, and the path label's spoken
// name can be filled in from that path.
void TestPicker::screenReadersHearEveryControlNamed()
{
    QFETCH(bool, backup);
    QFETCH(QList<AccessibleControl>, controls);
    Desk desk;
    desk.rig.put(kStartup, "DefaultLocation", desk.path("My Documents"));
    desk.rig.put(kStartup, "BackupPath", desk.path("My Documents"));
    QList<AccessibleControl> heard;
    QString drive;
    QString driveName;
    desk.onPicker([&](FolderPicker& picker) {
        heard = focusableControls(&picker);
        drive = control<DriveList>(picker, "Drive1")->drive();
        driveName = control<DriveList>(picker, "Drive1")->accessibleName();
        // reject closes the picker without storing anything.
        picker.reject();
    });

    if (backup)
        desk.setBackupLocation();
    else
        desk.newLocation();

    // Qt on Linux speaks a combo box by its current item, whatever name it was given.
    QVERIFY(!drive.isEmpty());
    QCOMPARE(driveName, QString("Drive"));
    // A null name in the row stands for what the picker shows: the current drive's text for
    // Drive1, and the "My Documents" path for the path label.
    for (AccessibleControl& expected : controls) {
        if (expected.name.isNull())
            expected.name = expected.objectName == "Drive1" ? drive : desk.path("My Documents");
    }
    // The comparison covers role, spoken name and object name, in focus order.
    QCOMPARE(heard, controls);
}

void TestPicker::storesTheBrowsedFolderAsTheActiveLocation()
{
    Desk desk;
    desk.rig.put(kStartup, "DefaultLocation", desk.path("My Documents"));
    Seen atStart;
    Seen typed;
    Seen inside;
    desk.onPicker([&](FolderPicker& picker) {
        atStart.take(picker);
        // The proposed title is cleared and replaced by typing, then read back before any folder
        // change.
        titleBox(picker)->clear();
        QTest::keyClicks(titleBox(picker), "My own title");
        typed.take(picker);
        // Entering a subfolder reloads the path label, the file list and the subfolders, and
        // proposes a new title.
        enter(picker, desk.path("My Documents/Tax 2026"));
        inside.take(picker);
        // Enter presses the store button.
        QTest::keyClick(titleBox(picker), Qt::Key_Return);
    });

    desk.newLocation(7);

    QVERIFY(desk.rig.dialogs.boxes.isEmpty());
    QCOMPARE(atStart.label, desk.path("My Documents"));
    QCOMPARE(atStart.title, QString("My Documents"));
    QCOMPARE(atStart.files, (QStringList{"A letter.odt", "b notes.txt"}));
    QCOMPARE(atStart.subfolders, QStringList{"Tax 2026"});
    QCOMPARE(atStart.selected, desk.path("My Documents"));
    QCOMPARE(typed.title, QString("My own title"));
    // A folder change replaces whatever was typed.
    QCOMPARE(inside.label, desk.path("My Documents/Tax 2026"));
    QCOMPARE(inside.title, QString("Tax 2026"));
    QCOMPARE(inside.files, QStringList{"receipt.pdf"});
    QCOMPARE(inside.subfolders, QStringList{});

    // The title and path go to location 7, and the Signature marks the save. DefaultLocation stays
    // as it was, and the form's lblLocation7 shows the new title.
    QCOMPARE(desk.onDisk(kLocations, kTitle7), QString("Tax 2026"));
    QCOMPARE(desk.onDisk(kLocations, kPath7), desk.path("My Documents/Tax 2026"));
    QCOMPARE(desk.onDisk(kStartup, "Signature"), QString("SettingsSaved"));
    QCOMPARE(desk.onDisk(kStartup, "DefaultLocation"), desk.path("My Documents"));
    QCOMPARE(desk.form->findChild<QLabel*>("lblLocation7")->text(), QString("Tax 2026"));
    // After a store the process-wide selected path is the folder just stored.
    QCOMPARE(FolderPicker::selectedFolderPath(), desk.path("My Documents/Tax 2026"));
}

void TestPicker::everyFolderIsReachedUpAndDown()
{
    Desk desk;
    // Eight levels below the tree's top, so the start shows a long chain of ancestors above it.
    const QString deepest = desk.path("deep/one/two/three/four/five/six/seven");
    desk.rig.put(kStartup, "DefaultLocation", deepest);
    Seen atStart;
    Seen atTop;
    Seen atRoot;
    Seen backDown;
    desk.onPicker([&](FolderPicker& picker) {
        atStart.take(picker);
        // The tree's top is reached as an ancestor item of the deepest folder, without typing a
        // path.
        enter(picker, desk.tree);
        atTop.take(picker);
        // The root is an item too. Its title is proposed as "/", not as an empty name.
        enter(picker, "/");
        atRoot.take(picker);
        enter(picker, QFileInfo(desk.tree).path()); // down again, one level
        enter(picker, desk.tree);
        enter(picker, desk.path("deep"));
        backDown.take(picker);
        click(picker, "cmdRegisterFolderPath");
    });

    desk.newLocation(7);

    QCOMPARE(atStart.label, deepest);
    QCOMPARE(atStart.title, QString("seven"));
    QCOMPARE(atTop.label, desk.tree);
    QCOMPARE(atTop.title, QFileInfo(desk.tree).fileName());
    // Hidden folders are reachable too, after the others.
    QCOMPARE(atTop.subfolders, (QStringList{"deep", "My Documents", kLongName, ".cache"}));
    QCOMPARE(atRoot.label, QString("/"));
    QCOMPARE(atRoot.title, QString("/"));
    QCOMPARE(backDown.label, desk.path("deep"));
    QCOMPARE(backDown.subfolders, QStringList{"one"});
    QCOMPARE(desk.onDisk(kLocations, kTitle7), QString("deep"));
    QCOMPARE(desk.onDisk(kLocations, kPath7), desk.path("deep"));
}

void TestPicker::folderListKeysBrowseAndEnterStillStores_data()
{
    // Folders below the tree's top unless absolute.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("control"); // where the keys are pressed, then Enter
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("title");
    const QString dir1 = QStringLiteral("Dir1");
    // Down highlights the first subfolder, "two". Right or Space then opens it.
    QTest::newRow("Right enters the highlighted subfolder")
        << "deep/one" << dir1 << QList<int>{Qt::Key_Down, Qt::Key_Right} << "deep/one/two"
        << "two";
    QTest::newRow("Space enters the highlighted subfolder")
        << "deep/one" << dir1 << QList<int>{Qt::Key_Down, Qt::Key_Space} << "deep/one/two"
        << "two";
    QTest::newRow("Right on the open folder keeps it") << "deep/one" << dir1 << QList<int>{Qt::Key_Right} << "deep/one"
                                                       << "one";
    // The tree shows ancestors above the open folder. From deep/one/two, two presses of Up
    // highlight "deep" and Right opens it.
    QTest::newRow("Right on a highlighted ancestor goes up to it")
        << "deep/one/two" << dir1 << QList<int>{Qt::Key_Up, Qt::Key_Up, Qt::Key_Right} << "deep"
        << "deep";
    QTest::newRow("Left goes up to the parent") << "deep/one/two" << dir1 << QList<int>{Qt::Key_Left} << "deep/one"
                                                << "one";
    QTest::newRow("Backspace goes up to the parent")
        << "deep/one/two" << dir1 << QList<int>{Qt::Key_Backspace} << "deep/one"
        << "one";
    // Left goes up to deep/one and Backspace to deep. Down then highlights "one" and Right opens
    // it, ending in deep/one.
    QTest::newRow("up twice, then down into the highlighted folder")
        << "deep/one/two" << dir1 << QList<int>{Qt::Key_Left, Qt::Key_Backspace, Qt::Key_Down, Qt::Key_Right}
        << "deep/one"
        << "one";
    QTest::newRow("Left at the root stays there") << "/" << dir1 << QList<int>{Qt::Key_Left, Qt::Key_Backspace} << "/"
                                                  << "/";
    // Keys in the title box only edit the text. With the cursor after "one", Left moves it before
    // "e" and Backspace removes "n", leaving "oe".
    QTest::newRow("Left and Backspace in the title box edit the title")
        << "deep/one"
        << "txtNewFolderPathTitle" << QList<int>{Qt::Key_Left, Qt::Key_Backspace} << "deep/one"
        << "oe";
    QTest::newRow("Space in the title box is typed")
        << "deep/one"
        << "txtNewFolderPathTitle" << QList<int>{Qt::Key_Space} << "deep/one"
        << "one ";
    // None of the four keys changes the folder when pressed in the file list.
    QTest::newRow("the file list leaves the folder alone")
        << "deep/one"
        << "File1" << QList<int>{Qt::Key_Right, Qt::Key_Space, Qt::Key_Left, Qt::Key_Backspace} << "deep/one"
        << "one";
}

void TestPicker::folderListKeysBrowseAndEnterStillStores()
{
    QFETCH(QString, start);
    QFETCH(QString, control);
    QFETCH(QList<int>, keys);
    QFETCH(QString, folder);
    QFETCH(QString, title);
    Desk desk;
    // Absolute paths such as "/" are kept. Any other path is taken below the tree's top.
    const auto full = [&](const QString& path) { return path.startsWith(QLatin1Char('/')) ? path : desk.path(path); };
    desk.rig.put(kStartup, "DefaultLocation", full(start));
    Seen after;
    desk.onPicker([&](FolderPicker& picker) {
        // The row's column named control hides the helper template, so the helper is reached
        // through the global scope.
        QWidget* target = ::control<QWidget>(picker, qPrintable(control));
        for (int key : keys) {
            QTest::keyClick(target, Qt::Key(key));
            // Each key may start a folder read, so the next key waits for it to settle.
            pickerSettled(picker);
        }
        after.take(picker);
        // Enter keeps its meaning everywhere: it presses the store button.
        QTest::keyClick(target, Qt::Key_Return);
    });

    desk.newLocation(7);

    QCOMPARE(desk.rig.dialogs.boxes, QList<Box>());
    QCOMPARE(after.label, full(folder));
    QCOMPARE(after.title, title);
    QCOMPARE(desk.onDisk(kLocations, kPath7), full(folder));
    QCOMPARE(desk.onDisk(kLocations, kTitle7), title);
}

void TestPicker::enterStoresTheHighlightedFolder_data()
{
    QTest::addColumn<bool>("backup"); // the backup-folder mode, or the folder-location one
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("folder"); // below the tree's top
    QTest::addColumn<QString>("title");
    // From the start folder deep/one/two, Down highlights its subfolder "three", and Up twice
    // highlights the ancestor "deep".
    const QList<int> down{Qt::Key_Down};
    const QList<int> upTwice{Qt::Key_Up, Qt::Key_Up};
    QTest::newRow("folder-location: a subfolder") << false << down << "deep/one/two/three"
                                                  << "three";
    QTest::newRow("folder-location: an ancestor") << false << upTwice << "deep"
                                                  << "deep";
    // The backup rows give no title, because the title box plays no part in that mode.
    QTest::newRow("backup folder: a subfolder") << true << down << "deep/one/two/three" << QString();
    QTest::newRow("backup folder: an ancestor") << true << upTwice << "deep" << QString();
}

// Enter stored the folder last entered, the parent of the one the user had highlighted.
void TestPicker::enterStoresTheHighlightedFolder()
{
    QFETCH(bool, backup);
    QFETCH(QList<int>, keys);
    QFETCH(QString, folder);
    QFETCH(QString, title);
    Desk desk;
    desk.rig.put(kStartup, backup ? "BackupPath" : "DefaultLocation", desk.path("deep/one/two"));
    QString proposed;
    desk.onPicker([&](FolderPicker& picker) {
        auto* list = ::control<FolderList>(picker, "Dir1");
        // Highlighting alone opens nothing, so the label is still on deep/one/two when it is
        // checked before Return.
        list->setFocus();
        for (int key : keys)
            QTest::keyClick(list, Qt::Key(key));
        QCOMPARE(pathLabel(picker), backup ? kBackupHint : desk.path("deep/one/two"));
        // Return in the folder list opens the highlighted folder and stores it. The proposed title
        // is read once that read has settled.
        QTest::keyClick(list, Qt::Key_Return);
        pickerSettled(picker);
        proposed = titleBox(picker)->text();
    });

    if (backup)
        desk.setBackupLocation();
    else
        desk.newLocation(7);

    QCOMPARE(desk.rig.dialogs.boxes, QList<Box>());
    QVERIFY(desk.rig.dialogs.scriptDone());
    if (backup) {
        // The backup store writes only BackupPath, and location 7 stays unwritten.
        QCOMPARE(desk.onDisk(kStartup, "BackupPath"), desk.path(folder));
        QCOMPARE(desk.onDisk(kLocations, kPath7), kMissing);
    } else {
        QCOMPARE(proposed, title);
        QCOMPARE(desk.onDisk(kLocations, kPath7), desk.path(folder));
        QCOMPARE(desk.onDisk(kLocations, kTitle7), title);
    }
}

void TestPicker::openingWithoutStartFolderStoresTheFolderShown()
{
    // A folder reported by an earlier opening must not be what this one stores.
    Desk desk;
    // The first opening leaves the process-wide selected path on "My Documents" and stores
    // nothing.
    desk.onPicker([&](FolderPicker& picker) {
        enter(picker, desk.path("My Documents"));
        picker.reject();
    });
    desk.newLocation(7);
    QCOMPARE(FolderPicker::selectedFolderPath(), desk.path("My Documents"));

    Seen atStart;
    desk.onPicker([&](FolderPicker& picker) {
        atStart.take(picker);
        click(picker, "cmdRegisterFolderPath");
    });
    // Location 8, so the two openings can be told apart on disk.
    desk.newLocation(8);

    QCOMPARE(atStart.label, desk.tree);
    QCOMPARE(atStart.title, QFileInfo(desk.tree).fileName());
    // With no DefaultLocation stored, the second opening starts in the current folder, the tree's
    // top. Its selected path is that folder, not the one left from before.
    QCOMPARE(atStart.selected, desk.tree);
    QCOMPARE(desk.onDisk(kLocations, "Cabinet0Shelf1Location8Path"), desk.tree);
    QCOMPARE(desk.onDisk(kLocations, "Cabinet0Shelf1Location8Title"), QFileInfo(desk.tree).fileName());
    QCOMPARE(desk.onDisk(kLocations, kPath7), kMissing);
}

void TestPicker::blankTitleIsRefusedAndThePickerStaysOpen_data()
{
    QTest::addColumn<QString>("blank");
    // Both an empty title and a title of blanks only must be refused.
    QTest::newRow("empty") << "";
    QTest::newRow("blanks only") << "   ";
}

void TestPicker::blankTitleIsRefusedAndThePickerStaysOpen()
{
    QFETCH(QString, blank);
    Desk desk;
    desk.rig.put(kStartup, "DefaultLocation", desk.path("My Documents"));
    bool openAfterRefusal = false;
    QString focusAfterRefusal;
    QString signatureAfterRefusal;
    // The store press is refused with kBlankName, which the chained OK answers. The picker stays
    // open with focus back in the title box, and nothing is saved.
    desk.onPicker([&](FolderPicker& picker) {
            titleBox(picker)->setText(blank);
            click(picker, "cmdRegisterFolderPath");
            openAfterRefusal = picker.isVisible();
            focusAfterRefusal = picker.focusWidget() ? picker.focusWidget()->objectName() : QString();
            signatureAfterRefusal = desk.onDisk(kStartup, "Signature");
            // One character is title enough.
            titleBox(picker)->setText("x");
            click(picker, "cmdRegisterFolderPath");
        })
        .answer(Answer::Ok);

    desk.newLocation(7);

    QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{kBlankName});
    QVERIFY(openAfterRefusal);
    QCOMPARE(focusAfterRefusal, QString("txtNewFolderPathTitle"));
    QCOMPARE(signatureAfterRefusal, kMissing);
    QCOMPARE(desk.onDisk(kLocations, kTitle7), QString("x"));
    QCOMPARE(desk.onDisk(kLocations, kPath7), desk.path("My Documents"));
}

void TestPicker::proposedTitleIsNeverCutInsideACharacter()
{
    // The 32nd and 33rd UTF-16 units are one character; half of it would be lost in the store.
    const QString name = QString(31, 'a') + QString::fromUtf8("😀") + QStringLiteral("b");
    Desk desk;
    QVERIFY(QDir().mkpath(desk.path(name)));
    desk.onPicker([&](FolderPicker& picker) {
        enter(picker, desk.path(name));
        click(picker, "cmdRegisterFolderPath");
    });

    desk.newLocation(7);

    // The same 31 letters must appear in the store, on the form's label, and on disk.
    QCOMPARE(storedText(*desk.rig.store, kLocations, kTitle7), QString(31, 'a'));
    QCOMPARE(desk.form->findChild<QLabel*>("lblLocation7")->text(), QString(31, 'a'));
    QCOMPARE(desk.onDisk(kLocations, kTitle7), QString(31, 'a'));
}

void TestPicker::longFolderNameIsStoredAsItsFirst32Characters()
{
    // The first 32 units are "Quarterly" (9), then " Reports" (to 17), " and" (21), " Tax" (25)
    // and " Papers" (32), so the title ends after "Papers".
    QCOMPARE(kLongName.size(), 40);
    Desk desk;
    desk.onPicker([&](FolderPicker& picker) {
        enter(picker, desk.path(kLongName));
        click(picker, "cmdRegisterFolderPath");
    });

    desk.newLocation(7);

    QCOMPARE(desk.onDisk(kLocations, kTitle7), QString("Quarterly Reports and Tax Papers"));
    QCOMPARE(desk.onDisk(kLocations, kPath7), desk.path(kLongName));
}

void TestPicker::storePressedWhileAFolderIsReadStoresThatFolder()
{
    Desk desk;
    bool waited = false;
    desk.onPicker([&](FolderPicker& picker) {
        // The double-click's folder is read off this thread: the store button is pressed before
        // its answer has come.
        auto* list = control<FolderList>(picker, "Dir1");
        // setPath starts the read of "My Documents" without waiting. The store press lands before
        // the read has been answered.
        list->setPath(desk.path("My Documents"));
        click(picker, "cmdRegisterFolderPath");
        // Still shown right after the press, which means the store waits for the read.
        // pickerSettled then lets it finish and close the picker.
        waited = picker.isVisible();
        pickerSettled(picker);
    });

    desk.newLocation(7);

    QVERIFY(waited);
    // The folder stored is the one being read, not the tree's top that was shown when the button
    // was pressed.
    QCOMPARE(desk.onDisk(kLocations, kTitle7), QString("My Documents"));
    QCOMPARE(desk.onDisk(kLocations, kPath7), desk.path("My Documents"));
}

void TestPicker::defaultFolderButtonSetsTheNextStartFolder()
{
    Desk desk;
    const QString deep = desk.path("deep/one/two");
    bool openAfterPress = false;
    desk.onPicker([&](FolderPicker& picker) {
        enter(picker, desk.path("deep"));
        enter(picker, desk.path("deep/one"));
        enter(picker, deep);
        // The default-location button saves DefaultLocation and the Signature but keeps the picker
        // open. Close then ends it without storing a location.
        click(picker, "cmdRegisterDefaltLocation");
        openAfterPress = picker.isVisible();
        click(picker, "cmdClose");
    });
    desk.newLocation(7);

    QVERIFY(openAfterPress);
    QCOMPARE(desk.onDisk(kStartup, "DefaultLocation"), deep);
    QCOMPARE(desk.onDisk(kStartup, "Signature"), QString("SettingsSaved"));
    QCOMPARE(desk.onDisk(kLocations, kTitle7), kMissing);
    QCOMPARE(desk.onDisk(kLocations, kPath7), kMissing);

    Seen next;
    // The next opening starts on the folder just saved, proposes its last name, and raises no box.
    desk.onPicker([&](FolderPicker& picker) {
        next.take(picker);
        picker.reject();
    });
    desk.newLocation(7);
    QCOMPARE(next.label, deep);
    QCOMPARE(next.title, QString("two"));
    QVERIFY(desk.rig.dialogs.boxes.isEmpty());
}

void TestPicker::startFolderThatCannotBeShown_data()
{
    QTest::addColumn<bool>("backup");
    // Values containing ':' are stored as they stand, and the others are joined below the tree.
    QTest::addColumn<QString>("stored"); // below the tree unless it has a drive letter
    QTest::addColumn<QList<Box>>("boxes");
    const QList<Box> none;
    // A removed folder raises a not-found box in each mode. A drive-letter path raises none.
    // "loop" raises none in folder-location mode but one error box in backup mode.
    QTest::newRow("location: removed folder") << false << "Removed" << QList<Box>{kStartFolderNotFound};
    QTest::newRow("location: no such drive") << false << "C:\\Data\\Gone" << none;
    QTest::newRow("location: cannot be opened") << false << "loop" << none;
    QTest::newRow("backup: removed folder") << true << "Removed" << QList<Box>{kBackupFolderNotFound};
    QTest::newRow("backup: no such drive") << true << "D:\\Backups" << none;
    QTest::newRow("backup: cannot be opened")
        << true << "loop" << QList<Box>{infoBox("Unknown Error! # 75", " Orvanta 1.0", Dialogs::Icon::Exclamation)};
}

void TestPicker::startFolderThatCannotBeShown()
{
    QFETCH(bool, backup);
    QFETCH(QString, stored);
    QFETCH(QList<Box>, boxes);
    Desk desk;
    const QString folder = stored.contains(':') ? stored : desk.path(stored);
    // Made and then removed, so the stored path names a folder that no longer exists.
    if (stored == "Removed") {
        // Stored while it was there, removed since.
        QVERIFY(QDir(desk.tree).mkdir(stored));
        QVERIFY(QDir(desk.tree).rmdir(stored));
    }
    desk.rig.put(kStartup, backup ? "BackupPath" : "DefaultLocation", folder);
    Seen seen;
    desk.onPicker([&](FolderPicker& picker) {
        seen.take(picker);
        click(picker, "cmdRegisterFolderPath");
    });
    // Said over the picker, once the folder has been looked for.
    for (int i = 0; i < boxes.size(); ++i)
        desk.rig.dialogs.answer(Answer::Ok);

    if (backup)
        desk.setBackupLocation();
    else
        desk.newLocation(7);

    // The picker opens in every case, on the folder the lists started on, and stores that one.
    QCOMPARE(desk.rig.dialogs.boxes, boxes);
    QCOMPARE(desk.rig.dialogs.windows, QStringList{"Form3"});
    // In every row the lists fall back to the current folder, the tree's top, and that is what the
    // store saves. The backup mode's label still shows the hint.
    QCOMPARE(seen.label, backup ? kBackupHint : desk.tree);
    QCOMPARE(seen.title, QFileInfo(desk.tree).fileName());
    QCOMPARE(desk.onDisk(kStartup, "BackupPath"), backup ? desk.tree : kMissing);
    QCOMPARE(desk.onDisk(kLocations, kPath7), backup ? kMissing : desk.tree);
}

void TestPicker::closingStoresNothing_data()
{
    QTest::addColumn<bool>("backup");
    // cmdClose is clicked. Any other name is the control where Escape is pressed.
    QTest::addColumn<QString>("how"); // a button, or the control Escape is pressed in
    QTest::newRow("location: Close") << false << "cmdClose";
    QTest::newRow("location: Escape in the folder list") << false << "Dir1";
    QTest::newRow("location: Escape in the title box") << false << "txtNewFolderPathTitle";
    QTest::newRow("location: Escape in the drive list") << false << "Drive1";
    QTest::newRow("backup: Close") << true << "cmdClose";
    QTest::newRow("backup: Escape in the folder list") << true << "Dir1";
}

void TestPicker::closingStoresNothing()
{
    QFETCH(bool, backup);
    QFETCH(QString, how);
    Desk desk;
    desk.rig.put(kStartup, "DefaultLocation", desk.path("My Documents"));
    desk.rig.put(kStartup, "BackupPath", desk.path("My Documents"));
    bool visibleAfter = true;
    desk.onPicker([&](FolderPicker& picker) {
        // A folder different from both stored start folders is entered first, so a store would
        // show up on disk.
        enter(picker, desk.path("My Documents/Tax 2026"));
        QWidget* target = control<QWidget>(picker, qPrintable(how));
        if (how == "cmdClose")
            QTest::mouseClick(target, Qt::LeftButton);
        else
            QTest::keyClick(target, Qt::Key_Escape);
        visibleAfter = picker.isVisible();
    });

    if (backup)
        desk.setBackupLocation();
    else
        desk.newLocation(7);

    // Closing must hide the picker, raise no box, and leave every key as it was, with no Signature
    // written.
    QVERIFY(!visibleAfter);
    QVERIFY(desk.rig.dialogs.boxes.isEmpty());
    QCOMPARE(desk.onDisk(kLocations, kTitle7), kMissing);
    QCOMPARE(desk.onDisk(kLocations, kPath7), kMissing);
    QCOMPARE(desk.onDisk(kStartup, "Signature"), kMissing);
    QCOMPARE(desk.onDisk(kStartup, "DefaultLocation"), desk.path("My Documents"));
    QCOMPARE(desk.onDisk(kStartup, "BackupPath"), desk.path("My Documents"));
}

void TestPicker::backupModeStoresOnlyTheBackupPath()
{
    Desk desk;
    desk.rig.put(kStartup, "BackupPath", desk.path("My Documents"));
    Seen atStart;
    Seen inside;
    // In backup mode the label shows the hint at the start, but shows the folder's path once one
    // is entered.
    desk.onPicker([&](FolderPicker& picker) {
        atStart.take(picker);
        enter(picker, desk.path("My Documents/Tax 2026"));
        inside.take(picker);
        // The title box plays no part here, not even when it is empty.
        titleBox(picker)->clear();
        click(picker, "cmdRegisterFolderPath");
    });

    desk.setBackupLocation();

    QCOMPARE(atStart.label, kBackupHint);
    QCOMPARE(atStart.selected, desk.path("My Documents"));
    QCOMPARE(inside.label, desk.path("My Documents/Tax 2026"));
    QVERIFY(desk.rig.dialogs.boxes.isEmpty());
    // Only BackupPath changes. After the store the process-wide selected path reads empty.
    QCOMPARE(desk.onDisk(kStartup, "BackupPath"), desk.path("My Documents/Tax 2026"));
    QCOMPARE(desk.onDisk(kStartup, "Signature"), kMissing);
    QCOMPARE(desk.onDisk(kLocations, kPath7), kMissing);
    QCOMPARE(FolderPicker::selectedFolderPath(), QString());
}

void TestPicker::backupModeStartsInTheProgramFolderWhenNoneIsStored()
{
    Desk desk;
    Seen atStart;
    desk.onPicker([&](FolderPicker& picker) {
        atStart.take(picker);
        click(picker, "cmdRegisterFolderPath");
    });

    desk.setBackupLocation();

    // With no BackupPath stored, backup mode opens on the program's own folder, and storing at
    // once saves that folder.
    const QString programFolder = QCoreApplication::applicationDirPath();
    QCOMPARE(atStart.selected, programFolder);
    QCOMPARE(atStart.title, QFileInfo(programFolder).fileName());
    QCOMPARE(desk.onDisk(kStartup, "BackupPath"), programFolder);
}

void TestPicker::driveListOffersTheRootFirstAndTheHome()
{
    Desk desk;
    QStringList drives;
    QString current;
    desk.onPicker([&](FolderPicker& picker) {
        auto* list = control<DriveList>(picker, "Drive1");
        // The roots besides "/" join the list as their checks answer.
        QVERIFY(QTest::qWaitFor([&] { return list->findText(QDir::cleanPath(QDir::homePath())) >= 0; }));
        for (int i = 0; i < list->count(); ++i)
            drives.append(list->itemText(i));
        current = list->drive();
        picker.reject();
    });

    desk.newLocation(7);

    QVERIFY(!drives.isEmpty());
    QCOMPARE(drives.first(), QString("/"));
    QVERIFY(drives.contains(QDir::cleanPath(QDir::homePath())));
    // removeDuplicates returns how many entries it dropped, so 0 means each entry is listed once.
    QCOMPARE(drives.removeDuplicates(), 0);
    // The lists agree: the drive shown holds the folder shown.
    QVERIFY(drives.contains(current));
    // The current drive is the tree's top or one of its ancestors. "/" is taken as it is, since
    // adding a '/' would give "//".
    QVERIFY(desk.tree == current || desk.tree.startsWith(current == "/" ? current : current + '/'));
}

void TestPicker::rootIsProposedWholeAndTheDriveListFollowsTheFolders()
{
    Desk desk;
    const QString home = QDir::cleanPath(QDir::homePath());
    Seen atRoot;
    QString driveAtRoot;
    QString driveAtHome;
    desk.onPicker([&](FolderPicker& picker) {
        auto* list = control<DriveList>(picker, "Drive1");
        // The root is a drive of its own: from the home drive to it.
        QVERIFY(QTest::qWaitFor([&] { return list->findText(home) >= 0; }));
        // Going to the home drive first, then back to index 0, which is always "/", proves that
        // the switch reaches the root.
        list->setCurrentIndex(list->findText(home));
        pickerSettled(picker);
        list->setCurrentIndex(0);
        pickerSettled(picker);
        driveAtRoot = list->drive();
        atRoot.take(picker);
        // Down the folder list into the home: the drive list follows.
        QString walked;
        // The home path is entered one level at a time from the root. For "/home/ann" that is
        // "/home", then "/home/ann", each accumulated in walked.
        for (const QString& part : home.split('/', Qt::SkipEmptyParts))
            enter(picker, walked += '/' + part);
        driveAtHome = list->drive();
        enter(picker, "/");
        click(picker, "cmdRegisterFolderPath");
    });

    desk.newLocation(7);

    QVERIFY(desk.rig.dialogs.boxes.isEmpty());
    QCOMPARE(driveAtRoot, QString("/"));
    QCOMPARE(atRoot.label, QString("/"));
    QCOMPARE(atRoot.title, QString("/"));
    // After the walk into the home, the drive list shows the home folder as its drive.
    QCOMPARE(driveAtHome, home);
    QCOMPARE(desk.onDisk(kLocations, kTitle7), QString("/"));
    QCOMPARE(desk.onDisk(kLocations, kPath7), QString("/"));
}

void TestPicker::driveThatCannotBeEnteredIsReported()
{
    Desk desk;
    // A medium listed while it was there, gone when chosen.
    const QString gone = desk.path("medium");
    QVERIFY(QDir(desk.tree).mkdir("medium"));
    QString driveShown;
    Seen after;
    desk.onPicker([&](FolderPicker& picker) {
            auto* list = control<DriveList>(picker, "Drive1");
            // An entry for a folder that existed when it was added, removed before it is chosen.
            list->addItem(gone);
            QDir(desk.tree).rmdir("medium");
            list->setCurrentIndex(list->count() - 1);
            pickerSettled(picker);
            // The drive list keeps showing the chosen entry, while the folder list stays on the
            // tree's top, which is what gets stored.
            driveShown = list->currentText();
            after.take(picker);
            click(picker, "cmdRegisterFolderPath");
        })
        .answer(Answer::Ok);

    desk.newLocation(7);

    QCOMPARE(desk.rig.dialogs.boxes, QList<Box>{kDeviceUnavailable});
    QCOMPARE(driveShown, gone);
    QCOMPARE(after.label, desk.tree);
    QCOMPARE(desk.onDisk(kLocations, kPath7), desk.tree);
}

// The class is declared in this file with Q_OBJECT, so the moc output for it is included here.
ORVANTA_TEST_MAIN(TestPicker)
#include "tst_picker.moc"
