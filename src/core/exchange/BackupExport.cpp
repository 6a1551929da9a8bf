// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/BackupExport.h"

#include "store/Layout.h"
#include "store/LineBreak.h"
#include "store/SettingsStore.h"
#include "store/SyncedFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <sodium.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace BackupExport {

namespace {

// The longest line the registry editor writes when it breaks a hex(1) value.
constexpr qsizetype kLineWidth = 80;

bool hasControlCharacter(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20; });
}

// A value without control characters, as the registry editor quotes it.
QString quoted(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A key's name. The format has no hex form for a name, so it is quoted with the escapes registry
// editors write and read: backslash and double quote escaped, CR and LF as "\r" and "\n"; other
// control characters stand as they are. No escape stands for a zero character, and text() refuses
// a name holding one. The program itself never names a key so.
QString quotedName(const QString& name)
{
    QString text = QStringLiteral("\"");
    for (const QChar c : name) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            text += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('\r'))
            text += QStringLiteral("\\r");
        else if (c == QLatin1Char('\n'))
            text += QStringLiteral("\\n");
        else
            text += c;
    }
    return text + QLatin1Char('"');
}

// A value as the registry editor writes a string it cannot quote: hex(1): and the UTF-16LE bytes with
// the closing zero, lowercase, comma separated. A long value goes on over further lines: the line
// ends after a comma with "\" and the next begins with two blanks, and no line is longer than 80
// characters unless the name alone makes it so.
QString hexValue(const QString& line, const QString& value)
{
    QStringEncoder utf16(QStringConverter::Utf16LE);
    QByteArray bytes = utf16.encode(value);
    bytes.append(2, '\0');
    QString text = QStringLiteral("hex(1):");
    qsizetype lineLength = line.size() + text.size();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            // Room for this byte's ",xx" and the ",\" that may end the line after it.
            if (lineLength + 5 > kLineWidth) {
                text += QStringLiteral(",\\") + kCrLf + QStringLiteral("  ");
                lineLength = 2;
            } else {
                text += QLatin1Char(',');
                ++lineLength;
            }
        }
        text += QStringLiteral("%1").arg(static_cast<uchar>(bytes[i]), 2, 16, QLatin1Char('0'));
        lineLength += 2;
    }
    return text;
}

// A section's or key's name as the store finds it: ASCII letters without regard to case.
QByteArray foldedName(const QString& name)
{
    QByteArray bytes = name.toUtf8();
    for (char& c : bytes) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return bytes;
}

// One value as the digest takes it: the folded section, the folded key and the value in UTF-8, the
// bytes 0xFF between them and 0xFE after, neither of which UTF-8 ever holds.
QByteArray record(const StoredValue& value)
{
    return foldedName(value.section) + '\xff' + foldedName(value.key) + '\xff' + value.value.toUtf8() + '\xfe';
}

constexpr qsizetype kDigestBytes = 32;

} // namespace

quint32 tag(const StoredValue& value)
{
    const QByteArray bytes = record(value);
    unsigned char sum[crypto_generichash_BYTES_MIN];
    crypto_generichash(sum, sizeof sum, reinterpret_cast<const unsigned char*>(bytes.constData()),
                       static_cast<unsigned long long>(bytes.size()), nullptr, 0);
    return quint32{sum[0]} << 24 | quint32{sum[1]} << 16 | quint32{sum[2]} << 8 | quint32{sum[3]};
}

Check check(const QList<StoredValue>& values)
{
    QList<std::pair<QByteArray, QByteArray>> ordered; // (folded section and key, record)
    ordered.reserve(values.size());
    Check made;
    made.count = static_cast<int>(values.size());
    for (const StoredValue& value : values) {
        ordered.append({foldedName(value.section) + '\xff' + foldedName(value.key), record(value)});
        made.tags.append(tag(value));
    }
    std::sort(ordered.begin(), ordered.end());
    std::sort(made.tags.begin(), made.tags.end());
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, kDigestBytes);
    for (const auto& [name, bytes] : ordered)
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                  static_cast<unsigned long long>(bytes.size()));
    made.digest.resize(kDigestBytes);
    crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(made.digest.data()), kDigestBytes);
    return made;
}

QString checkLine(const Check& check)
{
    QByteArray tags;
    tags.reserve(check.tags.size() * 4);
    for (const quint32 t : check.tags) {
        for (int shift = 24; shift >= 0; shift -= 8)
            tags.append(static_cast<char>((t >> shift) & 0xff));
    }
    return kCheckPrefix + QStringLiteral("%1 values, BLAKE2b-256 %2, tags %3")
                              .arg(check.count)
                              .arg(QString::fromLatin1(check.digest.toHex()), QString::fromLatin1(tags.toBase64()));
}

