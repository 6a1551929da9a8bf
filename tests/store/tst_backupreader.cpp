// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreRig.h"
#include "TestMain.h"

#include "exchange/BackupExport.h"
#include "exchange/BackupReader.h"
#include "store/Layout.h"
#include "store/TextRules.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

namespace {

const QString kHead = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                     "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Orvanta1_0]\r\n\r\n");
const QString kShelves =
    QStringLiteral("[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Orvanta1_0\\Cabinet0Shelves]\r\n");

// Encodes the text as UTF-16 little-endian with a byte-order mark in front. This is the form in
// which the version 5.00 files built here reach parse.
QByteArray utf16File(const QString& text)
{
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return utf16.encode(text);
}

// Keys and the values a registry editor gave them.
using Changes = QHash<QString, QString>;

// Reads a file of the fixtures folder. QFINDTESTDATA looks for the path relative to the test's
// source or build folder.
QByteArray fixture(const QString& name)
{
    return StoreRig::readFile(QFINDTESTDATA("../fixtures/other-programs/" + name));
}

// Turns the store's export into the bytes of a file, in the same form parse takes from utf16File.
QByteArray exported(const SettingsStore& store)
{
    return utf16File(BackupExport::text(store).text);
}

// Drops the first two bytes, the byte-order mark that utf16File writes, and decodes the rest so a
// test can edit the text. utf16File puts a fresh mark back when the edited text is encoded again.
QString wideText(const QByteArray& bytes)
{
    return QStringDecoder(QStringConverter::Utf16LE).decode(bytes.sliced(2));
}

// A store with every kind of section filled: names, shelves, folder-locations and start-up values,
// a value with control characters among them, written over several lines.
void fill(StoreRig& rig)
{
    // Each cabinet gets three named shelves with two locations each, and every location gets a
    // title and a path. Each path holds its own numbers, so cabinet 1, shelf 2, location 1 gets
    // "/srv/1/2/1" and no two paths are alike.
    for (int c = 0; c < Layout::kCabinets; ++c) {
        rig.store->save(Layout::cabinetName(c), QStringLiteral("Cabinet %1").arg(c));
        for (int s = 1; s <= 3; ++s) {
            rig.store->save(Layout::shelfName(c, s), QStringLiteral("Shelf %1").arg(s));
            for (int l = 1; l <= 2; ++l) {
                rig.store->save(Layout::locationTitle(c, s, l), QStringLiteral("Title %1").arg(l));
                rig.store->save(Layout::locationPath(c, s, l), QStringLiteral("/srv/%1/%2/%3").arg(c).arg(s).arg(l));
            }
        }
    }
    // A line break and sixty more characters make this one path long, with control characters in
    // it. The "a byte in a value over lines" row of changedValuesAreNamed edits its bytes.
    rig.store->save(Layout::locationPath(1, 2, 3), QStringLiteral("/srv/two\r\nlines ") + QString(60, 'x'));
    rig.store->save(Layout::defaultCabinet(), QStringLiteral("2"));
    rig.store->save(Layout::backupPath(), QStringLiteral("/home/me/backup"));
    // A key that the store holds but Layout does not build. The reader leaves it out of the
    // backup's values, which is why reorderedFileStillChecks expects one value fewer than readAll.
    // A change to it is still caught by the check, as changedValuesAreNamed shows.
    rig.put("Cabinet2Shelf9Locations", "SomethingNew", "kept as it is");
}

} // namespace

// Each private slot is a test that QTest runs. A slot with a _data twin runs once for each row
// that the twin adds.
class TestBackupReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exportReadsBackExactly_data();
    void exportReadsBackExactly();
    void refusedFiles_data();
    void refusedFiles();
    void valuesAtAndPastTheirLimits_data();
    void valuesAtAndPastTheirLimits();
    void registryEditorExports_data();
    void registryEditorExports();
    void backupThroughWineRegedit_data();
    void backupThroughWineRegedit();
    void cutAtAnySectionBoundaryIsRefused();
    void changedValuesAreNamed_data();
    void changedValuesAreNamed();
    void reorderedFileStillChecks();
    void damagedCheckLineIsRefused_data();
    void damagedCheckLineIsRefused();
    void foreignHome_data();
    void foreignHome();
    void replaceKeepsStartupAndDropsWhatTheBackupLacks();
    void everyFailedWriteLeavesTheStoreAsItWas();
};

// Texts that the export cannot write as they stand: characters it must escape, characters outside
// ASCII, control characters, and values too long for one line.
void TestBackupReader::exportReadsBackExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("CR LF") << QStringLiteral("two\r\nlines");
    QTest::newRow("quotes") << QStringLiteral("say \"hi\"");
    QTest::newRow("backslashes") << QStringLiteral("C:\\Users\\\\x0d\\");
    QTest::newRow("non-ASCII") << QString::fromUtf8("Ünïcödé 😀 漢字");
    QTest::newRow("tab and NUL") << QStringLiteral("a\tb") + QChar(0);
    QTest::newRow("long, over lines") << QStringLiteral("\n") + QStringLiteral("x").repeated(500);
    // The empty value must come back empty, not be dropped.
    QTest::newRow("empty") << QString();
    // U+FEFF is data where a value begins, not a byte-order mark to drop.
    QTest::newRow("leading U+FEFF") << QStringLiteral("\uFEFFmarked");
    // With a line break at the end, this value is the kind the row names as written in hex. Its
    // first two bytes then look like a byte-order mark and must still be read as data.
    QTest::newRow("leading U+FEFF, as hex") << QStringLiteral("\uFEFFmarked\n");
    // The same for U+FFFE, whose two bytes look like a mark in the other byte order.
    QTest::newRow("leading U+FFFE, as hex") << QStringLiteral("\uFFFEswapped\n");
}

