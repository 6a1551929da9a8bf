// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreRig.h"
#include "TestMain.h"

#include "exchange/BackupExport.h"
#include "store/Layout.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The text of an export file, without its byte-order mark.
QString exportText(const QByteArray& bytes)
{
    // The first two bytes are the FF FE byte-order mark; decoding starts after them, so the mark
    // never shows up as a U+FEFF at the text's start.
    return QStringDecoder(QStringConverter::Utf16LE).decode(bytes.mid(2));
}

// A strict reader of the registry editor's export format: everything in the file must be in its
// place, or the file is rejected with the reason and the line. Sections come back without the
// program's key; values in the order of the file.
struct Parsed {
    // Section, name and value of each entry, in file order; a rejection clears it, so a failed
    // read never hands back part of a file.
    QList<StoredValue> values;
    // Empty when the file was read whole; otherwise the reason followed by " (line N)", with N
    // counted from 1.
    QString error;
};

// Reads a whole export in one pass from its constructor, with m_at as a cursor over the CR LF
// lines; each helper either consumes lines and moves m_at, or calls reject, which takes the line
// number from the cursor.
class ExportReader {
public:
    // All the work happens here; the outcome is left in result.
    explicit ExportReader(const QByteArray& bytes) { read(bytes); }
    Parsed result;

private:
    bool read(const QByteArray& bytes)
    {
        // UTF-16 needs an even byte count; an odd one means a torn last code unit.
        if (!bytes.startsWith("\xff\xfe") || bytes.size() % 2 != 0)
            return reject(QStringLiteral("not UTF-16LE with a byte-order mark"));
        const QString text = exportText(bytes);
        if (!text.endsWith(kCrLf))
            return reject(QStringLiteral("the last line has no CR LF"));
        // Chopping the final CR LF first means "A\r\n\r\n" splits into {"A", ""}. The closing
        // blank line is then the last entry, so the loop below ends exactly when that line is
        // consumed.
        m_lines = text.chopped(2).split(kCrLf);
        for (const QString& line : std::as_const(m_lines)) {
            if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
                return reject(QStringLiteral("a CR or LF outside a CR LF pair"));
        }
        // Taken from the layout, so the reader follows whatever key the program writes under.
        const QString key = Layout::registryKey();
        if (!expect(QStringLiteral("Windows Registry Editor Version 5.00")) || !expect(QString()))
            return false;
        // The check line, a comment to a registry editor, of every value that follows.
        const std::optional<BackupExport::Check> check =
            m_at < m_lines.size() ? BackupExport::parseCheckLine(m_lines[m_at]) : std::nullopt;
        if (!check)
            return reject(QStringLiteral("expected the check line"));
        ++m_at;
        // The bare key's header comes first, with no values of its own, before any section block.
        if (!expect(QLatin1Char('[') + key + QLatin1Char(']')))
            return false;
        // Each section header must be this prefix, a non-empty name and a closing bracket.
        const QString prefix = QLatin1Char('[') + key + QLatin1Char('\\');
        for (;;) {
            // Every block, and the file, ends with a blank line.
            if (!expect(QString()))
                return false;
            // The end counts only right after a blank line, so a file that stops in the middle of
            // a block fails in the expect above.
            if (m_at == m_lines.size()) {
                // The check is recomputed over every value read and compared with what the file
                // declared. A value added, dropped or changed by hand is caught even when the file
                // is well formed; the error then points one past the last line.
                if (BackupExport::check(result.values) != *check)
                    return reject(QStringLiteral("the check line does not match the values"));
                return true;
            }
            const QString header = m_lines[m_at];
            // The size test refuses "[key\]", a header whose section name is empty.
            if (!header.startsWith(prefix) || !header.endsWith(QLatin1Char(']')) || header.size() == prefix.size() + 1)
                return reject(QStringLiteral("not a section of the program's key"));
            // For example, "[key\Cabinet0Shelf1Locations]" gives "Cabinet0Shelf1Locations".
            const QString section = header.sliced(prefix.size()).chopped(1);
            // A section name has no escapes, so any character below U+0020 in it could not be read
            // back as written, and it is refused.
            if (hasControlCharacter(section))
                return reject(QStringLiteral("a control character in a section's name"));
            ++m_at;
            // Values run until a blank line. If the lines end first, the blank-line expect at the
            // top of the loop reports it.
            while (m_at < m_lines.size() && !m_lines[m_at].isEmpty()) {
                if (!readValue(section))
                    return false;
            }
        }
    }

