// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowFixture.h"
#include "PickerWait.h"
#include "TableProbe.h"
#include "TestMain.h"

#include "browser/GridCell.h"
#include "browser/MainWindow.h"
#include "ui/BlockingWork.h"
#include "ui/FolderChecks.h"
#include "windows/CheckAllWindow.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QMutex>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

Q_DECLARE_METATYPE(FolderOutcome)

namespace {

const QString kGone = QStringLiteral("Gone: the folder does not exist.");
const QString kNoAnswer = QStringLiteral("Not reachable: its check had no answer within 2 seconds.");

// A main window over a store with folder-locations on shelves 1 and 3 of the first cabinet, and
// one in each of the other two; its folders are looked at by a probe the test controls. Unless the
// give-up is what is tested, a check is given up only after the longest block: the test, not the
// clock, decides when a shut or held check answers.
struct Cabinets : MainWindowFixture {
    static constexpr int kHeldGiveUpMs = 2 * TableProbe::kLongestBlockMs;

    explicit Cabinets(bool shut = false, int giveUpMs = kHeldGiveUpMs)
        : probe(std::make_shared<TableProbe>(QHash<QString, FolderOutcome>{}, shut))
    {
        FolderChecks::setGiveUpMs(probe, giveUpMs);
        for (int c = 0; c < 3; ++c)
            rig.put("CabinetNames", QStringLiteral("Cabinet%1Name").arg(c + 1), QStringLiteral("Cab%1").arg(c + 1));
        for (int s : {1, 3, 16})
            rig.put("Cabinet0Shelves", QStringLiteral("Shelf%1Name").arg(s), QStringLiteral("S%1").arg(s));
        rig.put("Cabinet1Shelves", "Shelf2Name", "Photos");
        rig.put("Cabinet2Shelves", "Shelf16Name", "Shares");
        for (int l : {1, 5, 12})
            putLocation(0, 1, l, QStringLiteral("T%1").arg(l), QStringLiteral("/srv/t%1").arg(l));
        putLocation(0, 3, 1, "Three", "/srv/three");
        putLocation(1, 2, 3, "Stick", "/media/ann/STICK/pics");
        putLocation(2, 16, 16, "Team", "/net/team/docs");
        open(probe);
    }
    ~Cabinets() { probe->open(); }

    GridCell* location(int l) const { return form->findChild<GridCell*>(QStringLiteral("lblLocation%1").arg(l)); }
    FolderChecks* panelChecks() const { return form->findChild<FolderChecks*>(); }
    // Every check of the panel's round has answered or been given up.
    bool panelChecked() const { return !panelChecks()->running(); }
    // The Cabinet menu's last item, after Find, with the window's script run while it is open.
    void checkAll(std::function<void(CheckAllWindow&)> script)
    {
        rig.dialogs.onWindow([script](QDialog& dialog) {
            dialog.show();
            script(static_cast<CheckAllWindow&>(dialog));
            return 0;
        });
        // After Find, in the part of the Cabinet menu that Undo and Redo end.
        const QList<QAction*> items = form->findChild<QMenu*>("mnuCabinet")->actions();
        QVERIFY(items.size() >= 6 && items[items.size() - 6]->isSeparator());
        QCOMPARE(items[items.size() - 5]->objectName(), QStringLiteral("mnuFindLocation"));
        QAction* checkAll = items[items.size() - 4];
        QCOMPARE(checkAll->text(), QStringLiteral("&Check All Folder-Locations..."));
        QCOMPARE(items[items.size() - 2]->objectName(), QStringLiteral("mnuUndo"));
        checkAll->trigger();
        QVERIFY(rig.dialogs.scriptDone());
    }

