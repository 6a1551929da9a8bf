// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/AccessCode.h"

#include "store/Layout.h"
#include "store/SettingsStore.h"

#include <QByteArray>

#include <sodium.h>

#include <system_error>
#include <thread>

namespace {

// Characters become codes through Latin-1 in both directions; a character it cannot hold codes
// as "?", as QString::toLatin1 would have it.
int charCode(QChar c)
{
    return c.unicode() <= 0xFF ? c.unicode() : '?';
}

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The code's bytes for the hash; wiped by the destructor.
class SecretBytes {
public:
    explicit SecretBytes(const QString& text) : m_bytes(text.toUtf8()) {}
    ~SecretBytes() { sodium_memzero(m_bytes.data(), static_cast<size_t>(m_bytes.size())); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    const char* data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

} // namespace

namespace AccessCode {

QString scramble(const QString& code)
{
    const qsizetype n = code.size();
    QString result;
    result.reserve(n);
    qsizetype j = 1;
    for (qsizetype i = 1; i <= n; ++i) {
        if (j > n)
            j = 1;
        const int sum = charCode(code[j - 1]) + charCode(code[i - 1]);
        result.append(QChar(static_cast<char16_t>(sum)));
        j = i;
    }
    return result;
}

Unscrambled unscramble(const QString& stored, const QString& key)
{
    const qsizetype n = stored.size();
    const qsizetype m = key.size();
    Unscrambled result;
    result.text.reserve(n);
    qsizetype j = 1;
    for (qsizetype i = 1; i <= n; ++i) {
        if (j > m)
            j = 1;
        const int d = charCode(stored[i - 1]) - charCode(key[j - 1]);
        if (d < 1 || d > 255) {
            result.outOfRange = true;
            break;
        }
        result.text.append(QChar(static_cast<char16_t>(d)));
        j = i;
    }
    return result;
}

bool isPlainAscii(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c.unicode() > 127)
            return false;
    }
    return true;
}

bool isHash(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

std::optional<QString> hash(const QString& code)
{
    if (!sodiumReady())
        return std::nullopt;
    const SecretBytes bytes(code);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.data(), bytes.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::nullopt; // out of memory
    return QString::fromLatin1(out);
}

bool verifyHash(const QString& storedHash, const QString& code)
{
    if (!sodiumReady())
        return false;
    const QByteArray text = storedHash.toLatin1();
    // A damaged or foreign value simply does not verify; one asking for other costs than ours is
    // foreign too, and checking it could hold the window for as long as it likes.
    if (crypto_pwhash_str_needs_rehash(text.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                       crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return false;
    const SecretBytes bytes(code);
    return crypto_pwhash_str_verify(text.constData(), bytes.data(), bytes.size()) == 0;
}

bool isSetUp(const SettingsStore& store)
{
    return !store.read(Layout::authorizedUserId()).isEmpty();
}

Registration registerNew(SettingsStore& store, const QString& code)
{
    const std::optional<QString> hashed = hash(code);
    if (!hashed)
        return Registration::HashFailed;
    SettingsStore::Transaction transaction(store);
    store.save(Layout::authorizedUserId(), *hashed);
    store.markSettingsSaved();
    for (int c = 0; c < Layout::kCabinets; ++c)
        store.save(Layout::cabinetTemp(c), QString());
    return transaction.commit() ? Registration::Stored : Registration::WriteFailed;
}

bool storeHash(SettingsStore& store, const QString& code)
{
    const std::optional<QString> hashed = hash(code);
    if (!hashed || !store.save(Layout::authorizedUserId(), *hashed))
        return false;
    // The older form gives the code away: nothing of it may stay behind.
    store.eraseOverwritten();
    return true;
}

bool remove(SettingsStore& store)
{
    SettingsStore::Transaction transaction(store);
    store.save(Layout::authorizedUserId(), QString());
    store.markSettingsSaved();
    if (!transaction.commit())
        return false;
    store.eraseOverwritten();
    return true;
}

Verdict check(SettingsStore& store, const QString& typed, const std::function<void()>& meanwhile)
{
    const QString stored = store.read(Layout::authorizedUserId());
    if (isHash(stored) && meanwhile) {
        bool right = false;
        {
            std::jthread checking;
            try {
                checking = std::jthread([&right, &stored, &typed] { right = verifyHash(stored, typed); });
            } catch (const std::system_error&) {
                // No thread to be had: one after the other.
                right = verifyHash(stored, typed);
            }
            meanwhile();
        } // the check has ended
        return Verdict{right, false};
    }
    if (meanwhile)
        meanwhile();
    if (isHash(stored))
        return Verdict{verifyHash(stored, typed), false};

    Unscrambled decoded = unscramble(stored, typed);
    const Verdict verdict{decoded.text == typed, decoded.outOfRange};
    wipe(decoded.text);
    // The older form gives the code away to anyone who reads the store. Should the hash fail (out
    // of memory), the old value stays and is replaced at a later login.
    if (verdict.right)
        storeHash(store, typed);
    return verdict;
}

void wipe(QString& text)
{
    if (!text.isDetached()) {
        text.clear();
        return;
    }
    sodium_memzero(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

} // namespace AccessCode