// Stores the text in a name, a shelf, a title, a path and the start-up backup path, then exports
// and parses. Every stored value must come back equal, none may be left out, and the check line
// must find the whole backup.
void TestBackupReader::exportReadsBackExactly()
{
    QFETCH(QString, text);
    StoreRig rig;
    // Names and titles only as long as a name or a title can be.
    if (text.size() <= TextRules::kCabinetNameLength) {
        rig.store->save(Layout::cabinetName(2), text);
        rig.store->save(Layout::shelfName(1, 16), text);
        rig.store->save(Layout::locationTitle(0, 7, 16), text);
    }
    rig.store->save(Layout::locationPath(0, 7, 16), text);
    rig.store->save(Layout::backupPath(), text);
    // First confirms that the store keeps the text unchanged, so a later difference can only come
    // from the export or the parse.
    QCOMPARE(rig.store->read(Layout::locationPath(0, 7, 16)), text);
    const BackupReader::Reading reading = BackupReader::parse(exported(*rig.store));
    QCOMPARE(reading.error, QString());
    QVERIFY(reading.backup);
    QCOMPARE(reading.backup->values, rig.store->readAll());
    QCOMPARE(reading.backup->leftOut, 0);
    QCOMPARE(reading.backup->checked, BackupReader::Backup::Checked::Whole);
}

