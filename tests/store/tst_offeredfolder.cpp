// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreRig.h"
#include "TestMain.h"

#include "exchange/OfferedFolder.h"

#include <QDir>
#include <QMimeData>
#include <QTest>

namespace {

using Formats = QMap<QString, QByteArray>;

// Errors that name the offered text end in CRLF, followed by that text.
const QString kCrLf = QStringLiteral("\r\n");
const QString kNothing = QStringLiteral("There is no folder here to store as a Folder-Location.");
const QString kSeveral = QStringLiteral("Only one folder at a time can be stored as a Folder-Location.");
const QString kElsewhere = QStringLiteral("Only a folder on this computer can be stored as a Folder-Location:") + kCrLf;
// %1 is the host named in the offered URI.
const QString kOnHost =
    QStringLiteral("Only a folder on this computer can be stored as a Folder-Location; this one is on %1:") + kCrLf;

// What a file manager put on the clipboard, as the fixtures keep it: one file a target, named for
// it with "/" as "_"; targets that are no MIME type (UTF8_STRING, TARGETS) left out.
Formats clipboardOf(const QString& program)
{
    // One fixture folder per program, found through QFINDTESTDATA.
    const QDir dir(QFINDTESTDATA("../fixtures/other-programs/clipboard/" + program));
    Formats formats;
    for (const QString& name : dir.entryList(QDir::Files)) {
        // A name without '_' is no MIME type and is skipped; UTF8_STRING has one but is left out
        // by name. A file text_plain_charset_utf-8 would become text/plain/charset/utf-8, then
        // text/plain;charset=utf-8.
        if (name.contains(QLatin1Char('_')) && name != QLatin1String("UTF8_STRING"))
            formats.insert(
                QString(name).replace(QLatin1Char('_'), QLatin1Char('/')).replace("plain/charset/", "plain;charset="),
                StoreRig::readFile(dir.filePath(name)));
    }
    return formats;
}

} // namespace

class TestOfferedFolder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void read_data();
    void read();
    void isOffered();
    void notAFolder();
};

void TestOfferedFolder::read_data()
{
    // In each row exactly one of path and error is set; the other stays empty.
    QTest::addColumn<Formats>("formats");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("error");
    const QString uriList = QStringLiteral("text/uri-list");
    const QString copied = QStringLiteral("x-special/gnome-copied-files");
    const QString text = QStringLiteral("text/plain");
    // The fixtures copied a folder whose name holds an accented letter and a euro sign.
    const QString cafe = QString::fromUtf8("/tmp/fixture-home/Folders/Café €");

    // Percent escapes are decoded, and the CRLF ending is ignored.
    QTest::newRow("a URI") << Formats{{uriList, "file:///srv/a%20b\r\n"}} << "/srv/a b"
                           << "";
    // Lines starting with '#' are comments in text/uri-list, even one holding a URI.
    QTest::newRow("a URI after comments")
        << Formats{{uriList, "# dropped from\r\n#file:///srv/x\r\nfile:///srv/a\r\n"}} << "/srv/a"
        << "";
    QTest::newRow("two URIs") << Formats{{uriList, "file:///srv/a\r\nfile:///srv/b\r\n"}} << "" << kSeveral;
    // text/uri-list wins over text/plain when both are offered.
    QTest::newRow("the URIs before the text") << Formats{{uriList, "file:///srv/u"}, {text, "/srv/t"}} << "/srv/u"
                                              << "";
    // A uri-list holding only comments gives no URI, so reading falls through to the text.
    QTest::newRow("only comments, then the text") << Formats{{uriList, "# nothing\r\n"}, {text, "/srv/t"}} << "/srv/t"
                                                  << "";

    // The copied-files format starts with "copy" or "cut" on its own line, followed by URIs
    // separated by LF or CRLF; here %23 decodes to '#'.
    QTest::newRow("copied files alone") << Formats{{copied, "copy\nfile:///srv/a%23b"}} << "/srv/a#b"
                                        << "";
    QTest::newRow("cut files") << Formats{{copied, "cut\r\nfile:///srv/a\r\n"}} << "/srv/a"
                               << "";
    QTest::newRow("copied files, two") << Formats{{copied, "copy\nfile:///srv/a\nfile:///srv/b"}} << "" << kSeveral;
    // Without the leading copy or cut line nothing is taken from it.
    QTest::newRow("copied files without copy or cut") << Formats{{copied, "file:///srv/a"}} << "" << kNothing;
    // The copied-files format also wins over plain text.
    QTest::newRow("copied files before the text")
        << Formats{{copied, "copy\nfile:///srv/c"}, {text, "/srv/t"}} << "/srv/c"
        << "";

    QTest::newRow("PCManFM's copied folder") << clipboardOf("pcmanfm") << cafe << "";
    // With the uri-list removed, the path must come from the copied-files data alone, which in
    // this fixture ends in a zero byte.
    Formats copiedOnly = clipboardOf("pcmanfm");
    copiedOnly.remove(uriList);
    QTest::newRow("PCManFM's copied files alone, ending in a zero") << copiedOnly << cafe << "";
    QTest::newRow("Caja's copied folder") << clipboardOf("caja") << cafe << "";
    // This program's fixture copied the parent folder, so the path ends at Folders.
    QTest::newRow("GNOME Files' copied folder") << clipboardOf("nautilus") << "/tmp/fixture-home/Folders"
                                                << "";
    copiedOnly = clipboardOf("nautilus");
    copiedOnly.remove(uriList);
    QTest::newRow("GNOME Files' copied files alone") << copiedOnly << "/tmp/fixture-home/Folders"
                                                     << "";

    // In plain text a path is taken literally: '#' and '?' mark no URI parts.
    QTest::newRow("a path") << Formats{{text, "/srv/a b#c?d"}} << "/srv/a b#c?d"
                            << "";
    // Surrounding blanks and the line break are trimmed, ".." is resolved and the trailing slash
    // is dropped.
    QTest::newRow("a path with blanks and a line break around it") << Formats{{text, "  /srv/a/../b/ \n"}} << "/srv/b"
                                                                   << "";
    // Text holding a file URI is decoded like one.
    QTest::newRow("a path as a URI") << Formats{{text, "file:///srv/a%20b"}} << "/srv/a b"
                                     << "";
    // localhost counts as this machine.
    QTest::newRow("localhost") << Formats{{text, "file://localhost/srv/a"}} << "/srv/a"
                               << "";
    // The host is compared with this machine's name, "this-box" below, regardless of case.
    QTest::newRow("this machine, in capitals") << Formats{{uriList, "file://THIS-BOX/srv/a"}} << "/srv/a"
                                               << "";
    QTest::newRow("another machine") << Formats{{uriList, "file://otherhost/srv/a"}} << ""
                                     << kOnHost.arg("otherhost") + "file://otherhost/srv/a";
    QTest::newRow("a path that lost a slash")
        << Formats{{text, "file://home/ann/Projects"}} << "" << kOnHost.arg("home") + "file://home/ann/Projects";
    // A non-file scheme and a relative name are both refused with the offered text appended.
    QTest::newRow("a web page") << Formats{{text, "https://example.org/x"}} << ""
                                << kElsewhere + "https://example.org/x";
    QTest::newRow("a relative name") << Formats{{text, "Projects"}} << "" << kElsewhere + "Projects";
    // Two lines of paths are several folders.
    QTest::newRow("two paths") << Formats{{text, "/srv/a\n/srv/b"}} << "" << kSeveral;
    QTest::newRow("nothing") << Formats{} << "" << kNothing;
    // Text of blanks only and a uri-list of only CRLF both count as nothing offered.
    QTest::newRow("only blanks") << Formats{{text, " \n \n"}, {uriList, "\r\n"}} << "" << kNothing;
}