    std::shared_ptr<TableProbe> probe;
};

QStringList rowsOf(const QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int col = 0; col < list->columnCount(); ++col)
            cells << list->topLevelItem(i)->text(col);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

QString stateOf(const CheckAllWindow& window)
{
    return window.findChild<QLabel*>("lblCheckState")->text();
}

// The window's checks have all answered or been given up.
bool checkDone(const CheckAllWindow& window)
{
    return stateOf(window) != QStringLiteral("Checking…");
}

// What changed on disk: the lines gone and the lines come.
QStringList difference(const QString& before, const QString& after)
{
    const QStringList old = before.split(QLatin1Char('\n'));
    const QStringList now = after.split(QLatin1Char('\n'));
    QStringList changes;
    for (const QString& line : old) {
        if (!now.contains(line))
            changes << QStringLiteral("- ") + line;
    }
    for (const QString& line : now) {
        if (!old.contains(line))
            changes << QStringLiteral("+ ") + line;
    }
    return changes;
}

// A network share that hangs: a check of a path under /dead/ blocks until the share comes back,
// one under /gone-for-good/ until the test is over with it. Every other path is a local folder
// that is there.
class HangingShare : public FolderProbe {
public:
    FolderOutcome check(const QString& path) const override
    {
        {
            QMutexLocker lock(&m_mutex);
            ++m_calls[path];
        }
        while (!m_over && (path.startsWith(QLatin1String("/gone-for-good/")) ||
                           (path.startsWith(QLatin1String("/dead/")) && !m_back)))
            QThread::msleep(5);
        ++m_returned;
        return FolderOutcome::there();
    }

    void comeBack() { m_back = true; }
    // Every check returns: no thread of the test's is left hanging for the tests after it.
    void endEveryCheck() { m_over = true; }
    int calls(const QString& path) const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls.value(path);
    }
    int returned() const { return m_returned; }
    // How many checks have not returned yet.
    int hung() const
    {
        QMutexLocker lock(&m_mutex);
        int calls = 0;
        for (int each : std::as_const(m_calls))
            calls += each;
        return calls - m_returned;
    }

private:
    mutable QMutex m_mutex;
    mutable QHash<QString, int> m_calls;
    std::atomic<bool> m_back = false;
    std::atomic<bool> m_over = false;
    mutable std::atomic<int> m_returned = 0;
};

// One round's outcomes by path, as they came.
struct Round {
    Round(const std::shared_ptr<const FolderProbe>& probe, const QStringList& folders)
        : checks(probe, nullptr), paths(folders)
    {
        QObject::connect(&checks, &FolderChecks::checked, &checks, [this](int number, const FolderOutcome& outcome) {
            outcomes.insert(this->paths[number], outcome);
        });
        QList<std::pair<int, QString>> round;
        for (int i = 0; i < paths.size(); ++i)
            round.append({i, paths[i]});
        checks.start(round);
    }
    bool done() const { return !checks.running(); }

    FolderChecks checks;
    QStringList paths;
    QHash<QString, FolderOutcome> outcomes;
};

// The outcome of a round of one folder, waited for.
FolderOutcome outcomeOf(const std::shared_ptr<const FolderProbe>& probe, const QString& path)
{
    Round round(probe, {path});
    QEventLoop loop;
    QObject::connect(&round.checks, &FolderChecks::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(FolderChecks::kGiveUpMs * 2, &loop, &QEventLoop::quit);
    if (round.checks.running())
        loop.exec();
    return round.outcomes.value(path, FolderOutcome::gone());
}

} // namespace

class TestFolderChecks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // First: the first work of the program is started off the thread that draws the windows.
    void answersComeToTheWindowsThreadWhoeverStarts();
    void titlesAreMarkedByOutcome_data();
    void titlesAreMarkedByOutcome();
    void aHungCheckGivesUp();
    void aBlockedCheckNeverDelaysAClick();
    void anAnswerForTheShelfShownBeforeMarksNothing();
    void checkAllSaysWhenEveryFolderIsThere();
    void checkAllListsWhatIsGoneOrNotReachable();
    void checkAllChangesExactlyOneSlot_data();
    void checkAllChangesExactlyOneSlot();
    void aHungShareCostsOneThreadOnce();
    void roundsShareTheCheckUnderWay();
    void aRoundAskingAsTheAnswerComesLooksAgain();
    void theWindowGoesOnWhileAShareHangs();
    void threadsLeftHangingAreCapped();
};