// Each row holds a file's bytes, the exact message parse must give, and the line the message
// points at. The line is 0 where the fault lies in no single line.
void TestBackupReader::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("line");
    const QString value = QStringLiteral("\"Shelf1Name\"=\"Work\"\r\n");
    // Bytes without a UTF-16 mark are taken as the older REGEDIT4 form, so the message names that
    // header.
    QTest::newRow("a text file") << QByteArray("Shopping list\nmilk\n\n")
                                 << "It is not a registry export: its first line is not \"REGEDIT4\"." << 1;
    // With a mark, the first line is compared with the version 5.00 header.
    QTest::newRow("UTF-16 without the header")
        << utf16File(QStringLiteral("Shopping list\r\n\r\n"))
        << "It is not a registry export: its first line is not \"Windows Registry Editor Version 5.00\"." << 1;
    QTest::newRow("cut at a line's end") << utf16File(kHead + kShelves + value)
                                         << "It ends without the blank line that closes an export: it was cut short."
                                         << 7;
    // The blank line is there, but what follows it was cut before its own line break: a key without
    // the values it had.
    const QString names =
        QStringLiteral("[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Orvanta1_0\\CabinetNames]");
    QTest::newRow("cut after a key, past the blank line")
        << utf16File(kHead + kShelves + value + "\r\n" + names)
        << "It ends without the blank line that closes an export: it was cut short." << 8;
    QTest::newRow("cut inside a character") << utf16File(kHead + kShelves + value + "\r\n").chopped(1)
                                            << "It ends in the middle of a character: it was cut short." << 0;
    // The trailing backslash says the hex bytes go on, but the next line is the closing blank one.
    QTest::newRow("cut inside a hex value") << utf16File(kHead + kShelves + "\"Shelf1Name\"=hex(1):61,00,\\\r\n\r\n")
                                            << "The value goes on past the end of its lines." << 6;
    // Registry editors write \\ \" \n \r and nothing else: not \t, not \0, and no hex escape in a name.
    const QString noEscape = QStringLiteral("A backslash stands before a character it cannot escape.");
    QTest::newRow("TAB escape") << utf16File(kHead + kShelves + "\"Shelf1Name\"=\"a\\tb\"\r\n\r\n") << noEscape << 6;
    QTest::newRow("zero escape") << utf16File(kHead + kShelves + value + "\"Shelf2Name\"=\"a\\0\"\r\n\r\n") << noEscape
                                 << 7;
    QTest::newRow("hex escape in a name")
        << utf16File(kHead + kShelves + "\"Shelf1\\x0dName\"=\"a\"\r\n\r\n") << noEscape << 6;
    // The backslash is the last character before the line break, so there is nothing for it to
    // escape.
    QTest::newRow("backslash at the end")
        << utf16File(kHead + kShelves + "\"Shelf1Name\"=\"a\\\r\n\r\n") << noEscape << 6;
    // Five bytes of Windows-1252 stand for no character.
    QByteArray regedit4 = "REGEDIT4\r\n\r\n" + kShelves.toLatin1() + "\"Shelf1Name\"=\"\x80 \x9f\"\r\n";
    // The row name shows the byte in lower-case hex and the message in upper case.
    for (const char byte : {'\x81', '\x8d', '\x8f', '\x90', '\x9d'})
        QTest::newRow(qPrintable(QStringLiteral("REGEDIT4 with byte %1").arg(uchar(byte), 0, 16)))
            << regedit4 + "\"Shelf2Name\"=\"a" + byte + "\"\r\n\r\n"
            << QStringLiteral("It is not UTF-8, so it is read as Windows-1252, where the byte 0x%1 stands for no "
                              "character.")
                   .arg(QString::number(uchar(byte), 16).toUpper())
            << 5;
    QTest::newRow("unclosed quote") << utf16File(kHead + kShelves + value + "\"Shelf2Name\"=\"Home\r\n\r\n")
                                    << "A quoted text has no closing double quote." << 7;
    // Three bytes, one short of two whole UTF-16 units.
    QTest::newRow("odd hex bytes") << utf16File(kHead + kShelves + "\"Shelf1Name\"=hex(1):61,00,00\r\n\r\n")
                                   << "The value's bytes are not whole UTF-16 characters." << 6;
    // A registry editor writes nothing after a quoted value's closing quote.
    const QString follows = QStringLiteral("Something follows the quoted value.");
    QTest::newRow("text after the quoted value")
        << utf16File(kHead + kShelves + "\"Shelf1Name\"=\"v\"junk\r\n\r\n") << follows << 6;
    QTest::newRow("a second quoted value")
        << utf16File(kHead + kShelves + value + "\"Shelf2Name\"=\"v\"\"w\"\r\n\r\n") << follows << 7;
    // A value after '=' that has no quote and no type prefix.
    QTest::newRow("unknown type") << utf16File(kHead + kShelves + "\"Shelf1Name\"=Work\r\n\r\n")
                                  << "The value is neither a quoted text nor of a known type." << 6;
    // A registry holds each key once, and each value once in its key: of two, which is meant?
    const QString shelf1 = QStringLiteral("[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Orvanta1_0\\"
                                          "cabinet0shelves]\r\n");
    QTest::newRow("a key given twice") << utf16File(kHead + kShelves + value + "\r\n" + shelf1 + value + "\r\n")
                                       << "This key was given before, on line 5." << 8;
    QTest::newRow("the program's key given twice")
        << utf16File(kHead + "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Orvanta1_0]\r\n\r\n")
        << "This key was given before, on line 3." << 5;
    QTest::newRow("a value given twice") << utf16File(kHead + kShelves + value +
                                                      "\"Shelf2Name\"=\"b\"\r\n\"SHELF1NAME\"=\"c\"\r\n\r\n")
                                         << "This value was given before in the same key, on line 6." << 8;
    QTest::newRow("a default value given twice") << utf16File(kHead + kShelves + "@=\"a\"\r\n@=\"b\"\r\n\r\n")
                                                 << "This value was given before in the same key, on line 6." << 7;
    // Half of a surrogate pair stands for no character; storing it would change it.
    const QString half =
        QStringLiteral("The value holds half of a UTF-16 surrogate pair, which stands for no character.");
    // Hex bytes pair up into little-endian UTF-16 units. Here a high surrogate is followed by an
    // ordinary unit rather than by its low half.
    QTest::newRow("a high surrogate alone, as hex")
        << utf16File(kHead + kShelves + value + "\"Shelf2Name\"=hex(1):3d,d8,61,00,00,00\r\n\r\n") << half << 7;
    QTest::newRow("a low surrogate alone, as hex")
        << utf16File(kHead + kShelves + "\"Shelf1Name\"=hex(1):61,00,00,de,00,00\r\n\r\n") << half << 6;
    QTest::newRow("a pair the wrong way round, as hex")
        << utf16File(kHead + kShelves + "\"Shelf1Name\"=hex(1):00,de,3d,d8,00,00\r\n\r\n") << half << 6;
    // A lone surrogate is put into a quoted value by patching bytes. The last "?" as UTF-16 is
    // searched from the end, so it is the one in the second value, and its two bytes are
    // overwritten with a high surrogate that then stands alone between "a" and "b".
    QByteArray loneInQuotes = utf16File(kHead + kShelves + value + "\"Shelf2Name\"=\"a?b\"\r\n\r\n");
    const qsizetype question = loneInQuotes.lastIndexOf(QByteArray("?\0", 2));
    loneInQuotes[question] = '\x3d';
    loneInQuotes[question + 1] = '\xd8';
    QTest::newRow("a high surrogate alone, quoted") << loneInQuotes << half << 7;
    QTest::newRow("value before any key")
        << utf16File(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n") + value + "\r\n")
        << "A value stands before any key." << 3;
    QString many = kHead + kShelves;
    for (int i = 0; i <= BackupReader::kMaxValues; ++i)
        many += QStringLiteral("\"Other%1\"=\"x\"\r\n").arg(i);
    QTest::newRow("too many values") << utf16File(many + "\r\n") << "It holds more than 100000 values."
                                     << 6 + BackupReader::kMaxValues;
}

// A refused file yields no backup, only the message and its line.
void TestBackupReader::refusedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QFETCH(int, line);
    const BackupReader::Reading reading = BackupReader::parse(bytes);
    QVERIFY(!reading.backup);
    QCOMPARE(reading.error, error);
    QCOMPARE(reading.line, line);
}