    // Tests UTF-16 code units below U+0020 only; U+0085, U+2028 and U+2029 pass.
    static bool hasControlCharacter(const QString& text)
    {
        return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20; });
    }

    // Returns false in every case, so callers can return its result directly; clearing values
    // keeps a failed result from looking partly sound.
    bool reject(const QString& why)
    {
        result.values.clear();
        result.error = why + QStringLiteral(" (line %1)").arg(m_at + 1);
        return false;
    }

    // Matches a whole line exactly, blank lines included, and moves past it.
    bool expect(const QString& line)
    {
        if (m_at >= m_lines.size() || m_lines[m_at] != line)
            return reject(QStringLiteral("expected \"%1\"").arg(line));
        ++m_at;
        return true;
    }

    // A quoted text from line[pos] on: backslash and double quote escaped; in a name also CR and LF
    // as \r and \n, and the other characters below U+0020 as they are, which a value never holds.
    // pos ends after the closing quote.
    std::optional<QString> quoted(const QString& line, qsizetype& pos, bool name)
    {
        // The comma operator records the error through reject, then yields nullopt as the
        // function's result.
        if (pos >= line.size() || line[pos] != QLatin1Char('"'))
            return reject(QStringLiteral("expected a double quote")), std::nullopt;
        QString text;
        for (++pos; pos < line.size(); ++pos) {
            const QChar c = line[pos];
            if (c == QLatin1Char('"')) {
                ++pos;
                return text;
            }
            // The export writes such a value as hex, so a raw control character inside a quoted
            // value is refused.
            if (c.unicode() < 0x20 && !name)
                return reject(QStringLiteral("a control character in a quoted text")), std::nullopt;
            if (c != QLatin1Char('\\')) {
                text += c;
                continue;
            }
            // Only the characters after the backslash decide the escape. A backslash at the end of
            // the line leaves rest empty and falls to the unknown-escape rejection.
            const QString rest = line.mid(pos + 1);
            if (rest.startsWith(QLatin1Char('\\')) || rest.startsWith(QLatin1Char('"'))) {
                text += rest[0];
                // With the loop's own increment, pos moves two places: past the backslash and past
                // the escaped character.
                ++pos;
            } else if (name && (rest.startsWith(QLatin1Char('r')) || rest.startsWith(QLatin1Char('n')))) {
                // For example, the name text a\r\nb reads back as a, CR, LF, b. \x0d and any other
                // escape is refused, in names as well as values.
                text += rest[0] == QLatin1Char('r') ? QLatin1Char('\r') : QLatin1Char('\n');
                ++pos;
            } else {
                return reject(QStringLiteral("an unknown escape")), std::nullopt;
            }
        }
        // The line ended before a closing quote.
        return reject(QStringLiteral("a quoted text without its end")), std::nullopt;
    }

    // Reads one "name"=value line of a section. A quoted value ends on its line, while a hex value
    // may take further lines, which hexValue consumes and counts itself.
    bool readValue(const QString& section)
    {
        const QString line = m_lines[m_at];
        qsizetype pos = 0;
        const std::optional<QString> name = quoted(line, pos, true);
        if (!name)
            return false;
        // mid returns an empty string past the end, so a line that ends right after the name also
        // fails here.
        if (line.mid(pos, 1) != QLatin1String("="))
            return reject(QStringLiteral("expected ="));
        ++pos;
        const QString hex = QStringLiteral("hex(1):");
        std::optional<QString> value;
        if (line.mid(pos).startsWith(hex)) {
            value = hexValue(line.sliced(pos + hex.size()));
        } else {
            // quoted leaves pos after the closing quote. Anything left behind, such as the b" of
            // "a"b", is an unescaped quote or stray text.
            value = quoted(line, pos, false);
            if (value && pos != line.size())
                return reject(QStringLiteral("text after the value"));
            // Only the quoted branch advances here; hexValue has already moved past its last line.
            ++m_at;
        }
        if (!value)
            return false;
        // Entries are appended in file order, which is the order the tests compare against the
        // store's readAll.
        result.values.append({section, *name, *value});
        return true;
    }

    // Lowercase two-digit bytes joined by commas, the UTF-16LE of the text and its closing zero; a
    // line that ends ",\" goes on in the next, which begins with two blanks.
    std::optional<QString> hexValue(QString joined)
    {
        // Chopping only the backslash keeps the comma, so "61,00,\" and "  00,00" join into
        // "61,00,00,00".
        while (joined.endsWith(QLatin1String(",\\"))) {
            joined.chop(1);
            ++m_at;
            // A continuation must start with exactly two blanks; a missing indent or a third blank
            // is refused.
            if (m_at >= m_lines.size() || !m_lines[m_at].startsWith(QLatin1String("  ")) ||
                m_lines[m_at].mid(2, 1) == QLatin1String(" "))
                return reject(QStringLiteral("a hex line goes on, and the next is not its continuation")), std::nullopt;
            joined += m_lines[m_at].sliced(2);
        }
        QByteArray bytes;
        // An empty list such as "hex(1):" splits into one empty item and fails the two-digit test.
        for (const QString& hex : joined.split(QLatin1Char(','))) {
            const auto lowercaseHex = [](QChar c) {
                return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                       (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
            };
            // Uppercase digits are refused: "0A" fails even though it is a valid byte.
            if (hex.size() != 2 || !lowercaseHex(hex[0]) || !lowercaseHex(hex[1]))
                return reject(QStringLiteral("not a list of hex bytes")), std::nullopt;
            bytes.append(static_cast<char>(hex.toUInt(nullptr, 16)));
        }
        // The odd-count test comes first: "61,00,00" ends in two zero bytes but has three bytes.
        if (bytes.size() % 2 != 0 || !bytes.endsWith(QByteArrayView("\0\0", 2)))
            return reject(QStringLiteral("not a string closed by a zero")), std::nullopt;
        ++m_at;
        // Drops the closing zero unit. Bytes 61 00 00 00 are two units and give the one-character
        // text "a"; 00 00 alone gives an empty text.
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2 - 1);
    }

    // The file's lines without their CR LF, with the final blank line as the last entry.
    QStringList m_lines;
    // Index of the next line to read; reject reports m_at + 1.
    qsizetype m_at = 0;
};

