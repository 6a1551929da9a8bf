// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestMain.h"

#include "folders/FolderProbe.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using Kind = FolderOutcome::Kind;
using Mounts = QList<FileSystemProbe::Mount>;

// Registers FolderOutcome with Qt's meta-type system, which QTest::addColumn and QFETCH need in
// order to carry it as a data column.
Q_DECLARE_METATYPE(FolderOutcome)

char* toString(const FolderOutcome& outcome)
{
    // Indexed by the outcome's kind, so this order must follow the order of FolderOutcome::Kind;
    // for example, kind 1 with an empty mount point and the file flag set prints "gone (), a
    // file".
    static const char* names[] = {"there", "gone", "not reachable"};
    // QTest::toString returns a heap copy that the test library frees after printing; this
    // overload is what lets QCOMPARE show two differing outcomes readably.
    return QTest::toString(QStringLiteral("%1 (%2)%3")
                               .arg(QLatin1String(names[int(outcome.kind)]), outcome.mountPoint,
                                    QLatin1String(outcome.file ? ", a file" : "")));
}

// Checks the probe in four ways: on the real file system, through decide() with mount lists given
// by hand, on the text of a mount table, and on the descriptions shown to the user.
class TestFolderCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void realFolders();
    void decidedFromTheMounts_data();
    void decidedFromTheMounts();
    void mountTablesAreRead();
    void descriptionsSayWhichAndWhy_data();
    void descriptionsSayWhichAndWhy();
};

// The three outcomes on this machine's own file systems: nothing is mounted under /media or /mnt
// by a name like these.
void TestFolderCheck::realFolders()
{
    // The temporary folder is removed with everything in it when dir leaves scope, including the
    // file and the link made below.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Projects"));
    QVERIFY(QDir().mkdir(folder));
    const FileSystemProbe check;
    // The folder exists at first; the checks after it are made once it has been removed.
    QCOMPARE(check.check(folder), FolderOutcome::there());
    // Once removed, the folder and a path two levels below it are both gone rather than
    // unreachable: nothing under /media or /mnt is involved.
    QVERIFY(QDir(folder).removeRecursively());
    QCOMPARE(check.check(folder), FolderOutcome::gone());
    QCOMPARE(check.check(folder + QStringLiteral("/deeper/still")), FolderOutcome::gone());
    // A file where the folder was is no folder, and is told apart from nothing at all; so is a link to it.
    QFile file(folder);
    // An empty file now takes the folder's own name.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(check.check(folder), FolderOutcome::aFile());
    // The link sits beside the file; checking through it still reports a file, so the link is
    // followed rather than judged itself.
    QVERIFY(QFile::link(folder, dir.filePath(QStringLiteral("link"))));
    QCOMPARE(check.check(dir.filePath(QStringLiteral("link"))), FolderOutcome::aFile());
    // A path below a file has no folder to lie in and counts as gone, not as a file.
    QCOMPARE(check.check(folder + QStringLiteral("/below")), FolderOutcome::gone());

    // Nothing is mounted here, and the mount point reported is the first component below /media or
    // /mnt, not the full path asked about.
    QCOMPARE(check.check(QStringLiteral("/media/nobody-here/x")),
             FolderOutcome::unmounted(QStringLiteral("/media/nobody-here")));
    QCOMPARE(check.check(QStringLiteral("/mnt/absent/x")), FolderOutcome::unmounted(QStringLiteral("/mnt/absent")));
    // The path is judged as written, extra separators and dots aside.
    QCOMPARE(check.check(QStringLiteral("/mnt//absent/./x/")), FolderOutcome::unmounted(QStringLiteral("/mnt/absent")));
    // An empty slot's path names no folder, and is answered at once (it once went round for ever).
    QCOMPARE(check.check(QString()), FolderOutcome::gone());
}