void TestBackupReader::valuesAtAndPastTheirLimits_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("kept");  // as it is restored
    QTest::addColumn<QString>("error"); // empty: taken
    // One setting for each kind of limit: a cabinet name, a shelf name, a location title and a
    // location path.
    const Setting cabinet = Layout::cabinetName(2);
    const Setting shelf = Layout::shelfName(1, 16);
    const Setting title = Layout::locationTitle(0, 7, 16);
    const Setting path = Layout::locationPath(0, 7, 16);
    // Splits a Setting into the section and key columns, so each row names only its setting.
    const auto row = [](const char* name, const Setting& setting, const QString& value, const QString& kept,
                        const QString& error) {
        QTest::newRow(name) << setting.section << setting.key << value << kept << error;
    };
    // Names and titles as long as their renames keep them, counted as they do; longer ones cut.
    row("cabinet name of 24", cabinet, QString(24, 'c'), QString(24, 'c'), "");
    // Too long is not an error for a name: the value is cut to 24 and kept.
    row("cabinet name of 25", cabinet, QString(25, 'c'), QString(24, 'c'), "");
    row("shelf name of 32", shelf, QString(32, 's'), QString(32, 's'), "");
    row("shelf name of 33", shelf, QString(33, 's'), QString(32, 's'), "");
    row("title of 32", title, QString(32, 't'), QString(32, 't'), "");
    // Each emoji is two UTF-16 units, so 16 of them fill 32 exactly. Of 17 emoji (34 units), the
    // cut drops a whole emoji rather than half of one, keeping 16.
    row("title of 16 emoji", title, QString::fromUtf8("😀").repeated(16), QString::fromUtf8("😀").repeated(16), "");
    row("title of 33", title, QString(33, 't'), QString(32, 't'), "");
    row("title of 17 emoji", title, QString::fromUtf8("😀").repeated(17), QString::fromUtf8("😀").repeated(16), "");
    // Never inside a character as the user sees it.
    row("title with an accent across the limit", title, QString(31, 'a') + QString::fromUtf8("e\u0301"),
        QString(31, 'a'), "");
    // However far over the limit, a title is only cut, never refused.
    row("title of a million characters", title, QString(1000000, 't'), QString(32, 't'), "");
    // A path as long as this system opens, counted in the bytes it is given to the system in.
    row("path of 4095 bytes", path, '/' + QString(4094, 'p'), '/' + QString(4094, 'p'), "");
    // A path one byte over the limit is refused, not cut, so no backup is given.
    row("path of 4096 bytes", path, '/' + QString(4095, 'p'), "",
        "The folder's path takes 4096 bytes; this system opens paths of at most 4095.");
    // Each é takes two bytes in UTF-8, so 2048 characters take 4096 bytes and are refused, though
    // they are far fewer characters than the limit.
    row("path of 2048 two-byte characters", path, QString::fromUtf8("é").repeated(2048), "",
        "The folder's path takes 4096 bytes; this system opens paths of at most 4095.");
}

void TestBackupReader::valuesAtAndPastTheirLimits()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, kept);
    QFETCH(QString, error);
    const QString file = kHead + "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Orvanta1_0\\" + section +
                         "]\r\n\"" + key + "\"=\"" + value + "\"\r\n\r\n";
    const BackupReader::Reading reading = BackupReader::parse(utf16File(file));
    QCOMPARE(reading.error, error);
    if (!error.isEmpty()) {
        QCOMPARE(reading.line, 6);
        QVERIFY(!reading.backup);
        return;
    }
    QVERIFY(reading.backup);
    // The restored value is the cut one, not the one in the file.
    QCOMPARE(reading.backup->values, QList<StoredValue>({{section, key, kept}}));
    // A Cut records the section, the key, and the lengths before and after in UTF-16 units. For 17
    // emoji that is 34 and 32.
    const QList<BackupReader::Backup::Cut> cut{
        {section, key, static_cast<int>(value.size()), static_cast<int>(kept.size())}};
    // A value kept whole is not listed as cut.
    QCOMPARE(reading.backup->cut, kept == value ? QList<BackupReader::Backup::Cut>() : cut);
}