// Builds a reader and returns its outcome; an empty error means values holds every entry of the
// file.
Parsed parse(const QByteArray& bytes)
{
    return ExportReader(bytes).result;
}

QByteArray utf16File(const QString& text)
{
    // The encoder writes the FF FE mark before the text, as the reader demands.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return utf16.encode(text);
}

// Everything under a folder as it is on disk, links not followed: equal texts mean nothing was
// touched.
QString snapshot(const QString& folder)
{
    // Each entry is a relative path and its mode in octal, followed by the target for a link or
    // the bytes in hex for a file.
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat status {};
        // lstat describes a link itself, not what it points to, so a link that is retargeted or
        // swapped for a file shows as a change.
        lstat(QFile::encodeName(path).constData(), &status);
        QString entry = QDir(folder).relativeFilePath(path) + QStringLiteral(" mode %1").arg(status.st_mode, 0, 8);
        // Folders and other kinds carry only their path and mode.
        if (S_ISLNK(status.st_mode))
            entry += QStringLiteral(" -> ") + QFile::symLinkTarget(path);
        else if (S_ISREG(status.st_mode))
            entry += QStringLiteral(" holds ") + QString::fromLatin1(StoreRig::readFile(path).toHex());
        entries.append(entry);
    }
    // Sorted because the iterator gives no fixed order; two snapshots of the same tree then
    // compare equal.
    entries.sort();
    return entries.join(QLatin1Char('\n'));
}

// Runs the store driver with the arguments and returns what it printed, split on LF. A printout
// ending in LF leaves an empty last item, as in {"exported", "", ""}.
QStringList drive(const QStringList& arguments)
{
    QProcess driver;
    driver.start(QStringLiteral(ORVANTA_STORE_DRIVER), arguments);
    // After 60 seconds the result is a line no test expects, so the comparison fails instead of
    // the test hanging.
    if (!driver.waitForFinished(60000))
        return {QStringLiteral("did not finish")};
    return QString::fromUtf8(driver.readAllStandardOutput()).split(QLatin1Char('\n'));
}

// The section most tests write to. Its header below is spelled out in full, so the tests pin the
// written key path instead of taking it from Layout.
const QString kSection = QStringLiteral("Cabinet0Shelf1Locations");
const QString kSectionHeader =
    QStringLiteral("[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Orvanta1_0\\Cabinet0Shelf1Locations]");

} // namespace

// QtTest runs each slot once per row added by its _data slot, and the slot fetches the row's
// columns with QFETCH.
class TestBackup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void strictReaderRejectsMalformedFiles_data();
    void strictReaderRejectsMalformedFiles();
    void everyValueReadsBackExactly_data();
    void everyValueReadsBackExactly();
    void controlCharactersAreWrittenAsHex_data();
    void controlCharactersAreWrittenAsHex();
    void namesABackupCannotHoldAreRefused_data();
    void namesABackupCannotHoldAreRefused();
    void nameThatIsNotAFileIsLeftAlone_data();
    void nameThatIsNotAFileIsLeftAlone();
    void linkPutInPlaceWhileExportingIsNeverWrittenThrough();
    void exportPastTheFileSizeLimitKeepsTheEarlierBackup_data();
    void exportPastTheFileSizeLimitKeepsTheEarlierBackup();
    void draftsOfKilledBackupsAreRemoved();
    void backupIsItsOwnersAloneWhateverTheUmask_data();
    void backupIsItsOwnersAloneWhateverTheUmask();
};

