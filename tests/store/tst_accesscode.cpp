// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreRig.h"
#include "TestMain.h"

#include "store/AccessCode.h"

#include <QTest>
#include <QThread>

#include <initializer_list>

namespace {

// Checks the two forms in which the access code is kept: the older scrambled form, through fixed
// scramble and unscramble results worked out by hand, and the salted argon2id hash the store holds
// now. The data-driven slots pair each input with the form it must give. The store-backed slots
// build a StoreRig, reopen it before reading back, and look at the stored Startup AuthorizedUserID
// value. The last slot also pins how check runs the work passed beside it, and how it turns a
// right code in the older form into a hash.
const QString kCode = QStringLiteral("Secret12");

// A stored value from its character codes, as worked out by hand: the first code doubled, then each
// code plus the one before it.
QString codes(std::initializer_list<char16_t> units)
{
    // QChar holds one UTF-16 unit, as char16_t does, so the list's units become the string's
    // characters one for one, with the unit count as the length.
    return QString(reinterpret_cast<const QChar*>(units.begin()), static_cast<qsizetype>(units.size()));
}

// kCode in the older scrambled form.
const QString kScrambledCode = codes({166, 184, 200, 213, 215, 217, 165, 99});

} // namespace

// The forms in which the access code is kept.
class TestAccessCode : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scramblingGivesTheKnownForm_data();
    void scramblingGivesTheKnownForm();
    void unscrambling_data();
    void unscrambling();
    void isPlainAscii_data();
    void isPlainAscii();
    void storedIsTheHashNeverTheCode();
    void registeringStoresTheHashAndTheCabinets();
    void checkRunsTheWorkGivenBesideIt_data();
    void checkRunsTheWorkGivenBesideIt();
};

// The simple rows show the rule by hand: "A" (65) doubles to 130; "!" (33) gives 66 ("B") first
// and 33 + 33 = 66 after it; "~" (126) gives 252 throughout. An empty code scrambles to an empty
// string.
void TestAccessCode::scramblingGivesTheKnownForm_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("stored");
    QTest::newRow("8 letters and digits") << kCode << kScrambledCode;
    QTest::newRow("lowest printable") << QStringLiteral("!!!!!!!!") << QStringLiteral("BBBBBBBB");
    QTest::newRow("highest printable, 32 long") << QString(32, QLatin1Char('~')) << QString(32, QChar(252));
    QTest::newRow("punctuation") << QStringLiteral("a\"b'c\\d=e,f;g[h]$%")
                                 << codes({194, 131, 132, 137, 138, 191, 192, 161, 162, 145, 146, 161, 162, 194, 195,
                                           197, 129, 73});
    QTest::newRow("control characters") << QStringLiteral("\t\x01\x7f"
                                                          "abcdefg")
                                        << codes({18, 10, 128, 224, 195, 197, 199, 201, 203, 205});
    // The euro sign, outside Latin-1, scrambles as if it were ?, so only the second and third
    // stored codes differ from those of kCode.
    QTest::newRow("character beyond Latin-1 counts as ?")
        << QStringLiteral("S€cret12") << codes({166, 146, 162, 213, 215, 217, 165, 99});
    QTest::newRow("one character") << QStringLiteral("A") << codes({130});
    QTest::newRow("empty") << QString() << QString();
}

void TestAccessCode::scramblingGivesTheKnownForm()
{
    QFETCH(QString, code);
    QFETCH(QString, stored);
    QCOMPARE(AccessCode::scramble(code), stored);
    // The code it was made from reads it back, but for what Latin-1 cannot hold.
    if (code.contains(QChar(0x20AC)))
        return;
    // With the code itself as the key, unscrambling must give the code back with nothing out of
    // range.
    const AccessCode::Unscrambled back = AccessCode::unscramble(stored, code);
    QCOMPARE(back.text, code);
    QVERIFY(!back.outOfRange);
}

void TestAccessCode::unscrambling_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("decoded");
    QTest::addColumn<bool>("outOfRange");
    // A key with extra characters past the stored length, or one short by its last character,
    // still decodes the whole code.
    QTest::newRow("right code") << kScrambledCode << kCode << kCode << false;
    QTest::newRow("right code plus one") << kScrambledCode << QStringLiteral("Secret123") << kCode << false;
    QTest::newRow("right code minus its last") << kScrambledCode << QStringLiteral("Secret1") << kCode << false;
    // Past its end the key starts again from its first character.
    QTest::newRow("key two short") << kScrambledCode << QStringLiteral("Secret")
                                   << codes({83, 101, 99, 114, 101, 116, 49, 16}) << false;
    QTest::newRow("key five short") << kScrambledCode << QStringLiteral("Sec")
                                    << codes({83, 101, 99, 114, 132, 134, 82, 16}) << false;
    QTest::newRow("first letter in another case")
        << kScrambledCode << QStringLiteral("secret12") << QStringLiteral("3Ecret12") << false;
    // "!abcdefg" stored; B is 66, twice the 33 of "!": nothing is left to decode.
    QTest::newRow("first key code twice the code's")
        << codes({66, 130, 195, 197, 199, 201, 203, 205}) << QStringLiteral("Babcdefg") << QString() << true;
    // Once a character falls out of range, only a leading part of the code is returned and
    // outOfRange is set.
    QTest::newRow("out of range halfway")
        << QStringLiteral("BBBBBBBB") << QStringLiteral("!!!~!!!!") << QStringLiteral("!!!!") << true;
    QTest::newRow("key character beyond the code page counts as ?")
        << kScrambledCode << QStringLiteral("S€cret12") << QStringLiteral("Se\u0089ret12") << false;
}