void TestBackupReader::registryEditorExports_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<StoredValue>>("values");
    QTest::addColumn<int>("leftOut");
    // Left without its closing bracket, so both the program's key and keys below it can be built
    // from it.
    const QString root = QStringLiteral("[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Orvanta1_0");
    // What a registry editor writes: its own key casing, a default value, other types, keys beside
    // and below the program's sections, uppercase hex broken over indented lines.
    const QString body = root + "]\r\n\r\n" + root + "\\CabinetNames]\r\n\"Cabinet1Name\"=\"Home\"\r\n@=\"\"\r\n" +
                         "\"Cabinet2Name\"=\"Two\\r\\nlines\\n\\\\n\"\r\n\r\n" +
                         "[hkey_current_user\\software\\vb and vba program settings\\orvanta1_0\\cabinet0shelves]\r\n" +
                         "\"shelf2name\"=\"C:\\\\Work \\\"Q\\\"\"\r\n\"Count\"=dword:00000010\r\n" +
                         "\"Shelf3Name\"=hex(1):41,00,0D,00,0A,00,\\\r\n  42,00,00,00\r\n\r\n" + root +
                         "\\Cabinet0Shelves\\Deeper]\r\n\"Shelf4Name\"=\"no\"\r\n\r\n" + root +
                         "\\Unknown]\r\n\"Shelf5Name\"=\"no\"\r\n\"Blob\"=hex:01,02,\\\r\n  03\r\n\r\n" +
                         "[HKEY_CURRENT_USER\\Software\\Other]\r\n\"Shelf6Name\"=\"no\"\r\n\r\n";
    // Only these four are taken, stored with the program's own casing of section and key. The six
    // left out are the default value, the dword Count, Shelf4Name in the deeper key, Shelf5Name
    // and Blob in the unknown key, and Shelf6Name outside the program's key.
    const QList<StoredValue> values{{"CabinetNames", "Cabinet1Name", "Home"},
                                    {"CabinetNames", "Cabinet2Name", "Two\r\nlines\n\\n"},
                                    {"Cabinet0Shelves", "Shelf2Name", "C:\\Work \"Q\""},
                                    {"Cabinet0Shelves", "Shelf3Name", "A\r\nB"}};
    QTest::newRow("UTF-16") << utf16File(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n") + body)
                            << values << 6;
    QString regedit4 = QStringLiteral("REGEDIT4\r\n\r\n") + body;
    // Characters that Windows-1252 holds, some of them outside Latin-1, such as €.
    const QString home = QString::fromUtf8("Hôme € “Œ” – Ÿ");
    regedit4.replace(QStringLiteral("\"Home\""), '"' + home + '"');
    QList<StoredValue> ansi = values;
    ansi[0].value = home;
    // These bytes are not valid UTF-8, so the reader must fall back to Windows-1252 to get the
    // same values.
    QTest::newRow("REGEDIT4, Windows-1252") << QByteArray(QStringEncoder("windows-1252").encode(regedit4)) << ansi << 6;
    // The same text in UTF-8 with bare line feeds. The reader must tell it apart from Windows-1252
    // and accept LF alone.
    QTest::newRow("REGEDIT4, UTF-8, LF only")
        << regedit4.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8() << ansi << 6;
}

// A registry editor's export carries no check line, so the backup is taken but left unchecked.
void TestBackupReader::registryEditorExports()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<StoredValue>, values);
    QFETCH(int, leftOut);
    const BackupReader::Reading reading = BackupReader::parse(bytes);
    QCOMPARE(reading.error, QString());
    QVERIFY(reading.backup);
    QCOMPARE(reading.backup->values, values);
    QCOMPARE(reading.backup->leftOut, leftOut);
    QCOMPARE(reading.backup->checked, BackupReader::Backup::Checked::Unchecked);
}

// A backup of the program's, imported into Wine's regedit and exported again: every value comes
// back as it was, but for what the editor itself changed.
void TestBackupReader::backupThroughWineRegedit_data()
{
    QTest::addColumn<QString>("file");
    // Keyed by value name alone. Every name listed here holds its cabinet, shelf and location, so
    // no two sections share one.
    QTest::addColumn<Changes>("changed"); // "key" -> what the editor made of it
    // It ends a text at its first zero character.
    const Changes cut{{"Cabinet0Shelf3Location2Title", "nul"}, {"Cabinet0Shelf3Location2Path", "/srv/nul"}};
    QTest::newRow("UTF-16") << "wine-regedit-export.reg" << cut;
    // Windows-1252 holds € œ ’ – — … ‰ Ÿ and all of Latin-1, but no CJK, emoji or C1 control.
    Changes ansi = cut;
    // The REGEDIT4 export also turns every character Windows-1252 lacks into '?', one for each
    // UTF-16 unit, so an emoji becomes two.
    ansi.insert({{"Cabinet0Shelf2Location4Title", "??????"},
                 {"Cabinet0Shelf2Location4Path", "/srv/??????"},
                 {"Cabinet0Shelf2Location5Title", "emoji ?? here"},
                 {"Cabinet0Shelf2Location5Path", "/srv/emoji ?? here"},
                 {"Cabinet0Shelf3Location3Title", "C1 ??? end"},
                 {"Cabinet0Shelf3Location3Path", "/srv/C1 ??? end"}});
    QTest::newRow("REGEDIT4") << "wine-regedit4-export.reg" << ansi;
}

// The program's own backup is read first, as the values before the round trip. The file the editor
// wrote must then give the same values, except those listed in the row.
void TestBackupReader::backupThroughWineRegedit()
{
    QFETCH(QString, file);
    QFETCH(Changes, changed);
    // The files hold three titles of 37, 209 and 311 characters, longer than a title can be, as an
    // earlier import took them: they are cut to 32, and said to be.
    const QList<BackupReader::Backup::Cut> cut{{"Cabinet0Shelf2Locations", "Cabinet0Shelf2Location7Title", 37, 32},
                                               {"Cabinet0Shelf4Locations", "Cabinet0Shelf4Location5Title", 209, 32},
                                               {"Cabinet0Shelf4Locations", "Cabinet0Shelf4Location6Title", 311, 32}};
    const BackupReader::Reading ours = BackupReader::parse(fixture("orvanta-backup.reg"));
    QCOMPARE(ours.error, QString());
    QVERIFY(ours.backup);
    QCOMPARE(ours.backup->cut, cut);
    QCOMPARE(ours.backup->checked, BackupReader::Backup::Checked::Unchecked);
    QList<StoredValue> expected = ours.backup->values;
    // The fixture holds 69 values; a smaller count would mean some were lost in reading.
    QCOMPARE(expected.size(), 69);
    // changed.value falls back to the value itself, so only the listed keys take the editor's
    // form.
    for (StoredValue& value : expected)
        value.value = changed.value(value.key, value.value);

    const BackupReader::Reading theirs = BackupReader::parse(fixture(file));
    QCOMPARE(theirs.error, QString());
    QVERIFY(theirs.backup);
    QCOMPARE(theirs.backup->values, expected);
    QCOMPARE(theirs.backup->leftOut, 0);
    QCOMPARE(theirs.backup->cut, cut);

    // Restored key for key.
    StoreRig rig;
    // replaceCabinets returns no error on success, and the message of the failure otherwise.
    QCOMPARE(BackupReader::replaceCabinets(*rig.store, theirs.backup->values), std::nullopt);
    for (const StoredValue& value : expected) {
        // Only cabinet sections are compared on disk, since a replace keeps the store's own
        // start-up values rather than the backup's.
        if (Layout::isCabinetSection(value.section))
            QCOMPARE(rig.onDisk(value.section, value.key), value.value);
    }
}