// A draft is a dot, the backup's name, ".orvanta-draft-" and exactly eight letters or digits. Each
// kept name with that prefix misses the shape by one detail: seven or nine characters, an added
// suffix, a tilde or an underscore. The other kept names lack the leading dot, have another base
// name, or lack the draft part.
void TestBackup::draftsOfKilledBackupsAreRemoved()
{
    // A start once took each of the user's files named as the backup, a dot and six letters or
    // digits for a draft and removed it: only a draft's own shape goes now.
    QTemporaryDir folder;
    const QString draft = ".Quelms1_0Bkp.reg.orvanta-draft-";
    const QStringList kept{"Quelms1_0Bkp.reg",
                           "Quelms1_0Bkp.reg.weekly",
                           "Quelms1_0Bkp.reg.monday",
                           "Quelms1_0Bkp.reg.backup",
                           "Quelms1_0Bkp.reg.2024ab",
                           "Quelms1_0Bkp.reg.notes",
                           "Quelms1_0Bkp.reg.a-b_cd",
                           draft + "Ab3dE6g",
                           draft + "Ab3dE6g8X",
                           draft + "Ab3dE6g8.reg",
                           draft + "Ab3dE6g8~",
                           draft + "Ab3dE6_8",
                           ".Other.reg.orvanta-draft-Ab3dE6g8",
                           "Quelms1_0Bkp.reg.orvanta-draft-Ab3dE6g8",
                           "target"};
    // The only two names with a draft's exact shape, so the only two that may vanish.
    const QStringList drafts{draft + "Ab3dE6g8", draft + "ZZZZ0000"};
    for (const QString& name : kept + drafts)
        QVERIFY(StoreRig::writeFile(folder.filePath(name), "bytes"));
    // A folder or a link with a draft's name is no draft of ours: it stays, and so does the target.
    QVERIFY(QDir(folder.path()).mkdir(draft + "F0lder00"));
    QVERIFY(QFile::link(folder.filePath("target"), folder.filePath(draft + "L1nk0000")));
    // Everything but those two must stay, the folder and the link included.
    BackupExport::removeLeftovers(folder.path());
    QStringList expected = kept + QStringList{draft + "F0lder00", draft + "L1nk0000"};
    // Sorted to match entryList's QDir::Name order.
    expected.sort();
    QCOMPARE(QDir(folder.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
             expected);
    // The kept files must keep their bytes as well as their names.
    for (const QString& name : kept)
        QCOMPARE(StoreRig::readFile(folder.filePath(name)), QByteArray("bytes"));
}

void TestBackup::strictReaderRejectsMalformedFiles_data()
{
    // The check line covers exactly the two values K=v and L=a. The sound row passes, and in the
    // last row the extra value fails the check.
    const QString check = BackupExport::checkLine(BackupExport::check({{kSection, "K", "v"}, {kSection, "L", "a"}}));
    const QString head =
        QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n") + check + kCrLf +
        QStringLiteral("[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Orvanta1_0]\r\n\r\n") +
        kSectionHeader + kCrLf;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    // L's hex holds "a" with its closing zero split over a continuation, so the sound row also
    // exercises the joining of lines.
    QTest::newRow("sound, for contrast") << utf16File(head + "\"K\"=\"v\"\r\n\"L\"=hex(1):61,00,\\\r\n  00,00\r\n\r\n")
                                         << QString();
    // Dropping the two mark bytes leaves an even count, so the mark test alone rejects the file.
    QTest::newRow("no byte-order mark") << utf16File(head + "\r\n").mid(2)
                                        << "not UTF-16LE with a byte-order mark (line 1)";
    // The older header of the format is refused.
    QTest::newRow("REGEDIT4") << utf16File("REGEDIT4\r\n\r\n")
                              << "expected \"Windows Registry Editor Version 5.00\" (line 1)";
    QTest::newRow("no closing blank line") << utf16File(head + "\"K\"=\"v\"\r\n") << "expected \"\" (line 8)";
    QTest::newRow("a bare LF") << utf16File(head + "\"K\"=\"a\nb\"\r\n\r\n")
                               << "a CR or LF outside a CR LF pair (line 1)";
    // A header outside the program's key.
    QTest::newRow("another key") << utf16File(head + "\r\n[HKEY_CURRENT_USER\\Software\\Evil]\r\n\r\n")
                                 << "not a section of the program's key (line 8)";
    // The value ends at the second quote, leaving b" behind.
    QTest::newRow("a quote not escaped") << utf16File(head + "\"K\"=\"a\"b\"\r\n\r\n")
                                         << "text after the value (line 7)";
    // \n is an escape known only inside names.
    QTest::newRow("an unknown escape") << utf16File(head + "\"K\"=\"a\\nb\"\r\n\r\n") << "an unknown escape (line 7)";
    QTest::newRow("a hex escape in a value")
        << utf16File(head + "\"K\"=\"a\\x0ab\"\r\n\r\n") << "an unknown escape (line 7)";
    QTest::newRow("a hex escape in a key")
        << utf16File(head + "\"K\\x0d\"=\"v\"\r\n\r\n") << "an unknown escape (line 7)";
    QTest::newRow("a TAB in quotes") << utf16File(head + "\"K\"=\"a\tb\"\r\n\r\n")
                                     << "a control character in a quoted text (line 7)";
    QTest::newRow("uppercase hex") << utf16File(head + "\"K\"=hex(1):0A,00,00,00\r\n\r\n")
                                   << "not a list of hex bytes (line 7)";
    QTest::newRow("no closing zero") << utf16File(head + "\"K\"=hex(1):61,00\r\n\r\n")
                                     << "not a string closed by a zero (line 7)";
    QTest::newRow("odd byte count") << utf16File(head + "\"K\"=hex(1):61,00,00\r\n\r\n")
                                    << "not a string closed by a zero (line 7)";
    QTest::newRow("continuation not indented") << utf16File(head + "\"K\"=hex(1):61,00,\\\r\n00,00\r\n\r\n")
                                               << "a hex line goes on, and the next is not its continuation (line 8)";
    QTest::newRow("no check line") << utf16File(QString(head).remove(check + kCrLf) + "\"K\"=\"v\"\r\n\r\n")
                                   << "expected the check line (line 3)";
    QTest::newRow("a value the check line does not know") << utf16File(head + "\"K\"=\"v\"\r\n\"L\"=\"b\"\r\n\r\n")
                                                          << "the check line does not match the values (line 10)";
}

void TestBackup::strictReaderRejectsMalformedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const Parsed parsed = parse(bytes);
    QCOMPARE(parsed.error, error);
    // For the sound row the values must come back too, with each section named without the key.
    if (error.isEmpty())
        QCOMPARE(parsed.values, (QList<StoredValue>{{kSection, "K", "v"}, {kSection, "L", "a"}}));
}