// ---- The work off the windows' thread ----

void TestFolderChecks::answersComeToTheWindowsThreadWhoeverStarts()
{
    // The thread that starts the work ends before the answer comes, and has no event loop anyway.
    QThread* heardOn = nullptr;
    bool ended = false;
    std::unique_ptr<QThread> starter(QThread::create([&heardOn, &ended] {
        BlockingWork::start(nullptr, FolderChecks::kGiveUpMs, [] {},
                            {[&heardOn] { heardOn = QThread::currentThread(); }, {}, [&ended] { ended = true; }});
    }));
    starter->start();
    QVERIFY(starter->wait(10000));
    QTRY_VERIFY(ended);
    QCOMPARE(heardOn, qApp->thread());
}

// ---- The panel ----

void TestFolderChecks::titlesAreMarkedByOutcome_data()
{
    QTest::addColumn<FolderOutcome>("outcome");
    QTest::addColumn<bool>("struck");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("there") << FolderOutcome::there() << false << false << "T5\n/srv/t5";
    QTest::newRow("gone") << FolderOutcome::gone() << true << false << "T5\n/srv/t5\n" + kGone;
    QTest::newRow("not mounted") << FolderOutcome::unmounted(QStringLiteral("/srv")) << false << true
                                 << "T5\n/srv/t5\nNot reachable: nothing is mounted at /srv.";
    QTest::newRow("no answer") << FolderOutcome::noAnswer() << false << true << "T5\n/srv/t5\n" + kNoAnswer;
}

void TestFolderChecks::titlesAreMarkedByOutcome()
{
    QFETCH(FolderOutcome, outcome);
    QFETCH(bool, struck);
    QFETCH(bool, italic);
    QFETCH(QString, toolTip);
    Cabinets b;
    QTRY_VERIFY(b.panelChecked());
    const QRect geometry = b.location(5)->geometry();
    const QPalette palette = b.location(5)->palette();
    const QFont plain = b.location(5)->font();

    b.probe->set(QStringLiteral("/srv/t5"), outcome);
    b.form->reload();
    QTRY_VERIFY(b.panelChecked());
    QCOMPARE(b.location(5)->font().strikeOut(), struck);
    QCOMPARE(b.location(5)->font().italic(), italic);
    QCOMPARE(b.location(5)->toolTip(), toolTip);
    // Screen readers hear the path and the reason after the title.
    QCOMPARE(QAccessible::queryAccessibleInterface(b.location(5))->text(QAccessible::Description),
             toolTip.section(QLatin1Char('\n'), 1));
    // Only the style of the text changes: not its size, place or colours, nor the other cells.
    QCOMPARE(b.location(5)->font().pointSizeF(), plain.pointSizeF());
    QCOMPARE(b.location(5)->font().bold(), plain.bold());
    QCOMPARE(b.location(5)->geometry(), geometry);
    QCOMPARE(b.location(5)->palette(), palette);
    QCOMPARE(b.location(5)->text(), QStringLiteral("T5"));
    QVERIFY(!b.location(1)->font().strikeOut() && !b.location(1)->font().italic());
    QCOMPARE(b.location(1)->toolTip(), QStringLiteral("T1\n/srv/t1"));

    // Pointed at another folder that is there, the mark goes.
    b.putLocation(0, 1, 5, "T5", "/srv/elsewhere");
    b.form->reload();
    QVERIFY(!b.location(5)->font().strikeOut() && !b.location(5)->font().italic());
    QCOMPARE(b.location(5)->toolTip(), QStringLiteral("T5\n/srv/elsewhere"));
}