void TestBackupReader::cutAtAnySectionBoundaryIsRefused()
{
    StoreRig rig;
    fill(rig);
    // The number of values the export was written with, which is what its check line counts.
    const int total = static_cast<int>(rig.store->readAll().size());
    const QString text = wideText(exported(*rig.store));
    // Every key line but the first follows the blank line's line break, so this finds the start of
    // each key.
    const QString header = QStringLiteral("\r\n[HKEY_CURRENT_USER\\");
    int cuts = 0;
    // Each cut just before a key's line, from the second on: the first is the program's own key,
    // before which the file holds no value at all.
    for (qsizetype at = text.indexOf(header); at >= 0; at = text.indexOf(header, at + 1)) {
        // The kept part ends with the blank line, so it is well-formed and only the check line can
        // show that sections are missing.
        const QString kept = text.first(at + 2);
        // Counts the value lines kept; each begins with a double quote right after a line break.
        // With none kept, the cut lies before the first section and is skipped.
        const int values = static_cast<int>(kept.count(QStringLiteral("\r\n\"")));
        if (values == 0)
            continue;
        ++cuts;
        const BackupReader::Reading reading = BackupReader::parse(utf16File(kept));
        QVERIFY2(!reading.backup, qPrintable(QString::number(values)));
        QCOMPARE(reading.error, QStringLiteral("This backup is incomplete: it holds %1 of the %2 values it was written "
                                               "with.")
                                    .arg(values)
                                    .arg(total));
        // Missing values lie on no line, so the line is 0 and the reading is flagged incomplete.
        QCOMPARE(reading.line, 0);
        QVERIFY(reading.incomplete);
    }
    // Sixteen sections, the start-up one among them, and a cut before each but the first.
    QCOMPARE(cuts, 15);
    // The whole file, for contrast.
    const BackupReader::Reading whole = BackupReader::parse(utf16File(text));
    // The same text uncut parses and is found whole, so the refusals above come from the cuts
    // alone.
    QVERIFY(whole.backup);
    QCOMPARE(whole.backup->checked, BackupReader::Backup::Checked::Whole);
}

void TestBackupReader::changedValuesAreNamed_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("differing");
    QTest::addColumn<QStringList>("names");
    // "Shelf 2" is the name of shelf 2 in each of the three cabinets, so replacing it changes
    // three values.
    QTest::newRow("a byte in a quoted value")
        << "\"Shelf 2\""
        << "\"Shelf 3\"" << 3
        << QStringList{"Cabinet0Shelves\\Shelf2Name", "Cabinet1Shelves\\Shelf2Name", "Cabinet2Shelves\\Shelf2Name"};
    QTest::newRow("a byte in a value over lines")
        << "=hex(1):2f,00,73,00"
        << "=hex(1):2f,00,74,00" << 1 << QStringList{"Cabinet1Shelf2Locations\\Cabinet1Shelf2Location3Path"};
    // The value of the key that the backup leaves out is still covered by the check.
    QTest::newRow("a value of a key left out")
        << "\"kept as it is\""
        << "\"kept as it was\"" << 1 << QStringList{"Cabinet2Shelf9Locations\\SomethingNew"};
    // An added value counts as one differing and is named.
    QTest::newRow("a value added") << "\"SomethingNew\""
                                   << "\"Other\"=\"x\"\r\n\"SomethingNew\"" << 1
                                   << QStringList{"Cabinet2Shelf9Locations\\Other"};
    // Dropping the left-out value and adding another still counts one, naming only the added
    // value.
    QTest::newRow("a value taken out, another added")
        << "\"SomethingNew\"=\"kept as it is\""
        << "\"Other\"=\"x\"" << 1 << QStringList{"Cabinet2Shelf9Locations\\Other"};
    // 3 cabinets × 3 shelves × 2 locations give 18 titles. The names stop at five, the first in
    // file order.
    QTest::newRow("every title") << "\"Title "
                                 << "\"Titel " << 18
                                 << QStringList{"Cabinet0Shelf1Locations\\Cabinet0Shelf1Location1Title",
                                                "Cabinet0Shelf1Locations\\Cabinet0Shelf1Location2Title",
                                                "Cabinet0Shelf2Locations\\Cabinet0Shelf2Location1Title",
                                                "Cabinet0Shelf2Locations\\Cabinet0Shelf2Location2Title",
                                                "Cabinet0Shelf3Locations\\Cabinet0Shelf3Location1Title"};
}