// Each row gives the path asked about, the deepest part of it that exists, what is mounted now and
// what the mount table lists; decide() judges from these alone, without touching the disk.
void TestFolderCheck::decidedFromTheMounts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("ancestor");
    QTest::addColumn<Mounts>("mounted");
    QTest::addColumn<Mounts>("listed");
    QTest::addColumn<FolderOutcome>("expected");

    // Four mount lists: the root alone, the root with a stick, the root with a mounted share, and
    // a table that lists the share and an sshfs mount that are not mounted.
    const Mounts rootOnly{{"/", "ext4"}};
    const Mounts withStick{{"/", "ext4"}, {"/media/ann/STICK", "vfat"}};
    const Mounts withShare{{"/", "ext4"}, {"/srv/share", "nfs4"}};
    const Mounts fstab{{"/", "ext4"}, {"/srv/share", "nfs4"}, {"/home/ann/remote", "fuse.sshfs"}};

    QTest::newRow("home folder deleted") << "/home/ann/Projects"
                                         << "/home/ann" << rootOnly << fstab << FolderOutcome::gone();
    // With /media/<user> existing but nothing mounted below it, the folder just under it, STICK,
    // is reported as the missing mount point.
    QTest::newRow("stick not plugged in")
        << "/media/ann/STICK/Photos"
        << "/media/ann" << rootOnly << Mounts{} << FolderOutcome::unmounted(QStringLiteral("/media/ann/STICK"));
    QTest::newRow("stick in, folder deleted on it")
        << "/media/ann/STICK/Photos"
        << "/media/ann/STICK" << withStick << Mounts{} << FolderOutcome::gone();
    // With only "/" existing, the reported mount point is still taken two components deep:
    // /media/x.
    QTest::newRow("no /media folder at all")
        << "/media/x/y"
        << "/" << rootOnly << Mounts{} << FolderOutcome::unmounted(QStringLiteral("/media/x"));
    // Under /run/media the reported point is /run/media/<user>, one level above the missing disk
    // folder, although /run itself is mounted.
    QTest::newRow("desktop's own place") << "/run/media/ann/DISK/a"
                                         << "/run" << Mounts{{"/", "ext4"}, {"/run", "tmpfs"}} << Mounts{}
                                         << FolderOutcome::unmounted(QStringLiteral("/run/media/ann"));
    // A mount point that the table lists but that is not mounted makes the folder unreachable;
    // once it is mounted, as in the next row, the missing folder on it is gone.
    QTest::newRow("share listed, not mounted")
        << "/srv/share/docs"
        << "/srv/share" << rootOnly << fstab << FolderOutcome::unmounted(QStringLiteral("/srv/share"));
    QTest::newRow("share mounted, folder deleted on it") << "/srv/share/docs"
                                                         << "/srv/share" << withShare << fstab << FolderOutcome::gone();
    // A listed sshfs mount point counts even below a home folder, away from /media and /mnt.
    QTest::newRow("sshfs listed below a home")
        << "/home/ann/remote/work/a"
        << "/home/ann/remote" << rootOnly << fstab << FolderOutcome::unmounted(QStringLiteral("/home/ann/remote"));
    // /srv/shared is not under the listed /srv/share: mount points match whole path components,
    // not the start of a string.
    QTest::newRow("a name that only begins like a mount") << "/srv/shared/docs"
                                                          << "/srv" << rootOnly << fstab << FolderOutcome::gone();
    // A mounted /mnt/data makes the missing folder on it gone rather than unreachable.
    QTest::newRow("/mnt with a permanent mount, folder deleted")
        << "/mnt/data/x"
        << "/mnt/data" << Mounts{{"/", "ext4"}, {"/mnt/data", "ext4"}} << Mounts{} << FolderOutcome::gone();
    // /mntx is not /mnt, for the same reason as /srv/shared.
    QTest::newRow("a name that only begins like /mnt") << "/mntx/y"
                                                       << "/" << rootOnly << Mounts{} << FolderOutcome::gone();
}

void TestFolderCheck::decidedFromTheMounts()
{
    QFETCH(QString, path);
    QFETCH(QString, ancestor);
    QFETCH(Mounts, mounted);
    QFETCH(Mounts, listed);
    QFETCH(FolderOutcome, expected);
    // decide is static, so each row is judged only from the values in its columns.
    QCOMPARE(FileSystemProbe::decide(path, ancestor, mounted, listed), expected);
}

void TestFolderCheck::mountTablesAreRead()
{
    // The table mixes a comment, a blank line, a swap entry whose mount point is "none", an octal
    // \040 escape for a space, a tab separator and a trailing slash.
    const QByteArray table = "# /etc/fstab\n"
                             "UUID=1234 / ext4 errors=remount-ro 0 1\n"
                             "\n"
                             "UUID=99 none swap sw 0 0\n"
                             "//server/Team\\040Docs /srv/team\\040docs cifs noauto 0 0\n"
                             "ann@host:/work\t/home/ann/remote/  fuse.sshfs  noauto 0 0\n";
    const Mounts mounts = FileSystemProbe::parseMountTable(table);
    QStringList seen;
    for (const FileSystemProbe::Mount& m : mounts)
        seen << m.mountPoint + QLatin1Char('|') + m.type;
    // The first three lines give no mount, \040 reads as a space, the trailing slash is dropped,
    // and entries stay in table order.
    QCOMPARE(seen, (QStringList{"/|ext4", "/srv/team docs|cifs", "/home/ann/remote|fuse.sshfs"}));
}

void TestFolderCheck::descriptionsSayWhichAndWhy_data()
{
    QTest::addColumn<FolderOutcome>("outcome");
    QTest::addColumn<QString>("text");
    // A folder that is there has no description at all, not even an empty sentence.
    QTest::newRow("there") << FolderOutcome::there() << QString();
    QTest::newRow("gone") << FolderOutcome::gone() << "Gone: the folder does not exist.";
    QTest::newRow("unmounted") << FolderOutcome::unmounted(QStringLiteral("/media/ann/STICK"))
                               << "Not reachable: nothing is mounted at /media/ann/STICK.";
    // noAnswer carries no path, and its text names the 2-second limit instead.
    QTest::newRow("no answer") << FolderOutcome::noAnswer()
                               << "Not reachable: its check had no answer within 2 seconds.";
}

void TestFolderCheck::descriptionsSayWhichAndWhy()
{
    QFETCH(FolderOutcome, outcome);
    QFETCH(QString, text);
    QCOMPARE(outcome.description(), text);
}

ORVANTA_TEST_GUILESS_MAIN(TestFolderCheck)
#include "tst_folderprobe.moc"