void TestFolderChecks::aHungCheckGivesUp()
{
    Cabinets b(true, FolderChecks::kGiveUpMs);
    QVERIFY(!b.location(1)->font().italic());
    QTRY_VERIFY_WITH_TIMEOUT(b.location(1)->font().italic(), FolderChecks::kGiveUpMs * 3);
    QCOMPARE(b.location(1)->toolTip(), "T1\n/srv/t1\n" + kNoAnswer);
    // Each check's give-up counts from its own start, so the other one may come a moment later.
    QTRY_VERIFY_WITH_TIMEOUT(b.location(12)->font().italic(), FolderChecks::kGiveUpMs);
    QVERIFY(!b.location(2)->font().italic()); // an empty folder-location is not looked at
    QCOMPARE(b.probe->answered(), 0);
    // The answer that comes at last is dropped: the check was given up.
    b.probe->set(QStringLiteral("/srv/t1"), FolderOutcome::gone());
    b.probe->open();
    QTRY_COMPARE(b.probe->answered(), 3);
    QCoreApplication::processEvents();
    QVERIFY(b.location(1)->font().italic());
    QVERIFY(!b.location(1)->font().strikeOut());
}

void TestFolderChecks::aBlockedCheckNeverDelaysAClick()
{
    Cabinets b(true);
    b.probe->set(QStringLiteral("/srv/t1"), FolderOutcome::gone());
    QTest::mouseClick(b.form->findChild<QWidget*>("lblShelf3"), Qt::LeftButton);
    // Shown at once, while every check is still blocked.
    QCOMPARE(b.location(1)->text(), QStringLiteral("Three"));
    QCOMPARE(b.location(5)->text(), QStringLiteral("..."));
    QCOMPARE(b.probe->answered(), 0);
    // Shelf 1's answers come after shelf 3 was shown: they are not shelf 3's.
    b.probe->open();
    QTRY_COMPARE(b.probe->answered(), 4);
    QTRY_VERIFY(b.panelChecked());
    QVERIFY(!b.location(1)->font().strikeOut());
    QCOMPARE(b.location(1)->toolTip(), QStringLiteral("Three\n/srv/three"));
}

void TestFolderChecks::anAnswerForTheShelfShownBeforeMarksNothing()
{
    Cabinets b(true);
    b.probe->set(QStringLiteral("/srv/t1"), FolderOutcome::gone());
    // Shelf 3's own check of its first folder has not answered yet when shelf 1's answers come.
    b.probe->hold(QStringLiteral("/srv/three"));
    QTest::mouseClick(b.form->findChild<QWidget*>("lblShelf3"), Qt::LeftButton);
    b.probe->open();
    QTRY_COMPARE(b.probe->answered(), 3);
    QCoreApplication::processEvents();
    QCOMPARE(b.location(1)->text(), QStringLiteral("Three"));
    QVERIFY(!b.location(1)->font().strikeOut());
    QCOMPARE(b.location(1)->toolTip(), QStringLiteral("Three\n/srv/three"));
    QVERIFY(!b.panelChecked());
    b.probe->letGo(QStringLiteral("/srv/three"));
    QTRY_VERIFY(b.panelChecked());
    QVERIFY(!b.location(1)->font().strikeOut());
}

// ---- Check all ----