// The rows cover characters that could break a line or a quote, right-to-left scripts, combining
// marks, surrogate pairs, and values long enough for many continuation lines.
void TestBackup::everyValueReadsBackExactly_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QString everyControlCharacter;
    // All 32 characters from U+0000 to U+001F.
    for (char16_t c = 0; c < 0x20; ++c)
        everyControlCharacter += QChar(c);
    QString long32k;
    // 32768 characters, cycling from a to z.
    for (int i = 0; i < 32768; ++i)
        long32k += QChar(u'a' + i % 26);
    // A CR LF followed by a header: written raw, it would put a header for another key into the
    // file.
    const QString evil = QStringLiteral("x\r\n[HKEY_CURRENT_USER\\Software\\Evil]");
    QTest::newRow("CR") << "Key"
                        << "a\rb";
    QTest::newRow("LF") << "Key"
                        << "a\nb";
    QTest::newRow("CR LF") << "Key"
                           << "line 1\r\nline 2\r\n";
    QTest::newRow("NUL") << "Key" << QString::fromUtf16(u"a\0b", 3);
    QTest::newRow("TAB") << "Key"
                         << "\ta\t";
    QTest::newRow("every control character") << "Key" << everyControlCharacter;
    QTest::newRow("trailing backslash") << "Key"
                                        << "C:\\Data\\";
    QTest::newRow("quote, equals, brackets, at") << "Key"
                                                 << "\"=[]@\"\\\"";
    QTest::newRow("Hebrew") << "Key" << QString::fromUtf8("שלום, עולם");
    QTest::newRow("Arabic") << "Key" << QString::fromUtf8("مرحبا بالعالم 123");
    QTest::newRow("combining") << "Key" << QString::fromUtf8("e\u0301 a\u0308\u0323 \u05e9\u05c1\u05b8");
    QTest::newRow("emoji") << "Key" << QString::fromUtf8("👍🏽 👨‍👩‍👧 🇩🇪");
    QTest::newRow("emoji across a line break") << "Key" << QString::fromUtf8("😀\n😀");
    QTest::newRow("line and paragraph separators") << "Key" << QString::fromUtf8("a\u2028b\u2029c\u0085d");
    QTest::newRow("32k characters") << "Key" << long32k;
    QTest::newRow("32k characters and a LF") << "Key" << long32k + "\n";
    QTest::newRow("empty") << "Key"
                           << "";
    QTest::newRow("a header after CR LF") << "Key" << evil;
    // The same text as a key's name, where CR and LF are escaped instead of going into the hex.
    QTest::newRow("a header after CR LF in the key") << evil << "v";
    QTest::newRow("key with TAB, quote and backslash") << "a\t\"\\"
                                                       << "v";
    QTest::newRow("key spelling an escape") << "a\\x0d"
                                            << "a\\x0d";
}

void TestBackup::everyValueReadsBackExactly()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    // Three other sections besides the tested value, so the file has several blocks and the value
    // sits among others.
    StoreRig rig;
    rig.put("CabinetNames", "Cabinet1Name", "My Work Folders");
    rig.put(kSection, "Cabinet0Shelf1Location1Path", "/home/user/Projects");
    rig.put(kSection, key, value);
    rig.put("Startup", "Signature", "SettingsSaved");
    QTemporaryDir folder;
    const QString file = folder.filePath(BackupExport::kFileName);
    // nullopt means the export reported no error.
    QCOMPARE(BackupExport::exportSettings(*rig.store, file), std::nullopt);

    const QByteArray bytes = StoreRig::readFile(file);
    const Parsed parsed = parse(bytes);
    QCOMPARE(parsed.error, QString());
    // The whole store must come back, entry for entry, in readAll's order.
    QCOMPARE(parsed.values, rig.store->readAll());
    QVERIFY(parsed.values.contains(StoredValue{kSection, key, value}));
    QStringList headers;
    // Header lines are gathered to show that no value, however it was written, added a section
    // line.
    for (const QString& line : exportText(bytes).split(kCrLf)) {
        if (line.startsWith(QLatin1Char('[')))
            headers.append(line);
        // A hex value's lines stay within 80 characters.
        if (line.startsWith(QLatin1String("  ")) || line.contains(QLatin1String("=hex(1):")))
            QVERIFY2(line.size() <= 80, qPrintable(line));
    }
    const QString key0 = QStringLiteral("[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Orvanta1_0");
    // Exactly four headers, the bare key and the three sections, in this order, which is not the
    // order of the puts. An "evil" value written raw would add a fifth.
    QCOMPARE(headers, (QStringList{key0 + "]", kSectionHeader, key0 + "\\CabinetNames]", key0 + "\\Startup]"}));
}