void TestOfferedFolder::read()
{
    QFETCH(Formats, formats);
    QFETCH(QString, path);
    QFETCH(QString, error);
    QMimeData data;
    for (auto it = formats.cbegin(); it != formats.cend(); ++it)
        data.setData(it.key(), it.value());
    // The second argument is this machine's name, against which file URIs with a host are
    // accepted.
    const OfferedFolder::Reading reading = OfferedFolder::read(data, QStringLiteral("this-box"));
    QCOMPARE(reading.error, error);
    QCOMPARE(reading.path, path);
    // ok() holds exactly when there is no error text.
    QCOMPARE(reading.ok(), error.isEmpty());
}

void TestOfferedFolder::isOffered()
{
    QMimeData data;
    // An empty QMimeData offers nothing.
    QVERIFY(!OfferedFolder::isOffered(data));
    // The cut-selection marker alone names no folder.
    data.setData(QStringLiteral("application/x-kde-cutselection"), "1");
    QVERIFY(!OfferedFolder::isOffered(data));
    data.setData(QStringLiteral("x-special/gnome-copied-files"), "copy\nfile:///srv/a");
    QVERIFY(OfferedFolder::isOffered(data));
    QMimeData urls;
    // setUrls stores the URLs as text/uri-list.
    urls.setUrls({QUrl::fromLocalFile(QStringLiteral("/srv/a"))});
    QVERIFY(OfferedFolder::isOffered(urls));
    // Even with an empty machine name, a URI without a host is read.
    QCOMPARE(OfferedFolder::read(urls, QString()).path, QStringLiteral("/srv/a"));
}

void TestOfferedFolder::notAFolder()
{
    // The flag chooses the message: true for a file found at the path, false for nothing found.
    QCOMPARE(OfferedFolder::notAFolder(QStringLiteral("/srv/notes.txt"), true),
             "Only a folder can be stored as a Folder-Location; this is a file:" + kCrLf + "/srv/notes.txt");
    QCOMPARE(OfferedFolder::notAFolder(QStringLiteral("/srv/gone"), false),
             "No folder was found at:" + kCrLf + "/srv/gone");
}

ORVANTA_TEST_GUILESS_MAIN(TestOfferedFolder)
#include "tst_offeredfolder.moc"