void TestAccessCode::unscrambling()
{
    QFETCH(QString, stored);
    QFETCH(QString, key);
    QFETCH(QString, decoded);
    QFETCH(bool, outOfRange);
    const AccessCode::Unscrambled result = AccessCode::unscramble(stored, key);
    QCOMPARE(result.text, decoded);
    QCOMPARE(result.outOfRange, outOfRange);
}

void TestAccessCode::isPlainAscii_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plain");
    // Empty text does not count as plain ASCII; code 127 still does, code 128 does not.
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("printable") << QStringLiteral("Abc 123 ~!") << true;
    QTest::newRow("code 127") << QStringLiteral("abc\x7f") << true;
    QTest::newRow("code 128 last") << QString::fromLatin1("abcdefg\x80") << false;
    QTest::newRow("accented letter") << QStringLiteral("Secrét12") << false;
    QTest::newRow("beyond Latin-1") << QStringLiteral("密码密码密码密码") << false;
}

void TestAccessCode::isPlainAscii()
{
    QFETCH(QString, text);
    QFETCH(bool, plain);
    QCOMPARE(AccessCode::isPlainAscii(text), plain);
}

void TestAccessCode::storedIsTheHashNeverTheCode()
{
    // Reopening before the read means the value checked is the one the store read back, not one
    // held from the write.
    StoreRig rig;
    QVERIFY(AccessCode::storeHash(*rig.store, kCode));
    rig.reopen();
    const QString stored = storedText(*rig.store, "Startup", "AuthorizedUserID");
    QVERIFY2(stored.startsWith(QLatin1String("$argon2id$")), qPrintable(stored));
    QVERIFY(AccessCode::verifyHash(stored, kCode));
    QVERIFY(!AccessCode::verifyHash(stored, QStringLiteral("secret12")));
    QVERIFY(!AccessCode::verifyHash(stored, kCode + QLatin1Char(' ')));
    // Salted: the same code never gives the same stored value twice.
    QVERIFY(*AccessCode::hash(kCode) != stored);
    // Neither the code nor its scrambled form may appear anywhere in the file's bytes.
    const QByteArray file = rig.fileBytes();
    QVERIFY(!file.contains(kCode.toUtf8()));
    QVERIFY(!file.contains(kScrambledCode.toUtf8()));
}

void TestAccessCode::registeringStoresTheHashAndTheCabinets()
{
    // registerNew stores the hash and the Startup signature, and leaves Temp empty in each of the
    // three cabinets. remove then clears AuthorizedUserID, so isSetUp is false again after a
    // reopen.
    StoreRig rig;
    QVERIFY(!AccessCode::isSetUp(*rig.store));
    QCOMPARE(AccessCode::registerNew(*rig.store, kCode), AccessCode::Registration::Stored);
    rig.reopen();
    QVERIFY(AccessCode::isSetUp(*rig.store));
    QVERIFY(AccessCode::check(*rig.store, kCode).right);
    QCOMPARE(rig.onDisk("Startup", "Signature"), QStringLiteral("SettingsSaved"));
    for (const char* cabinet : {"Cabinet0", "Cabinet1", "Cabinet2"})
        QCOMPARE(rig.onDisk(QLatin1String(cabinet), "Temp"), QString());

    QVERIFY(AccessCode::remove(*rig.store));
    rig.reopen();
    QVERIFY(!AccessCode::isSetUp(*rig.store));
    QCOMPARE(rig.onDisk("Startup", "AuthorizedUserID"), QString());
}

void TestAccessCode::checkRunsTheWorkGivenBesideIt_data()
{
    QTest::addColumn<bool>("scrambled"); // the older form stored
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("right");
    QTest::newRow("hash, right") << false << kCode << true;
    QTest::newRow("hash, wrong") << false << QStringLiteral("Secret13") << false;
    QTest::newRow("older form, right") << true << kCode << true;
    QTest::newRow("older form, wrong") << true << QStringLiteral("Secret13") << false;
}

void TestAccessCode::checkRunsTheWorkGivenBesideIt()
{
    QFETCH(bool, scrambled);
    QFETCH(QString, typed);
    QFETCH(bool, right);
    // Each row starts from a store holding either the scrambled form of kCode, put in directly, or
    // its hash, so the typed code is checked against one form at a time.
    StoreRig rig;
    if (scrambled)
        rig.put("Startup", "AuthorizedUserID", kScrambledCode);
    else
        QVERIFY(AccessCode::storeHash(*rig.store, kCode));
    // The work records the thread it runs on, so the test sees both how many times and where it
    // ran, for right and wrong codes alike.
    QList<QThread*> ranOn;
    const AccessCode::Verdict verdict =
        AccessCode::check(*rig.store, typed, [&ranOn] { ranOn.append(QThread::currentThread()); });
    QCOMPARE(verdict.right, right);
    // Once, on the caller's thread.
    QCOMPARE(ranOn, QList<QThread*>{QThread::currentThread()});
    // The older form of a right code became its hash all the same.
    const QString stored = rig.onDisk("Startup", "AuthorizedUserID");
    // A wrong code against the older form leaves the scrambled value as it was; every other row
    // ends with a hash stored.
    QCOMPARE(stored.startsWith(QLatin1String("$argon2id$")), !scrambled || right);
}

ORVANTA_TEST_GUILESS_MAIN(TestAccessCode)
#include "tst_accesscode.moc"
