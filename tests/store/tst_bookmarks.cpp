// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreRig.h"
#include "TestMain.h"

#include "exchange/DesktopBookmarks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace DesktopBookmarks;

// Registering Bookmark and Format lets them serve as QTest data columns and QFETCH types. The
// Bookmarks alias then works as a column too, because Qt's metatype system knows a QList of a
// registered type.
Q_DECLARE_METATYPE(DesktopBookmarks::Bookmark)
Q_DECLARE_METATYPE(DesktopBookmarks::Format)

namespace {

using Bookmarks = QList<Bookmark>;

// Prefix that read and add put before the parser's message when an XBEL file cannot be read. Most
// tests check only this prefix, while the zero-byte test compares the whole text.
const QString kXbelError = QStringLiteral("It is not a bookmark file that can be read: ");

// A places file as KDE writes it: metadata, a separator, entries that are not local folders.
const QByteArray kKdePlaces = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<!DOCTYPE xbel>\n"
                              "<xbel xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
                              "xmlns:kdepriv=\"http://www.kde.org/kdepriv\" "
                              "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                              " <info>\n"
                              "  <metadata owner=\"http://www.kde.org\">\n"
                              "   <kde_places_version>4</kde_places_version>\n"
                              "  </metadata>\n"
                              " </info>\n"
                              " <bookmark href=\"file:///home/ann\">\n"
                              "  <title>Home</title>\n"
                              "  <info>\n"
                              "   <metadata owner=\"http://freedesktop.org\">\n"
                              "    <bookmark:icon name=\"user-home\"/>\n"
                              "   </metadata>\n"
                              "  </info>\n"
                              " </bookmark>\n"
                              " <bookmark href=\"remote:/\">\n"
                              "  <title>Network</title>\n"
                              " </bookmark>\n"
                              " <separator/>\n"
                              " <bookmark href=\"trash:/\">\n"
                              "  <title>Trash</title>\n"
                              " </bookmark>\n"
                              " <bookmark href=\"file:///srv/m%C3%BCnze%20alt/\">\n"
                              "  <title>Münze &amp; alt</title>\n"
                              " </bookmark>\n"
                              " <bookmark href=\"file:///srv/untitled\"/>\n"
                              "</xbel>\n";

// The owner's, group's and others' permissions, without Qt's copy of them for the user running.
QFileDevice::Permissions ownModes(const QString& path)
{
    // Qt fills ReadUser/WriteUser/ExeUser (0x0700) from the owner bits when the running user owns
    // the file. Masking with 0x7077 keeps owner (0x7000), group (0x0070) and others (0x0007). So a
    // file set to owner read-write plus group read compares equal to exactly those three flags,
    // whoever runs the test.
    return QFile::permissions(path) & QFileDevice::Permissions(0x7077);
}

} // namespace

// Tests finding the bookmark files, reading GTK line files and XBEL documents, appending without
// disturbing bytes already there, and making titles. Each slot writes its input into the shared
// temporary folder, calls read or add, then checks both the returned values and the bytes left on
// disk.
class BookmarksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void filesFollowTheXdgFolders();
    // QtTest runs each _data slot first and then its test once per row, so every row below is a
    // separate, named case.
    void readsGtkLines_data();
    void readsGtkLines();
    void readsXbel_data();
    void readsXbel();
    void addsGtkLinesAfterTheUsersOwn_data();
    void addsGtkLinesAfterTheUsersOwn();
    void insertsXbelElementsBeforeTheClosingTag();
    void xbelEntriesGoWhereAReaderSeesThem_data();
    void xbelEntriesGoWhereAReaderSeesThem();
    void leavesAnUnparseableXbelUntouched();
    void refusesASymbolicLink();
    void createsAMissingFileOnlyWhenAsked_data();
    void createsAMissingFileOnlyWhenAsked();
    void titles_data();
    void titles();
    void filesOfGtkAndKdeThemselves_data();
    void filesOfGtkAndKdeThemselves();
    void kdeFileWithAZeroByteIsLeftAlone();