std::optional<Check> parseCheckLine(const QString& line)
{
    if (!line.startsWith(kCheckPrefix))
        return std::nullopt;
    const QStringList parts = line.sliced(kCheckPrefix.size()).split(QLatin1Char(' '));
    if (parts.size() != 6 || parts[1] != QLatin1String("values,") || parts[2] != QLatin1String("BLAKE2b-256") ||
        !parts[3].endsWith(QLatin1Char(',')) || parts[4] != QLatin1String("tags"))
        return std::nullopt;
    Check parsed;
    bool number = false;
    parsed.count = parts[0].toInt(&number);
    const QByteArray hex = parts[3].chopped(1).toLatin1();
    parsed.digest = QByteArray::fromHex(hex);
    const auto decoded = QByteArray::fromBase64Encoding(parts[5].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!number || parsed.count < 0 || parsed.digest.size() != kDigestBytes || parsed.digest.toHex() != hex ||
        !decoded || decoded.decoded.size() != qsizetype{parsed.count} * 4)
        return std::nullopt;
    for (qsizetype i = 0; i < decoded.decoded.size(); i += 4) {
        const auto byte = [&decoded, i](qsizetype at) { return quint32{static_cast<uchar>(decoded.decoded[i + at])}; };
        parsed.tags.append(byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3));
    }
    return parsed;
}

Export text(const SettingsStore& store)
{
    // One read: every value as of one moment.
    const QList<StoredValue> values = store.readAll();
    // A backup of part of the store would pass for the whole of it.
    if (store.lastReadFailed())
        return {QString(), store.lastError()};
    // The check goes near the top, where a file cut short still holds it: a cut at the end takes
    // whole sections with it and leaves a file that looks whole to every other check.
    QString text = kHeaderLine + kCrLf + kCrLf + checkLine(check(values)) + kCrLf;
    text += QLatin1Char('[') + Layout::registryKey() + QLatin1Char(']') + kCrLf;
    QString section;
    for (const StoredValue& value : values) {
        if (section.isNull() || value.section.compare(section, Qt::CaseInsensitive) != 0) {
            section = value.section;
            // A section's name stands bare between brackets, where nothing can be escaped.
            if (hasControlCharacter(section))
                return {QString(), QCoreApplication::translate("BackupExport",
                                                               "The section %1 has a name that a backup cannot hold.")
                                       .arg(quotedName(section))};
            text += kCrLf + QLatin1Char('[') + Layout::registryKey() + QLatin1Char('\\') + section + QLatin1Char(']') +
                    kCrLf;
        }
        // A zero ends a name in a registry editor's reading, and no escape stands for it.
        if (value.key.contains(QChar(0)))
            return {QString(),
                    QCoreApplication::translate("BackupExport", "The key %1 in the section %2 has a name that a "
                                                                "backup cannot hold.")
                        .arg(quotedName(value.key).replace(QChar(0), QStringLiteral("\\0")), section)};
        const QString line = quotedName(value.key) + QLatin1Char('=');
        text += line;
        if (hasControlCharacter(value.key) || hasControlCharacter(value.value))
            text += hexValue(line, value.value);
        else
            text += quoted(value.value);
        text += kCrLf;
    }
    return {text + kCrLf, QString()};
}

namespace {

// Why the backup may not take the path's place: only a missing name or a regular file is replaced.
// A link there is the user's own, not to be replaced by the backup; a folder or a fifo is not the
// backup to replace.
std::optional<QString> notAFile(const QString& filePath)
{
    const QFileInfo info(filePath);
    if (info.isSymLink())
        return QCoreApplication::translate("BackupExport",
                                           "It is a symbolic link, and a backup is never written through a link.");
    if (info.exists() && !info.isFile())
        return QCoreApplication::translate("BackupExport", "It is not a file, and a backup replaces only a file.");
    return std::nullopt;
}

} // namespace

std::optional<QString> exportSettings(const SettingsStore& store, const QString& filePath)
{
    return write(text(store), filePath);
}

std::optional<QString> write(const Export& exported, const QString& filePath)
{
    const auto failed = [&filePath](const QString& why) {
        return QCoreApplication::translate("BackupExport", "%1: %2").arg(QDir::toNativeSeparators(filePath), why);
    };
    if (const std::optional<QString> why = notAFile(filePath))
        return failed(*why);
    if (!exported.error.isEmpty())
        return failed(exported.error);
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    // The backup holds everything stored, the access code's hash among it: it is its owner's alone
    // from its first byte, and a folder that would leave it readable by others gets no backup. The
    // rename that puts it in place replaces whatever then holds the name, a link put there since
    // the look above included, and never writes through it.
    if (!SyncedFile::replace(filePath, utf16.encode(exported.text)))
        return failed(QString::fromLocal8Bit(strerror(errno)));
    return std::nullopt;
}

void removeLeftovers(const QString& folder)
{
    SyncedFile::removeDrafts(folder, kFileName);
}

} // namespace BackupExport
