// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreRig.h"
#include "TestMain.h"

#include "store/AccessCode.h"

#include <QTest>
#include <QThread>

namespace {

const QString kCode = QStringLiteral("Secret12");

} // namespace

// The forms in which the access code is kept.
class TestAccessCode : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scramblingRoundTrips_data();
    void scramblingRoundTrips();
    void unscrambling_data();
    void unscrambling();
    void isPlainAscii_data();
    void isPlainAscii();
    void storedIsTheHashNeverTheCode();
    void registeringStoresTheHashAndTheCabinets();
    void checkRunsTheWorkGivenBesideIt_data();
    void checkRunsTheWorkGivenBesideIt();
};

void TestAccessCode::scramblingRoundTrips_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("8 letters and digits") << kCode;
    QTest::newRow("lowest printable") << QStringLiteral("!!!!!!!!");
    QTest::newRow("highest printable, 32 long") << QString(32, QLatin1Char('~'));
    QTest::newRow("punctuation") << QStringLiteral("a\"b'c\\d=e,f;g[h]$%");
    QTest::newRow("control characters") << QStringLiteral("\t\x01\x7f"
                                                          "abcdefg");
}

void TestAccessCode::scramblingRoundTrips()
{
    QFETCH(QString, code);
    const QString stored = AccessCode::scramble(code);
    QCOMPARE(stored.size(), code.size());
    QCOMPARE(stored[0].unicode(), 2 * code[0].unicode());
    for (qsizetype i = 1; i < code.size(); ++i)
        QCOMPARE(stored[i].unicode(), code[i - 1].unicode() + code[i].unicode());
    const AccessCode::Unscrambled back = AccessCode::unscramble(stored, code);
    QCOMPARE(back.text, code);
    QVERIFY(!back.outOfRange);
}

void TestAccessCode::unscrambling_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("decoded");
    QTest::addColumn<bool>("outOfRange");
    QTest::newRow("right code") << kCode << kCode << kCode << false;
    QTest::newRow("right code plus one") << kCode << QStringLiteral("Secret123") << kCode << false;
    QTest::newRow("right code minus its last") << kCode << QStringLiteral("Secret1") << kCode << false;
    QTest::newRow("first letter in another case")
        << kCode << QStringLiteral("secret12") << QStringLiteral("3Ecret12") << false;
    QTest::newRow("first key code twice the code's")
        << QStringLiteral("!abcdefg") << QStringLiteral("Babcdefg") << QString() << true;
    QTest::newRow("out of range halfway")
        << QStringLiteral("!!!!!!!!") << QStringLiteral("!!!~!!!!") << QStringLiteral("!!!!") << true;
    QTest::newRow("key character beyond the code page counts as ?")
        << kCode << QStringLiteral("S€cret12") << QStringLiteral("Se\u0089ret12") << false;
}

void TestAccessCode::unscrambling()
{
    QFETCH(QString, code);
    QFETCH(QString, key);
    QFETCH(QString, decoded);
    QFETCH(bool, outOfRange);
    const AccessCode::Unscrambled result = AccessCode::unscramble(AccessCode::scramble(code), key);
    QCOMPARE(result.text, decoded);
    QCOMPARE(result.outOfRange, outOfRange);
}

void TestAccessCode::isPlainAscii_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plain");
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
    const QByteArray file = rig.fileBytes();
    QVERIFY(!file.contains(kCode.toUtf8()));
    QVERIFY(!file.contains(AccessCode::scramble(kCode).toUtf8()));
}

void TestAccessCode::registeringStoresTheHashAndTheCabinets()
{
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
    StoreRig rig;
    if (scrambled)
        rig.put("Startup", "AuthorizedUserID", AccessCode::scramble(kCode));
    else
        QVERIFY(AccessCode::storeHash(*rig.store, kCode));
    QList<QThread*> ranOn;
    const AccessCode::Verdict verdict =
        AccessCode::check(*rig.store, typed, [&ranOn] { ranOn.append(QThread::currentThread()); });
    QCOMPARE(verdict.right, right);
    // Once, on the caller's thread.
    QCOMPARE(ranOn, QList<QThread*>{QThread::currentThread()});
    // The older form of a right code became its hash all the same.
    const QString stored = rig.onDisk("Startup", "AuthorizedUserID");
    QCOMPARE(stored.startsWith(QLatin1String("$argon2id$")), !scrambled || right);
}

ORVANTA_TEST_GUILESS_MAIN(TestAccessCode)
#include "tst_accesscode.moc"