private:
    // Writes bytes under m_dir, creating missing parent folders first. QVERIFY returns from the
    // function it sits in, which must return void, so it is wrapped in a lambda. A failed write is
    // recorded as a failure, yet the path is still returned.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        [&] { QVERIFY(StoreRig::writeFile(path, bytes)); }();
        return path;
    }

    // One folder serves the whole test object. Names such as user-places.xbel are written again by
    // several tests and rows, so each test writes its own input before reading.
    QTemporaryDir m_dir;
};

void BookmarksTest::filesFollowTheXdgFolders()
{
    // qputenv changes the environment for the rest of the process; files() is called right after,
    // so both paths are built from these two values.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath("data")));
    const QList<File> found = files();
    QCOMPARE(found.size(), 2);
    QCOMPARE(found[0].format, Format::Gtk);
    QCOMPARE(found[0].path, m_dir.filePath("config/gtk-3.0/bookmarks"));
    QCOMPARE(found[1].format, Format::Xbel);
    QCOMPARE(found[1].path, m_dir.filePath("data/user-places.xbel"));
}

void BookmarksTest::readsGtkLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Bookmarks>("expected");
    // A GTK line is a URI, a blank, then the label. The path ends at the first blank and the label
    // keeps the rest exactly, so "My old  work" keeps its double blank.
    QTest::newRow("label") << QByteArray("file:///srv/a Projects\n") << Bookmarks{{"/srv/a", "Projects"}};
    QTest::newRow("label with blanks") << QByteArray("file:///srv/a My old  work\n")
                                       << Bookmarks{{"/srv/a", "My old  work"}};
    // A missing label reads as "", and a last line without a line break is still read.
    QTest::newRow("no label, no final line break") << QByteArray("file:///srv/a") << Bookmarks{{"/srv/a", ""}};
    QTest::newRow("percent-encoded blank") << QByteArray("file:///srv/my%20dir\n") << Bookmarks{{"/srv/my dir", ""}};
    QTest::newRow("non-ASCII") << QByteArray("file:///srv/%C3%A9t%C3%A9 \xC3\x89t\xC3\xA9\n")
                               << Bookmarks{{QStringLiteral("/srv/été"), QStringLiteral("Été")}};
    // The trailing slash is dropped, so "/srv/a/" and "/srv/a" name the same bookmark.
    QTest::newRow("trailing slash") << QByteArray("file:///srv/a/\n") << Bookmarks{{"/srv/a", ""}};
    // Only file URIs become bookmarks: sftp, smb and trash lines are skipped without an error,
    // leaving an empty list.
    QTest::newRow("not local") << QByteArray("sftp://host/srv/a Remote\nsmb://nas/share\ntrash:///\n") << Bookmarks{};
    // A file URI with another host is skipped, while localhost counts as this machine. Of the two
    // lines, only /srv/b remains.
    QTest::newRow("another machine") << QByteArray("file://nas/srv/a\nfile://localhost/srv/b\n")
                                     << Bookmarks{{"/srv/b", ""}};
    // Empty lines, with or without CR, are skipped, and the CR before LF is not kept in the label,
    // so "A\r" reads as "A".
    QTest::newRow("blank lines, CR LF") << QByteArray("\n\r\nfile:///srv/a A\r\n\nfile:///srv/b\n")
                                        << Bookmarks{{"/srv/a", "A"}, {"/srv/b", ""}};
}

void BookmarksTest::readsGtkLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Bookmarks, expected);
    // The format in the File decides how the file is parsed, whatever its name. On success exists
    // is true and error is empty.
    const Reading reading = read({Format::Gtk, write("gtk/bookmarks", bytes)});
    QVERIFY(reading.exists);
    QCOMPARE(reading.error, QString());
    QCOMPARE(reading.bookmarks, expected);
}