void TestFolderChecks::checkAllSaysWhenEveryFolderIsThere()
{
    Cabinets b;
    b.probe->shut();
    QString title, whileChecking, done;
    QStringList rows{"not looked at"};
    bool canAct = true;
    b.checkAll([&](CheckAllWindow& window) {
        title = window.windowTitle();
        whileChecking = stateOf(window);
        b.probe->open();
        QTRY_VERIFY(checkDone(window));
        done = stateOf(window);
        rows = rowsOf(window.findChild<QTreeWidget*>("lstFolderLocations"));
        canAct = window.findChild<QPushButton*>("cmdPointElsewhere")->isEnabled() ||
                 window.findChild<QPushButton*>("cmdRemove")->isEnabled();
        QTest::mouseClick(window.findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
        QVERIFY(!window.isVisible());
    });
    QCOMPARE(title, QStringLiteral(" Check All Folder-Locations"));
    QCOMPARE(whileChecking, QStringLiteral("Checking…"));
    QCOMPARE(done, QStringLiteral("Every folder-location's folder is there."));
    QCOMPARE(rows, QStringList());
    QVERIFY(!canAct);
}

void TestFolderChecks::checkAllListsWhatIsGoneOrNotReachable()
{
    Cabinets b;
    QTRY_VERIFY(b.panelChecked());
    b.probe->set(QStringLiteral("/srv/t5"), FolderOutcome::gone());
    b.probe->set(QStringLiteral("/media/ann/STICK/pics"), FolderOutcome::unmounted(QStringLiteral("/media/ann/STICK")));
    b.probe->set(QStringLiteral("/net/team/docs"), FolderOutcome::noAnswer());
    QString state;
    QStringList rows;
    b.checkAll([&](CheckAllWindow& window) {
        QTRY_VERIFY(checkDone(window));
        state = stateOf(window);
        rows = rowsOf(window.findChild<QTreeWidget*>("lstFolderLocations"));
        window.reject();
    });
    QCOMPARE(state, QStringLiteral("3 folder-locations' folders are gone or not reachable:"));
    QCOMPARE(rows, (QStringList{"Cabinet1: Cab1|Shelf 1: S1|T5|/srv/t5|" + kGone,
                                "Cabinet2: Cab2|Shelf 2: Photos|Stick|/media/ann/STICK/pics|Not reachable: nothing is "
                                "mounted at /media/ann/STICK.",
                                "Cabinet3: Cab3|Shelf 16: Shares|Team|/net/team/docs|" + kNoAnswer}));
}

void TestFolderChecks::checkAllChangesExactlyOneSlot_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("point elsewhere") << "cmdPointElsewhere";
    QTest::newRow("remove") << "cmdRemove";
}

void TestFolderChecks::checkAllChangesExactlyOneSlot()
{
    QFETCH(QString, button);
    Cabinets b;
    QTRY_VERIFY(b.panelChecked());
    QTemporaryDir dir;
    const QString newHome = QDir(dir.path()).canonicalPath() + QStringLiteral("/New Home");
    QVERIFY(QDir().mkdir(newHome));
    b.rig.put("Startup", "DefaultLocation", newHome);
    b.rig.put("Startup", "Signature", "SettingsSaved");
    b.probe->set(QStringLiteral("/srv/t5"), FolderOutcome::gone());
    b.probe->set(QStringLiteral("/srv/t12"), FolderOutcome::gone());
    const QString before = b.rig.contents();

    const bool pointing = button == QLatin1String("cmdPointElsewhere");
    QStringList rowsBefore, rowsAfter;
    QString panelTitleAfterAction;
    b.checkAll([&](CheckAllWindow& window) {
        auto* list = window.findChild<QTreeWidget*>("lstFolderLocations");
        QTRY_VERIFY(checkDone(window));
        rowsBefore = rowsOf(list);
        list->setCurrentItem(list->topLevelItem(1));
        if (pointing) {
            b.rig.dialogs.onWindow([](QDialog& picker) {
                picker.show();
                pickerSettled(picker);
                QTest::mouseClick(picker.findChild<QPushButton*>("cmdRegisterFolderPath"), Qt::LeftButton);
                return picker.result();
            });
        }
        QTest::mouseClick(window.findChild<QPushButton*>(button), Qt::LeftButton);
        // The main window behind is shown anew at once.
        panelTitleAfterAction = b.location(12)->text();
        QTRY_VERIFY(checkDone(window));
        rowsAfter = rowsOf(list);
        window.reject();
    });
    QCOMPARE(rowsBefore, (QStringList{"Cabinet1: Cab1|Shelf 1: S1|T5|/srv/t5|" + kGone,
                                      "Cabinet1: Cab1|Shelf 1: S1|T12|/srv/t12|" + kGone}));
    QCOMPARE(rowsAfter, QStringList{rowsBefore.first()});
    QCOMPARE(b.rig.dialogs.boxes, QList<ScriptedDialogs::Box>());
    const QString newTitle = pointing ? QStringLiteral("New Home") : QStringLiteral("...");
    const QString newPath = pointing ? newHome : QString();
    QCOMPARE(panelTitleAfterAction, newTitle);
    QCOMPARE(difference(before, b.rig.contents()),
             (QStringList{"- Cabinet0Shelf1Locations/Cabinet0Shelf1Location12Path=/srv/t12",
                          "- Cabinet0Shelf1Locations/Cabinet0Shelf1Location12Title=T12",
                          "+ Cabinet0Shelf1Locations/Cabinet0Shelf1Location12Path=" + newPath,
                          "+ Cabinet0Shelf1Locations/Cabinet0Shelf1Location12Title=" + newTitle}));
    // The change is a step of the history, undone whole.
    QAction* undo = b.form->findChild<QAction*>("mnuUndo");
    QCOMPARE(undo->text(), pointing ? QStringLiteral("&Undo Point Folder-Location Elsewhere")
                                    : QStringLiteral("&Undo Remove Folder-Location"));
    undo->trigger();
    QCOMPARE(b.rig.contents(), before);
    QCOMPARE(b.location(12)->text(), QStringLiteral("T12"));
}