void TestBackup::controlCharactersAreWrittenAsHex_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("lines");
    // With no control character, the value is written quoted, with its backslashes and quotes
    // escaped.
    QTest::newRow("plain, as it always was") << "Key"
                                             << "C:\\a \"b\""
                                             << "\"Key\"=\"C:\\\\a \\\"b\\\"\"";
    // One control character makes the value hex: a, TAB and b as 61,00 09,00 62,00, then the
    // closing zero 00,00.
    QTest::newRow("TAB") << "Key"
                         << "a\tb"
                         << "\"Key\"=hex(1):61,00,09,00,62,00,00,00";
    // A NUL value gives its own unit, 00,00, and then the closing zero.
    QTest::newRow("NUL alone") << "Key" << QString(QChar(0)) << "\"Key\"=hex(1):00,00,00,00";
    // The emoji is the surrogate pair D83D DE00, written little-endian as 3d,d8,00,de.
    QTest::newRow("emoji and LF") << "Key" << QString::fromUtf8("😀\n") << "\"Key\"=hex(1):3d,d8,00,de,0a,00,00,00";
    // A control character in the key also makes the value hex, while the key stays quoted, with CR
    // and LF written as \r and \n.
    QTest::newRow("CR LF in the key") << "a\r\nb"
                                      << "v"
                                      << "\"a\\r\\nb\"=hex(1):76,00,00,00";
    // With such a key, an empty value is only the closing zero, 00,00.
    QTest::newRow("quote, backslash and LF in the key") << "\"\\\n"
                                                        << ""
                                                        << "\"\\\"\\\\\\n\"=hex(1):00,00";
    // In a name, TAB and ESC stay raw inside the quotes; only CR and LF are escaped.
    QTest::newRow("TAB and ESC in the key") << "a\t\x1b"
                                            << "v"
                                            << "\"a\t\x1b\"=hex(1):76,00,00,00";
    // 64 bytes: 22 on the first line, 25 on a full one, the rest on the last.
    QTest::newRow("three lines") << "Key"
                                 << "\n" + QString(30, 'a')
                                 << "\"Key\"=hex(1):0a,00," + QString("61,00,").repeated(10) + "\\\r\n  " +
                                        QString("61,00,").repeated(12) + "61,\\\r\n  00," +
                                        QString("61,00,").repeated(7) + "00,00";
}

void TestBackup::controlCharactersAreWrittenAsHex()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    // lines is the exact value text. In the three-lines row, the first line is 13 characters of
    // name and hex(1): plus 22 bytes of three characters each, 79 in all, and the backslash makes
    // 80. A full line is two blanks, 25 bytes and the backslash, which comes to 78.
    QFETCH(QString, lines);
    StoreRig rig;
    rig.put(kSection, key, value);
    // The whole expected file: the header, a blank, a check line over the single value, the bare
    // key, a blank, the section header, the value's lines and the closing blank line.
    const QString expected = "Windows Registry Editor Version 5.00\r\n\r\n" +
                             BackupExport::checkLine(BackupExport::check({{kSection, key, value}})) + kCrLf +
                             "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Orvanta1_0]\r\n\r\n" +
                             kSectionHeader + kCrLf + lines + "\r\n\r\n";
    // text builds the export in memory, without a file, so its error and its text can be checked
    // separately.
    const BackupExport::Export exported = BackupExport::text(*rig.store);
    QCOMPARE(exported.error, QString());
    QCOMPARE(exported.text, expected);
    // The exact text must also pass the strict reader and give the value back.
    QCOMPARE(parse(utf16File(exported.text)).values, (QList<StoredValue>{{kSection, key, value}}));
}

void TestBackup::namesABackupCannotHoldAreRefused_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("error");
    // A section name cannot be escaped, so CR LF in it would break the header line. The message
    // shows the name with \r, \n and doubled backslashes.
    QTest::newRow("a section that would break its line")
        << "Evil\r\n[HKEY_CURRENT_USER\\Software\\Evil]"
        << "Key"
        << "The section \"Evil\\r\\n[HKEY_CURRENT_USER\\\\Software\\\\Evil]\" has a name that a backup cannot hold.";
    // The hex form carries only the value, so a NUL in a key has no way to be written; the message
    // writes it as \0.
    QTest::newRow("a key with a zero") << kSection << QStringLiteral("a") + QChar(0) + "b"
                                       << "The key \"a\\0b\" in the section " + kSection +
                                              " has a name that a backup cannot hold.";
}