void BookmarksTest::readsXbel_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Bookmarks>("expected");
    // parsed says whether the read should succeed; in every row where it is false, the expected
    // list is empty.
    QTest::addColumn<bool>("parsed");
    // From kKdePlaces, remote:/ and trash:/ are dropped and the separator is skipped. The
    // percent-encoded path is decoded and loses its trailing slash, &amp; in the title becomes &,
    // and the bookmark with no title element reads with an empty label.
    QTest::newRow("places of KDE") << kKdePlaces
                                   << Bookmarks{{"/home/ann", "Home"},
                                                {QStringLiteral("/srv/münze alt"), QStringLiteral("Münze & alt")},
                                                {"/srv/untitled", ""}}
                                   << true;
    // A bookmark nested in a folder element is found; the folder's own title does not become a
    // bookmark.
    QTest::newRow("inside folders") << QByteArray("<xbel><folder><title>F</title><bookmark href=\"file:///srv/x\">"
                                                  "<title>X</title></bookmark></folder></xbel>")
                                    << Bookmarks{{"/srv/x", "X"}} << true;
    QTest::newRow("empty") << QByteArray() << Bookmarks{} << false;
    // Cut just before the separator, the document holds complete bookmarks but no end tag for the
    // root. The read fails and returns none of them, so a reading is whole or empty.
    QTest::newRow("cut short") << kKdePlaces.left(kKdePlaces.indexOf("<separator/>")) << Bookmarks{} << false;
    QTest::newRow("not XML") << QByteArray("file:///srv/a Projects\n") << Bookmarks{} << false;
    // Well-formed XML whose root is not xbel counts as unreadable, even though it holds a bookmark
    // with a file href.
    QTest::newRow("another root") << QByteArray("<html><bookmark href=\"file:///srv/a\"/></html>") << Bookmarks{}
                                  << false;
}

void BookmarksTest::readsXbel()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Bookmarks, expected);
    QFETCH(bool, parsed);
    const Reading reading = read({Format::Xbel, write("user-places.xbel", bytes)});
    QVERIFY(reading.exists);
    QCOMPARE(reading.error.isEmpty(), parsed);
    if (!parsed)
        QVERIFY2(reading.error.startsWith(kXbelError), qPrintable(reading.error));
    QCOMPARE(reading.bookmarks, expected);
}

void BookmarksTest::addsGtkLinesAfterTheUsersOwn_data()
{
    // own is the file's starting content; joint is what add must put between it and the new lines.
    QTest::addColumn<QByteArray>("own");
    QTest::addColumn<QByteArray>("joint");
    // The user's own entries, in an order and with spacing of their own, a label in another
    // encoding's bytes, a remote one.
    const QByteArray own = "file:///srv/zeta%20z Z  z\n\nsftp://nas/srv Remote\nfile:///srv/a \xE9t\xE9\n"
                           "file:///srv/%C3%A9t%C3%A9/";
    QTest::newRow("final line break") << own + '\n' << QByteArray();
    // Without a final line break, one "\n" comes first so the first new line does not run into the
    // user's last line. With one, or in an empty file, nothing is put in between.
    QTest::newRow("no final line break") << own << QByteArray("\n");
    QTest::newRow("empty file") << QByteArray() << QByteArray();
}