// ---- The rounds ----

void TestFolderChecks::aHungShareCostsOneThreadOnce()
{
    auto share = std::make_shared<HangingShare>();
    // More folders on the dead share than the checks have threads, and one that never comes back.
    QStringList dead;
    for (int i = 1; i <= 12; ++i)
        dead << QStringLiteral("/dead/%1").arg(i);
    dead << QStringLiteral("/gone-for-good/x");
    const QString local = QStringLiteral("/home/ann/Projects");

    Round first(share, dead + QStringList{local});
    QTRY_VERIFY_WITH_TIMEOUT(first.done(), FolderChecks::kGiveUpMs * 4);
    // Queued behind the hung checks, the local folder still had its own time to answer.
    QCOMPARE(first.outcomes.value(local), FolderOutcome::there());
    for (const QString& path : dead)
        QCOMPARE(first.outcomes.value(path), FolderOutcome::noAnswer());

    // The shelf shown eight times more: the hung folders are not reachable at once, without a new
    // check; the local folder is looked at every time, and is there.
    for (int showing = 0; showing < 8; ++showing) {
        Round again(share, dead + QStringList{local});
        QCOMPARE(again.outcomes.size(), dead.size());
        QTRY_VERIFY(again.done());
        QCOMPARE(again.outcomes.value(local), FolderOutcome::there());
    }
    for (const QString& path : dead)
        QCOMPARE(share->calls(path), 1);
    QCOMPARE(share->calls(local), 9);

    // Back again, the share's folders are checked anew and are there; the one that never comes back
    // is still not reachable, without a new check.
    share->comeBack();
    QTRY_COMPARE(share->returned(), 9 + 12);
    QTRY_COMPARE(outcomeOf(share, dead.first()), FolderOutcome::there());
    QVERIFY(share->calls(dead.first()) > 1);
    QCOMPARE(outcomeOf(share, dead.last()), FolderOutcome::noAnswer());
    QCOMPARE(share->calls(dead.last()), 1);
    share->endEveryCheck();
    QTRY_COMPARE(share->hung(), 0);
}