void TestBackup::namesABackupCannotHoldAreRefused()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, error);
    StoreRig rig;
    // Another section with an empty value, so the store holds more than the refused name.
    rig.put("Cabinet0", "Temp", "");
    rig.put(section, key, "v");
    QTemporaryDir folder;
    const QString file = folder.filePath(BackupExport::kFileName);
    // An earlier backup is in place. A refusal must leave it, and the folder, as they were, with
    // no draft behind.
    QVERIFY(StoreRig::writeFile(file, "an earlier backup"));
    const QString before = snapshot(folder.path());
    // The error is the file's path, a colon and a space, then the message.
    QCOMPARE(BackupExport::exportSettings(*rig.store, file), file + ": " + error);
    QCOMPARE(snapshot(folder.path()), before);
}

void TestBackup::nameThatIsNotAFileIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    // Any kind of link gets this reason, whether it points to a file, to a folder or to nothing.
    const QString link = QStringLiteral("It is a symbolic link, and a backup is never written through a link.");
    // A real folder or a fifo at the name gets this reason.
    const QString notAFile = QStringLiteral("It is not a file, and a backup replaces only a file.");
    QTest::newRow("a link to a file") << "link" << link;
    QTest::newRow("a dangling link") << "dangling" << link;
    QTest::newRow("a link to a folder") << "folder link" << link;
    QTest::newRow("a folder") << "folder" << notAFile;
    QTest::newRow("a fifo") << "fifo" << notAFile;
}

void TestBackup::nameThatIsNotAFileIsLeftAlone()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    StoreRig rig;
    rig.put("CabinetNames", "Cabinet1Name", "Home");
    QTemporaryDir root;
    // The target lives outside the backup's folder, so a snapshot of root covers both the name and
    // anything it points to.
    QVERIFY(QDir(root.path()).mkpath("backup") && QDir(root.path()).mkpath("elsewhere/folder"));
    const QString file = root.filePath("backup/" + BackupExport::kFileName);
    const QString document = root.filePath("elsewhere/document.txt");
    QVERIFY(StoreRig::writeFile(document, "the user's own document"));
    // Setting the document's mode makes any change to it show in the snapshot, not only a change
    // to its bytes.
    QVERIFY(QFile::setPermissions(document, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
    if (kind == "link")
        QVERIFY(QFile::link(document, file));
    else if (kind == "dangling")
        QVERIFY(QFile::link(root.filePath("elsewhere/not yet.txt"), file));
    else if (kind == "folder link")
        QVERIFY(QFile::link(root.filePath("elsewhere/folder"), file));
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(file));
    else
        QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    const QString before = snapshot(root.path());

    // The export fails with the row's reason, and the tree is unchanged, link targets included.
    QCOMPARE(BackupExport::exportSettings(*rig.store, file), file + ": " + why);
    QCOMPARE(snapshot(root.path()), before);
}

// Another program puts a link in the backup's place while the export runs: at each of the export's
// looks at the name in turn. Whenever it comes, the file it points to is never written.
void TestBackup::linkPutInPlaceWhileExportingIsNeverWrittenThrough()
{
    StoreRig rig;
    rig.put("CabinetNames", "Cabinet1Name", "Home");
    // The backup an undisturbed export writes, kept for comparison at the end.
    const QByteArray backup = utf16File(BackupExport::text(*rig.store).text);
    const QString refused = QStringLiteral("It is a symbolic link, and a backup is never written through a link.");
    QStringList outcomes;
    // k is the look at which the preloaded library swaps a link in. It grows until a run ends with
    // no link in place.
    for (int k = 1;; ++k) {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("backup") && QDir(root.path()).mkpath("elsewhere"));
        const QString file = root.filePath("backup/" + BackupExport::kFileName);
        const QString document = root.filePath("elsewhere/document.txt");
        QVERIFY(StoreRig::writeFile(document, "the user's own document"));
        QProcess driver;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The library named by ORVANTA_LINKSWAP_SHIM is loaded into the driver. The ORVANTA_SWAP
        // variables tell it which name to replace, what the link points to, and at which look to
        // do it.
        environment.insert("LD_PRELOAD", QStringLiteral(ORVANTA_LINKSWAP_SHIM));
        // A sanitizer's runtime would otherwise insist on being the first library.
        environment.insert("ASAN_OPTIONS",
                           environment.value("ASAN_OPTIONS") + QStringLiteral(":verify_asan_link_order=0"));
        environment.insert("ORVANTA_SWAP_PATH", file);
        environment.insert("ORVANTA_SWAP_TARGET", document);
        environment.insert("ORVANTA_SWAP_AT", QString::number(k));
        driver.setProcessEnvironment(environment);
        // The size limit is far above the backup's size, so only the link can make this export
        // fail.
        driver.start(QStringLiteral(ORVANTA_STORE_DRIVER), {"export-limited", rig.storePath, file, "100000000"});
        QVERIFY(driver.waitForFinished(60000));
        const QStringList printed = QString::fromUtf8(driver.readAllStandardOutput()).split('\n');
        // Checked on every run, refused or not: the document keeps its bytes.
        QCOMPARE(StoreRig::readFile(document), QByteArray("the user's own document"));
        if (!QFileInfo(file).isSymLink()) {
            // No link came, as the export looks no more often: it is the backup. It looks before it
            // writes; after that nothing opens the name, the rename replaces what holds it.
            QCOMPARE(printed, (QStringList{"exported", "", ""}));
            QCOMPARE(StoreRig::readFile(file), backup);
            // At least one earlier run must have had its link arrive in time; otherwise no look
            // was tested.
            QVERIFY2(k > 1, qPrintable(QString::number(k)));
            break;
        }
        // The link came before the export's last look at the name: the export was refused.
        QCOMPARE(printed, (QStringList{"failed", file + ": " + refused, ""}));
        // On refusal only the link is left in the folder; no draft remains.
        QCOMPARE(QDir(root.filePath("backup"))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{BackupExport::kFileName});
        outcomes << QString::number(k);
    }
    qInfo("refused with the link put in place at looks %s", qPrintable(outcomes.join(", ")));
}