void BookmarksTest::addsGtkLinesAfterTheUsersOwn()
{
    QFETCH(QByteArray, own);
    QFETCH(QByteArray, joint);
    const QString path = write("gtk-3.0/bookmarks", own);
    // The file is set to 0640 before adding. The check after the add shows that writing keeps the
    // file's permissions rather than applying new ones.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    // Each entry tests a rule. "/srv/my dir" is new. /srv/été is already in own, percent-encoded
    // and with a trailing slash. /srv/a is there under another label, and matching is by path
    // alone. "/srv/new/" repeats "/srv/new" within this same list.
    const Bookmarks wanted{{"/srv/my dir", "My dir"},
                           {QStringLiteral("/srv/été"), QStringLiteral("Été")},
                           {"/srv/a", "A again"},
                           {"/srv/new", ""},
                           {"/srv/new/", "Twice"}};
    const Addition addition = add({Format::Gtk, path}, wanted);
    QCOMPARE(addition.error, QString());
    // The file existed before the add, even in the empty-file row, so created stays false.
    QVERIFY(!addition.created);
    const QByteArray added = "file:///srv/my%20dir My dir\nfile:///srv/new\n";
    // In an empty file été and /srv/a are new as well. Each is written with a percent-encoded path
    // and a UTF-8 label, and "/srv/new/" is still dropped as a repeat.
    if (own.isEmpty()) {
        QCOMPARE(addition.added, (Bookmarks{{"/srv/my dir", "My dir"},
                                            {QStringLiteral("/srv/été"), QStringLiteral("Été")},
                                            {"/srv/a", "A again"},
                                            {"/srv/new", ""}}));
        QCOMPARE(StoreRig::readFile(path), QByteArray("file:///srv/my%20dir My dir\n"
                                                      "file:///srv/%C3%A9t%C3%A9 \xC3\x89t\xC3\xA9\n"
                                                      "file:///srv/a A again\nfile:///srv/new\n"));
    } else {
        QCOMPARE(addition.added, (Bookmarks{{"/srv/my dir", "My dir"}, {"/srv/new", ""}}));
        // The user's bytes stay exactly as they were, including the Latin-1 label and the remote
        // line, with the two new lines after them.
        QCOMPARE(StoreRig::readFile(path), own + joint + added);
    }
    QCOMPARE(ownModes(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);

    // Everything is there now: nothing more is written.
    const QByteArray after = StoreRig::readFile(path);
    // A second add finds every wanted entry present, including those the first one wrote, so it
    // returns nothing and the bytes stay unchanged.
    QCOMPARE(add({Format::Gtk, path}, wanted).added, Bookmarks{});
    QCOMPARE(StoreRig::readFile(path), after);
}

void BookmarksTest::insertsXbelElementsBeforeTheClosingTag()
{
    const QString path = write("user-places.xbel", kKdePlaces);
    // "/home/ann/" matches the existing Home by path despite its slash, so only two of the three
    // are added.
    const Addition addition =
        add({Format::Xbel, path},
            {{"/home/ann/", "Ann"}, {"/srv/a <b> & \"c\"", "Tom & <Jerry>"}, {QStringLiteral("/srv/ökö"), ""}});
    QCOMPARE(addition.error, QString());
    QCOMPARE(addition.added.size(), 2);
    // In the href, the blank, < > and " are percent-encoded, while & stays and is escaped as &amp;
    // for XML; the title is XML-escaped. The empty label gets the folder's name, ökö, as its
    // title.
    const QByteArray inserted = " <bookmark href=\"file:///srv/a%20%3Cb%3E%20&amp;%20%22c%22\">\n"
                                "  <title>Tom &amp; &lt;Jerry&gt;</title>\n </bookmark>\n"
                                " <bookmark href=\"file:///srv/%C3%B6k%C3%B6\">\n  <title>\xC3\xB6k\xC3\xB6</title>\n"
                                " </bookmark>\n";
    // The new elements go right before the last end tag, and every other byte stays: left(at) +
    // inserted + mid(at).
    const qsizetype at = kKdePlaces.lastIndexOf("</xbel>");
    QCOMPARE(StoreRig::readFile(path), kKdePlaces.left(at) + inserted + kKdePlaces.mid(at));

    // Read back by the same strict reader: the user's entries first, as they were.
    const Reading reading = read({Format::Xbel, path});
    QCOMPARE(reading.error, QString());
    // mid(3) skips the three local bookmarks kKdePlaces already held: Home, münze alt and
    // untitled.
    QCOMPARE(reading.bookmarks.mid(3),
             (Bookmarks{{"/srv/a <b> & \"c\"", "Tom & <Jerry>"}, {QStringLiteral("/srv/ökö"), QStringLiteral("ökö")}}));
}

void BookmarksTest::xbelEntriesGoWhereAReaderSeesThem_data()
{
    QTest::addColumn<QByteArray>("before"); // "|" marks where the entries go; "<>" where a root closes itself
    const QByteArray root = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xbel>\n";
    // A self-closing root has no end tag to insert before, so add must open the root, put the
    // entry in and close it.
    QTest::newRow("a root that closes itself") << root + "<xbel version=\"1.0\"<>\n";
    // The last "</xbel>" in the file sits in a comment after the root. The entry must still go
    // before the real end tag, not at the last textual match.
    QTest::newRow("a comment after the root holding its end tag")
        << root + "<xbel>\n <bookmark href=\"file:///srv/own\">\n  <title>Own</title>\n </bookmark>\n|</xbel>\n"
                  "<!-- kept from before: </xbel> -->\n";
    // "</xbel>" appears in a comment and, escaped, in text inside the root, and the real end tag
    // has a blank before its >. The entry must land right before that real tag.
    QTest::newRow("an end tag in a comment and text inside the root")
        << root + "<xbel>\n <!-- </xbel> -->\n <info>&lt;/xbel&gt;</info>\n|</xbel >\n";
    // Two-byte UTF-8 characters precede the end tag and the file has no final line break, so the
    // insert position must be right in bytes.
    QTest::newRow("text before it that is not ASCII")
        << root + "<xbel>\n <bookmark href=\"file:///srv/%C3%A9\">\n  <title>\xC3\xA9t\xC3\xA9</title>\n </bookmark>\n"
                  "|</xbel>";
}

void BookmarksTest::xbelEntriesGoWhereAReaderSeesThem()
{
    QFETCH(QByteArray, before);
    const QByteArray entry = " <bookmark href=\"file:///srv/a\">\n  <title>A</title>\n </bookmark>\n";
    // Builds both files from one row. For the first row, `<xbel version="1.0"<>` is written as
    // `<xbel version="1.0"/>` and must come back as `<xbel version="1.0">`, a line break, the
    // entry and `</xbel>`. In other rows, "|" becomes the entry in after and is removed from
    // before.
    QByteArray after = before;
    if (before.contains("<>"))
        after.replace("<>", ">\n" + entry + "</xbel>");
    else
        after.replace("|", entry);
    before.replace("|", "").replace("<>", "/>");
    const QString path = write("user-places.xbel", before);
    // Read before adding, so the last check can require the old entries unchanged and in order,
    // with the new one last.
    const Reading own = read({Format::Xbel, path});
    const Addition addition = add({Format::Xbel, path}, {{"/srv/a", "A"}});
    QCOMPARE(addition.error, QString());
    QCOMPARE(addition.added, (Bookmarks{{"/srv/a", "A"}}));
    QCOMPARE(StoreRig::readFile(path), after);
    QCOMPARE(read({Format::Xbel, path}).bookmarks, own.bookmarks + Bookmarks({{"/srv/a", "A"}}));
}

void BookmarksTest::leavesAnUnparseableXbelUntouched()
{
    // Dropping the last three bytes leaves the root's end tag as "</xbe", so the file no longer
    // parses.
    const QByteArray broken = kKdePlaces.left(kKdePlaces.size() - 3);
    const QString path = write("user-places.xbel", broken);
    // The third argument asks add to create a missing file. Even so, it reports the parse error,
    // adds nothing and keeps the bytes as they were.
    const Addition addition = add({Format::Xbel, path}, {{"/srv/a", "A"}}, true);
    QVERIFY2(addition.error.startsWith(kXbelError), qPrintable(addition.error));
    QCOMPARE(addition.added, Bookmarks{});
    QCOMPARE(StoreRig::readFile(path), broken);
}

void BookmarksTest::refusesASymbolicLink()
{
    const QByteArray own = "file:///srv/own Own\n";
    const QString target = write("elsewhere/bookmarks", own);
    const QString link = m_dir.filePath("linked/bookmarks");
    QVERIFY(QDir().mkpath(m_dir.filePath("linked")));
    QVERIFY(QFile::link(target, link));
    // The link points to a file in another folder. Even with the create flag, add refuses, the
    // link stays a link, and the target keeps its own bytes.
    const Addition addition = add({Format::Gtk, link}, {{"/srv/a", "A"}}, true);
    QCOMPARE(addition.error, QStringLiteral("It is a symbolic link, and bookmarks are never written through a link."));
    QCOMPARE(addition.added, Bookmarks{});
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(StoreRig::readFile(target), own);
}

void BookmarksTest::createsAMissingFileOnlyWhenAsked_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("GTK") << int(Format::Gtk) << QByteArray("file:///srv/my%20dir My dir\n");
    QTest::newRow("XBEL") << int(Format::Xbel)
                          << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xbel>\n<xbel>\n"
                                        " <bookmark href=\"file:///srv/my%20dir\">\n  <title>My dir</title>\n"
                                        " </bookmark>\n</xbel>\n");
}

