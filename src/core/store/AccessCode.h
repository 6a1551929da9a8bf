// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <optional>

class SettingsStore;

namespace AccessCode {

// The older stored form of the code: the first character's code doubled, every later one added to
// the code of the character before it. Only plain ASCII goes in.
QString scramble(const QString& code);

struct Unscrambled {
    QString text;            // what was decoded
    bool outOfRange = false; // a step left the code range and ended the walk there
};
// Undoes scramble() with the typed code as key. The caller compares the result with the key.
Unscrambled unscramble(const QString& stored, const QString& key);

// False for the empty text and for any character beyond ASCII.
bool isPlainAscii(const QString& text);

// Whether a stored value is a password hash rather than a code in the older scrambled form.
bool isHash(const QString& stored);
// The Argon2id hash of the code in libsodium's text form; nothing when it could not be computed.
std::optional<QString> hash(const QString& code);
bool verifyHash(const QString& storedHash, const QString& code);

// Whether an access code is set up.
bool isSetUp(const SettingsStore& store);

enum class Registration { Stored, HashFailed, WriteFailed };
// Stores the hash of a new code, with the change marker and the three cabinets' sections. Nothing
// is written when the hash could not be made.
Registration registerNew(SettingsStore& store, const QString& code);
// Stores the hash of the code in place of what is stored. False when nothing could be stored.
bool storeHash(SettingsStore& store, const QString& code);
// Removes the stored code, with the change marker.
bool remove(SettingsStore& store);

struct Verdict {
    bool right = false;
    bool cannotDecrypt = false; // the older form could not be decoded with the typed code
};
// Whether the typed code is the stored one. A code stored in the older form is checked as it always
// was and, when the code is right, replaced by its hash. The hash's check keeps a core busy for tens
// of milliseconds: it runs on a thread of its own while work given as meanwhile runs on this one.
// That work must not touch the store.
Verdict check(SettingsStore& store, const QString& typed, const std::function<void()>& meanwhile = {});

// Overwrites the characters of a text this code owns before letting it go.
void wipe(QString& text);

} // namespace AccessCode
