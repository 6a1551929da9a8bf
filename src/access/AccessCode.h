#pragma once

#include <QString>

#include <optional>

class Dialogs;
class SettingsStore;

// The form in which earlier versions stored the access code: the first character's code doubled,
// every later one added to the code of the character before it. Only plain ASCII goes in.
QString ScrambleAccessCode(const QString& code);
// Undoes ScrambleAccessCode with the typed code as key. A step that leaves the code range shows
// "Cannot Decrypt." and ends the walk; what was decoded so far is returned. The caller compares.
QString UnscrambleAccessCode(const QString& stored, const QString& key, Dialogs& dialogs);
// False for the empty text and for any character beyond ASCII.
bool IsPlainAscii(const QString& text);

namespace AccessCode {

inline const QString kSection = QStringLiteral("Startup");
inline const QString kKey = QStringLiteral("AuthorizedUserID");

// Whether a stored value is a password hash rather than an earlier version's scrambled code.
bool isHash(const QString& stored);
// The Argon2id hash of the code in libsodium's text form; nothing when it could not be computed.
std::optional<QString> hash(const QString& code);
bool verifyHash(const QString& storedHash, const QString& code);

// Stores the hash of a new code. False when the hash could not be made; nothing is written then.
bool storeNew(SettingsStore& store, const QString& code);
// Whether the typed code is the stored one. An earlier version's scrambled code is checked as it
// always was (its messages included) and, when the code is right, replaced by the hash.
bool check(SettingsStore& store, Dialogs& dialogs, const QString& typed);

// Overwrites the characters of a text this code owns before letting it go.
void wipe(QString& text);

} // namespace AccessCode