void TestFolderChecks::roundsShareTheCheckUnderWay()
{
    auto probe = std::make_shared<TableProbe>(QHash<QString, FolderOutcome>{}, true);
    FolderChecks::setGiveUpMs(probe, Cabinets::kHeldGiveUpMs);
    probe->set(QStringLiteral("/srv/slow"), FolderOutcome::gone());
    Round panel(probe, {QStringLiteral("/srv/slow")});
    Round checkAll(probe, {QStringLiteral("/srv/slow")});
    // A round replaced while it waits drops its answer, and takes the check from no one.
    Round dropped(probe, {QStringLiteral("/srv/slow")});
    dropped.checks.stop();
    probe->open();
    QTRY_VERIFY(panel.done() && checkAll.done());
    QCOMPARE(probe->answered(), 1);
    QCOMPARE(panel.outcomes.value(QStringLiteral("/srv/slow")), FolderOutcome::gone());
    QCOMPARE(checkAll.outcomes.value(QStringLiteral("/srv/slow")), FolderOutcome::gone());
    QVERIFY(dropped.outcomes.isEmpty());
}

void TestFolderChecks::aRoundAskingAsTheAnswerComesLooksAgain()
{
    const QString path = QStringLiteral("/srv/stick");
    auto probe = std::make_shared<TableProbe>();
    probe->set(path, FolderOutcome::gone());
    Round first(probe, {path});
    // The folder comes while the first look's answer is on its way; the next round asks then.
    std::unique_ptr<Round> next;
    QObject::connect(&first.checks, &FolderChecks::checked, &first.checks, [&] {
        probe->set(path, FolderOutcome::there());
        next = std::make_unique<Round>(probe, QStringList{path});
    });
    QTRY_VERIFY(next && next->done());
    QCOMPARE(first.outcomes.value(path), FolderOutcome::gone());
    QCOMPARE(next->outcomes.value(path), FolderOutcome::there());
    QCOMPARE(probe->answered(), 2);
}

void TestFolderChecks::theWindowGoesOnWhileAShareHangs()
{
    // Shelf 1 holds a folder on the dead share and two local ones.
    QTemporaryDir dir;
    const QString local = QDir(dir.path()).canonicalPath();
    QVERIFY(QDir(local).mkpath("Tax 2026") && QDir(local).mkpath("Photos") && QDir(local).mkpath("Letters"));
    struct Desk : MainWindowFixture {
    } desk;
    desk.rig.put("Cabinet0Shelves", "Shelf1Name", "Home");
    desk.putLocation(0, 1, 1, "Share", "/dead/docs");
    desk.putLocation(0, 1, 5, "Tax", local + "/Tax 2026");
    desk.putLocation(0, 1, 12, "Photos", local + "/Photos");
    auto share = std::make_shared<HangingShare>();
    desk.open(share);
    const auto cell = [&desk](int l) {
        return desk.form->findChild<GridCell*>(QStringLiteral("lblLocation%1").arg(l));
    };

    // A clock of the window's own: the longest wait between two of its ticks.
    QElapsedTimer sinceTick;
    qint64 longestWait = 0;
    int ticks = 0;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, &clock, [&] {
        longestWait = std::max(longestWait, sinceTick.restart());
        ++ticks;
    });
    sinceTick.start();
    clock.start(20);

    // The shelf shown again and again while its check hangs, and after it is given up.
    QTRY_COMPARE(share->calls("/dead/docs"), 1);
    for (int showing = 0; showing < 10; ++showing)
        desk.form->reload();
    QTRY_VERIFY_WITH_TIMEOUT(cell(1)->font().italic(), FolderChecks::kGiveUpMs * 3);
    for (int showing = 0; showing < 10; ++showing)
        desk.form->reload();
    // The last showing's round is over: its local folders were looked at, its hung one was not.
    QTRY_VERIFY(!desk.form->findChild<FolderChecks*>()->running());
    QCOMPARE(share->calls("/dead/docs"), 1);
    QCOMPARE(cell(1)->toolTip(), "Share\n/dead/docs\n" + kNoAnswer);
    for (int l : {5, 12}) {
        QVERIFY(!cell(l)->font().italic() && !cell(l)->font().strikeOut());
        QVERIFY(!cell(l)->toolTip().contains("Not reachable"));
    }

    // A local folder pasted is looked at and stored.
    QGuiApplication::clipboard()->setText(local + "/Letters");
    auto* grid = desk.find("locationGrid");
    grid->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(grid->hasFocus());
    QTest::keyClick(grid, Qt::Key_Home);
    for (int i = 1; i < 3; ++i)
        QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE(desk.rig.onDisk("Cabinet0Shelf1Locations", "Cabinet0Shelf1Location3Path"), local + "/Letters");
    QCOMPARE(desk.rig.dialogs.boxes, QList<ScriptedDialogs::Box>());

    // The picker opens.
    QString pickerTitle;
    desk.rig.dialogs.onWindow([&pickerTitle](QDialog& picker) {
        picker.show();
        pickerTitle = picker.windowTitle();
        pickerSettled(picker);
        picker.reject();
        return picker.result();
    });
    QTest::mousePress(cell(7), Qt::LeftButton);
    desk.item("mnuNewLocation")->trigger();
    QCOMPARE(pickerTitle,
             " Double-Click a folder to select it.   Press ENTER to accept, or ESCAPE to close this window.");

    // The clock ticks on after the picker, too.
    const int ticksBefore = ticks;
    QTRY_VERIFY(ticks >= ticksBefore + 2);
    // No tick waited as long as a check's give-up: nothing waited on the hung share.
    QVERIFY2(longestWait < FolderChecks::kGiveUpMs, qPrintable(QString::number(longestWait)));
    QGuiApplication::clipboard()->clear();
    share->comeBack();
    QTRY_COMPARE(share->hung(), 0);
}