void TestBackupReader::changedValuesAreNamed()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, differing);
    QFETCH(QStringList, names);
    StoreRig rig;
    fill(rig);
    QString text = wideText(exported(*rig.store));
    // Makes sure the row's text occurs in the export, so the replace really changes it.
    QVERIFY(text.contains(from));
    text.replace(from, to);
    const BackupReader::Reading reading = BackupReader::parse(utf16File(text));
    QCOMPARE(reading.error, QString());
    QVERIFY(reading.backup);
    // A file that differs from its check line is still read, with the differences counted and
    // named rather than refused.
    QCOMPARE(reading.backup->checked, BackupReader::Backup::Checked::Differs);
    QCOMPARE(reading.backup->differing, differing);
    QCOMPARE(reading.backup->differingNames, names);
}

// A registry editor may give the keys, and the values in them, in an order of its own and in its
// own case: the values are checked all the same.
void TestBackupReader::reorderedFileStillChecks()
{
    StoreRig rig;
    fill(rig);
    const QString text = wideText(exported(*rig.store));
    // Splits the export at blank lines into blocks. The text ends with a blank line, so the last
    // block is empty and is dropped.
    QStringList blocks = text.split(QStringLiteral("\r\n\r\n"));
    QVERIFY(blocks.size() > 5);
    QCOMPARE(blocks.takeLast(), QString());
    // The header and the first key's block stay at the front. Every later key block is reversed in
    // order, and the values within each block are reversed too.
    QString head = blocks.takeFirst();
    head += "\r\n\r\n" + blocks.takeFirst();
    std::reverse(blocks.begin(), blocks.end());
    for (QString& block : blocks) {
        QStringList lines = block.split(QStringLiteral("\r\n"));
        // The key line is upper-cased, which registry keys allow.
        const QString key = lines.takeFirst().toUpper();
        // Whole values, their continuation lines with them.
        QStringList values;
        // Lines that begin with a space continue a hex value. They are joined to it so a value
        // moves as a whole.
        for (const QString& line : std::as_const(lines)) {
            if (line.startsWith(' '))
                values.last() += "\r\n" + line;
            else
                values.append(line);
        }
        std::reverse(values.begin(), values.end());
        block = key + "\r\n" + values.join(QStringLiteral("\r\n"));
    }
    const QString reordered = head + "\r\n\r\n" + blocks.join(QStringLiteral("\r\n\r\n")) + "\r\n\r\n";
    QVERIFY(reordered != text);
    // Only order and case changed, so the length is the same.
    QCOMPARE(reordered.size(), text.size());
    const BackupReader::Reading reading = BackupReader::parse(utf16File(reordered));
    QCOMPARE(reading.error, QString());
    QVERIFY(reading.backup);
    QCOMPARE(reading.backup->checked, BackupReader::Backup::Checked::Whole);
    // One fewer, because the value of the key that fill added outside Layout is left out of the
    // backup.
    QCOMPARE(reading.backup->values.size(), rig.store->readAll().size() - 1);
}

void TestBackupReader::damagedCheckLineIsRefused_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("line");
    const QString damaged = QStringLiteral("The line that checks the backup is damaged.");
    // The count on the check line is made not a number.
    QTest::newRow("count not a number") << " values,"
                                        << "x values," << damaged << 3;
    QTest::newRow("digest too short") << ", tags"
                                      << "0, tags" << damaged << 3;
    // A digit put before the count makes it disagree with the rest of the line.
    QTest::newRow("a count unlike its tags") << "check: "
                                             << "check: 1" << damaged << 3;
    QTest::newRow("given twice") << "\r\n[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Orvanta1_0]\r\n"
                                 << "<twice>"
                                 << "The line that checks the backup was given before, on line 3." << 4;
}

void TestBackupReader::damagedCheckLineIsRefused()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, error);
    QFETCH(int, line);
    StoreRig rig;
    // One saved value gives the export something to check.
    rig.store->save(Layout::cabinetName(0), QStringLiteral("Home"));
    QString text = wideText(exported(*rig.store));
    // The check line is the third line of the export, confirmed by its prefix.
    const QString checkLine = text.split(QStringLiteral("\r\n"))[2];
    QVERIFY(checkLine.startsWith(BackupExport::kCheckPrefix));
    QVERIFY(text.contains(from));
    text.replace(from, to == "<twice>" ? "\r\n" + checkLine + from : to);
    const BackupReader::Reading reading = BackupReader::parse(utf16File(text));
    QVERIFY(!reading.backup);
    QCOMPARE(reading.error, error);
    QCOMPARE(reading.line, line);
}