void TestBackup::exportPastTheFileSizeLimitKeepsTheEarlierBackup_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("outcome");
    // The export is some 45 kB.
    QTest::newRow("limit below the export") << "20000"
                                            << "failed";
    QTest::newRow("limit above the export, for contrast") << "1000000"
                                                          << "exported";
}

void TestBackup::exportPastTheFileSizeLimitKeepsTheEarlierBackup()
{
    QFETCH(QString, limit);
    QFETCH(QString, outcome);
    StoreRig rig;
    // Each line, such as "K7"="vvv…", is some 110 characters, or 220 bytes in UTF-16. 200 of them
    // come to about 44 kB, between the two limits.
    for (int k = 0; k < 200; ++k)
        rig.put("Bulk", QStringLiteral("K%1").arg(k), QString(100, 'v'));
    QTemporaryDir folder;
    const QString file = folder.filePath(BackupExport::kFileName);
    // An earlier backup of 10000 bytes, which a failed export must leave as it was.
    const QByteArray earlier(10000, 'e');
    QVERIFY(StoreRig::writeFile(file, earlier));

    // The driver runs as its own process, with the limit as its last argument.
    const QStringList printed = drive({"export-limited", rig.storePath, file, limit});
    if (outcome == "failed") {
        // "File too large" is the system's text for a write past the file-size limit; the driver
        // prints the path, a colon and that text.
        QCOMPARE(printed, (QStringList{"failed", file + ": File too large", ""}));
        QCOMPARE(StoreRig::readFile(file), earlier);
    } else {
        QCOMPARE(printed, (QStringList{"exported", "", ""}));
        QCOMPARE(StoreRig::readFile(file), utf16File(BackupExport::text(*rig.store).text));
    }
    // In both cases the folder holds only the backup, so a failed export leaves no draft.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{BackupExport::kFileName});
}

void TestBackup::backupIsItsOwnersAloneWhateverTheUmask_data()
{
    QTest::addColumn<bool>("earlier"); // whether a backup readable by everyone is there before
    QTest::newRow("a first backup") << false;
    QTest::newRow("over a backup readable by everyone") << true;
}

// The backup holds the access code's hash: with no umask to narrow what a file is made with, it is
// still its owner's alone.
void TestBackup::backupIsItsOwnersAloneWhateverTheUmask()
{
    QFETCH(bool, earlier);
    StoreRig rig;
    rig.put("CabinetNames", "Cabinet1Name", "Home");
    QTemporaryDir folder;
    const QString file = folder.filePath(BackupExport::kFileName);
    if (earlier) {
        QVERIFY(StoreRig::writeFile(file, "an earlier backup"));
        // 0644 lets group and others read the file, which the new export must not carry over.
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    }
    // umask(0) lets every requested permission bit through, so only the mode the export itself
    // asks for counts. The old mask is restored right after so that later tests are not affected.
    const mode_t umask = ::umask(0);
    const std::optional<QString> error = BackupExport::exportSettings(*rig.store, file);
    ::umask(umask);
    QCOMPARE(error, std::nullopt);
    struct stat info {};
    QCOMPARE(::lstat(QFile::encodeName(file).constData(), &info), 0);
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits;
    // only owner read and write may remain.
    QCOMPARE(info.st_mode & 07777, mode_t(0600));
    QCOMPARE(StoreRig::readFile(file), utf16File(BackupExport::text(*rig.store).text));
    // Only the backup remains in the folder, with no draft beside it.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{BackupExport::kFileName});
}

ORVANTA_TEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