void TestFolderChecks::threadsLeftHangingAreCapped()
{
    // What the tests before left hanging returns first.
    QTRY_COMPARE_WITH_TIMEOUT(BlockingWork::hanging(), 0, TableProbe::kLongestBlockMs * 2);
    // Work that hangs until the test lets it go, each given up at its start.
    QSemaphore held;
    std::atomic<int> begun = 0;
    for (int i = 0; i < BlockingWork::kMostHanging; ++i) {
        BlockingWork::start(nullptr, 0,
                            [&held, &begun] {
                                ++begun;
                                held.acquire();
                            },
                            {});
    }
    QTRY_COMPARE(BlockingWork::hanging(), BlockingWork::kMostHanging);
    QCOMPARE(begun, BlockingWork::kMostHanging);

    // From now on, work is not begun, and its caller hears "no answer" at once, not after its give-up.
    bool answered = false, gaveUp = false, ended = false;
    BlockingWork::start(nullptr, 3600000, [&begun] { ++begun; },
                        {[&answered] { answered = true; }, [&gaveUp] { gaveUp = true; }, [&ended] { ended = true; }});
    QVERIFY(!gaveUp);
    QTRY_VERIFY(ended);
    QVERIFY(gaveUp && !answered);
    // A folder on a share that hangs, or any other, is not reachable at once, without a look.
    auto probe = std::make_shared<TableProbe>();
    const QString path = QStringLiteral("/net/team/docs");
    Round capped(probe, {path});
    QTRY_VERIFY(capped.done());
    QCOMPARE(capped.outcomes.value(path), FolderOutcome::noAnswer());
    QCOMPARE(probe->answered(), 0);
    QCOMPARE(begun, BlockingWork::kMostHanging);
    QCOMPARE(BlockingWork::hanging(), BlockingWork::kMostHanging);

    // One hung thread returns: work is begun again.
    held.release();
    QTRY_COMPARE(BlockingWork::hanging(), BlockingWork::kMostHanging - 1);
    Round again(probe, {path});
    QTRY_VERIFY(again.done());
    QCOMPARE(again.outcomes.value(path), FolderOutcome::there());
    QCOMPARE(probe->answered(), 1);

    held.release(BlockingWork::kMostHanging - 1);
    QTRY_COMPARE(BlockingWork::hanging(), 0);
}

ORVANTA_TEST_MAIN(TestFolderChecks)
#include "tst_folderchecks.moc"