void TestBackupReader::foreignHome_data()
{
    QTest::addColumn<QStringList>("paths");
    // The home the paths should be found to come from, or empty when none is.
    QTest::addColumn<QString>("foreign");
    // Folders under <dir>/bob exist; bob is this user.
    QTest::newRow("all under alice") << QStringList{"alice/Docs", "alice/Music", "alice"} << "alice";
    // Two of three under alice is enough; the absolute path stays as it is.
    QTest::newRow("most under alice") << QStringList{"alice/Docs", "alice/Music", "/nowhere/x"} << "alice";
    // alice2 is another home: only what lies under alice itself moves.
    QTest::newRow("a home whose name begins alike")
        << QStringList{"alice/Docs", "alice/Music", "alice2/Docs", "alice"} << "alice";
    // Most of these folders exist here, so nothing is moved.
    QTest::newRow("most exist") << QStringList{"alice/Docs", "bob/Docs", "bob/Music"} << "";
    // Missing folders under this user's own home name no foreign home.
    QTest::newRow("missing under this home") << QStringList{"bob/Gone", "bob/Lost"} << "";
    // One path per home leaves no single home to move from.
    QTest::newRow("spread over homes") << QStringList{"alice/Docs", "carol/Docs", "dave/Docs"} << "";
    QTest::newRow("outside any home") << QStringList{"/nowhere/a", "/nowhere/b"} << "";
}

// Builds paths under a temporary folder in which only bob/Docs and bob/Music exist, asks which
// home they came from, and moves them into bob.
void TestBackupReader::foreignHome()
{
    QFETCH(QStringList, paths);
    QFETCH(QString, foreign);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("bob/Docs") && QDir(dir.path()).mkpath("bob/Music"));
    const QString home = dir.filePath("bob");
    QList<StoredValue> values;
    for (int l = 0; l < paths.size(); ++l) {
        // Paths starting with '/' are taken as they are; the others lie under the temporary
        // folder.
        const QString path = paths[l].startsWith('/') ? paths[l] : dir.filePath(paths[l]);
        const Setting setting = Layout::locationPath(1, 2, l + 1);
        values.append({setting.section, setting.key, path});
    }
    // Only the backup's folders that exist on this machine are passed to foreignHome.
    QSet<QString> here;
    for (const QString& folder : BackupReader::folders(values)) {
        if (QFileInfo(folder).isDir())
            here.insert(folder);
    }
    const QString found = BackupReader::foreignHome(values, home, here);
    QCOMPARE(found, foreign.isEmpty() ? QString() : dir.filePath(foreign));
    if (foreign.isEmpty())
        return;
    // movedHome puts the home given for the found one, keeping paths outside it as they were.
    const QList<StoredValue> moved = BackupReader::movedHome(values, found, home);
    for (int l = 0; l < paths.size(); ++l) {
        // The pattern replaces "alice" only before a '/' or at the end, so "alice2/Docs" stays.
        const QString expected =
            paths[l].startsWith('/')
                ? paths[l]
                : dir.filePath(QString(paths[l]).replace(QRegularExpression("^alice(?=/|$)"), "bob"));
        QCOMPARE(moved[l].value, expected);
    }
}

void TestBackupReader::replaceKeepsStartupAndDropsWhatTheBackupLacks()
{
    StoreRig rig;
    rig.put("Startup", "BackupPath", "/here");
    rig.put("Startup", "AuthorizedUserID", "hash-here");
    rig.put("CabinetNames", "Cabinet2Name", "Old");
    rig.put("Cabinet1Shelf4Locations", "Cabinet1Shelf4Location2Path", "/old");
    const QList<StoredValue> backup{{"Startup", "AuthorizedUserID", "hash-there"},
                                    {"Startup", "BackupPath", "/there"},
                                    {"CabinetNames", "Cabinet1Name", "New"},
                                    {"CabinetSettings", "DefaultCabinet", "2"}};
    QCOMPARE(BackupReader::replaceCabinets(*rig.store, backup), std::nullopt);
    // The store's own start-up values stay and the backup's are ignored. The old cabinet values
    // that the backup lacks are gone, and Startup/Signature=SettingsSaved is written by the
    // replace.
    QCOMPARE(rig.contents(), QStringLiteral("CabinetNames/Cabinet1Name=New\nCabinetSettings/DefaultCabinet=2\n"
                                            "Startup/AuthorizedUserID=hash-here\nStartup/BackupPath=/here\n"
                                            "Startup/Signature=SettingsSaved"));
}

void TestBackupReader::everyFailedWriteLeavesTheStoreAsItWas()
{
    StoreRig rig;
    rig.put("CabinetNames", "Cabinet1Name", "Old");
    rig.put("Cabinet0Shelves", "Shelf1Name", "Old shelf");
    const QString before = rig.contents();
    const QList<StoredValue> backup{{"CabinetNames", "Cabinet1Name", "New"},
                                    {"Cabinet0Shelf1Locations", "Cabinet0Shelf1Location1Path", "/new"}};
    // Fails the k-th write for k = 1, 2 and on. Once a run makes fewer than k writes, none of them
    // failed and the replace finished.
    for (int k = 1;; ++k) {
        rig.failWriteNumber(k);
        const std::optional<QString> error = BackupReader::replaceCabinets(*rig.store, backup);
        if (rig.writePlan.writes < k) {
            QCOMPARE(error, std::nullopt);
            // By then more than 50 failure points have each been tried.
            QVERIFY(k > 50);
            break;
        }
        // Each failed write gives an error carrying the backend's message and leaves the store as
        // it was before the replace.
        QVERIFY2(error && error->contains(FailingBackend::kError), qPrintable(QString::number(k)));
        QCOMPARE(rig.contents(), before);
    }
}

// Runs the test class without a GUI application.
ORVANTA_TEST_GUILESS_MAIN(TestBackupReader)
#include "tst_backupreader.moc"