void BookmarksTest::createsAMissingFileOnlyWhenAsked()
{
    QFETCH(int, format);
    QFETCH(QByteArray, expected);
    // Each row gets its own folder, "new" plus the format's number, so neither row finds the
    // other's file. Both name the file bookmarks, since the File's format, not its name, decides
    // how it is written.
    const QString folder = m_dir.filePath(QStringLiteral("new%1/gtk-3.0").arg(format));
    const File file{Format(format), folder + "/bookmarks"};

    // Without the create flag, a missing file is not an error: nothing is added, and not even the
    // folder is made.
    const Addition untouched = add(file, {{"/srv/my dir", "My dir"}});
    QCOMPARE(untouched.error, QString());
    QCOMPARE(untouched.added, Bookmarks{});
    QVERIFY(!QFileInfo::exists(folder));

    const Addition addition = add(file, {{"/srv/my dir", "My dir"}}, true);
    QCOMPARE(addition.error, QString());
    QVERIFY(addition.created);
    QCOMPARE(StoreRig::readFile(file.path), expected);
    // The folder made is owner-only read, write and search, and the file owner read-write.
    // ownModes keeps Qt's user bits out of the comparison.
    QCOMPARE(ownModes(folder), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(ownModes(file.path), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(read(file).bookmarks, (Bookmarks{{"/srv/my dir", "My dir"}}));
}

void BookmarksTest::titles_data()
{
    QTest::addColumn<Bookmark>("bookmark");
    QTest::addColumn<QString>("title");
    QTest::newRow("label") << Bookmark{"/srv/a", "Projects"} << "Projects";
    // An empty label falls back to the last part of the path: "/srv/my dir" gives "my dir".
    QTest::newRow("no label") << Bookmark{"/srv/my dir", ""} << "my dir";
    // A label of blanks only counts as no label.
    QTest::newRow("blank label") << Bookmark{"/srv/my dir", "  "} << "my dir";
    // The root has no last part, so its title is "/" itself.
    QTest::newRow("root") << Bookmark{"/", ""} << "/";
    QTest::newRow("long label cut to 32") << Bookmark{"/srv/a", QString(40, 'x')} << QString(32, 'x');
    // A 33-character folder name is cut to its first 32 characters, as a 40-character label is
    // above.
    QTest::newRow("long folder cut to 32") << Bookmark{"/srv/" + QString(33, 'y'), ""} << QString(32, 'y');
}

void BookmarksTest::titles()
{
    QFETCH(Bookmark, bookmark);
    QFETCH(QString, title);
    QCOMPARE(titleFor(bookmark), title);
}

// Uses files written by the other programs themselves. The two lists differ in order and titles,
// since the KDE file gives every entry a title of its own.
void BookmarksTest::filesOfGtkAndKdeThemselves_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<QString>("file");
    QTest::addColumn<Bookmarks>("expected");
    // Twelve folders with awkward names, as the fixtures' README tells; two labelled in GTK's side bar.
    const QString base = QStringLiteral("/tmp/fixture-home/Folders/");
    // Builds a bookmark under the fixtures' base folder from UTF-8 names; the label defaults to
    // empty.
    const auto at = [&base](const char* name, const char* label = "") {
        return Bookmark{base + QString::fromUtf8(name), QString::fromUtf8(label)};
    };
    QTest::newRow("GTK") << Format::Gtk << "gtk-bookmarks"
                         << Bookmarks{at("漢字フォルダ"),
                                      at("ünï ✓"),
                                      at("tab\tinside"),
                                      at("quote\"s 'and' apostrophes"),
                                      at("line\nbreak"),
                                      at("hash#and%percent"),
                                      at("a&b <c>"),
                                      at("-leading dash"),
                                      at("Café €"),
                                      at("$(id)"),
                                      at("With Spaces", "ünï – label €"),
                                      at("Projects", "Work & Play")};
    // Neither the folder on another machine nor the web page.
    QTest::newRow("KDE") << Format::Xbel << "kde-bookmarks.xbel"
                         << Bookmarks{at("$(id)", "$(id)"),
                                      at("-leading dash", "-leading dash"),
                                      at("Café €", "Café €"),
                                      at("Projects", "Work & Play"),
                                      at("With Spaces", "Ünï – label €"),
                                      at("a&b <c>", "<b>not bold</b> & \"quoted\""),
                                      at("hash#and%percent", "hash#and%percent"),
                                      at("line\nbreak", "line break"),
                                      at("quote\"s 'and' apostrophes", "quote\"s 'and' apostrophes"),
                                      at("tab\tinside", "tab\tinside"),
                                      at("ünï ✓", "ünï ✓"),
                                      at("漢字フォルダ", "漢字フォルダ")};
}

void BookmarksTest::filesOfGtkAndKdeThemselves()
{
    QFETCH(Format, format);
    QFETCH(QString, file);
    QFETCH(Bookmarks, expected);
    // The fixture is copied into m_dir so that add changes only the copy. The non-empty check
    // makes sure the fixture was actually found.
    const QByteArray theirs = StoreRig::readFile(QFINDTESTDATA("../fixtures/other-programs/" + file));
    QVERIFY(!theirs.isEmpty());
    const QString path = write(file, theirs);
    const Reading reading = read({format, path});
    QCOMPARE(reading.error, QString());
    QCOMPARE(reading.bookmarks, expected);

    // Added to: every byte of theirs stays, and theirs come back first, as they were.
    const Bookmark added{QStringLiteral("/srv/Neu & <mehr>"), QStringLiteral("Neu")};
    // Passes the file's own bookmarks plus one more; only the new one is added, since the others
    // are found by path.
    const Addition addition = add({format, path}, expected + Bookmarks{added});
    QCOMPARE(addition.error, QString());
    QCOMPARE(addition.added, Bookmarks{added});
    const QByteArray now = StoreRig::readFile(path);
    // For GTK, the whole original must be the prefix and mid(end) is empty. For XBEL, the file
    // splits at its last "</xbel>": the part before must open the new file, and the end tag with
    // what follows must close it.
    const qsizetype end = format == Format::Gtk ? theirs.size() : theirs.lastIndexOf("</xbel>");
    QVERIFY(now.startsWith(theirs.left(end)));
    QVERIFY(now.endsWith(theirs.mid(end)));
    QCOMPARE(read({format, path}).bookmarks, expected + Bookmarks{added});
}

// KDE's importer once wrote a zero byte into a title: no XML, so the file is reported and left alone.
void BookmarksTest::kdeFileWithAZeroByteIsLeftAlone()
{
    const QByteArray theirs =
        StoreRig::readFile(QFINDTESTDATA("../fixtures/other-programs/kde-bookmarks-with-nul.xbel"));
    // Makes sure the fixture really holds a zero byte, so the test cannot pass on a clean file.
    QVERIFY(theirs.contains('\0'));
    const QString path = write("user-places.xbel", theirs);
    const Reading reading = read({Format::Xbel, path});
    // The whole message is compared: the prefix plus the parser's own text with the line where it
    // stopped.
    QCOMPARE(reading.error, kXbelError + "Unexpected ''. (line 69).");
    QCOMPARE(reading.bookmarks, Bookmarks{});
    // add reports the same error as read and writes nothing, as the byte comparison below
    // confirms.
    QCOMPARE(add({Format::Xbel, path}, {{"/srv/new", "New"}}).error, reading.error);
    QCOMPARE(StoreRig::readFile(path), theirs);
}

ORVANTA_TEST_GUILESS_MAIN(BookmarksTest)
#include "tst_bookmarks.moc"
