// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SqlStatement.h"

#include <QStringDecoder>

#include <sqlite3.h>

// ConvertInitialBom keeps a leading U+FEFF in the result, and Stateless decodes each call on its
// own.
QString decodedText(QByteArrayView utf8)
{
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

SqlStatement::SqlStatement(sqlite3* db, const char* sql)
{
    // With -1, SQLite reads the SQL up to its terminating NUL. If preparation fails, m_stmt stays
    // null and m_result holds the error code.
    m_result = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(m_stmt);
}

void SqlStatement::bind(int index, const QString& text)
{
    bind(index, text.toUtf8());
}

void SqlStatement::bind(int index, const QByteArray& utf8)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because the array from toUtf8 in the other
    // overload dies when bind returns.
    sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

int SqlStatement::step()
{
    if (m_stmt)
        m_result = sqlite3_step(m_stmt);
    // When preparation succeeded without a statement to run, no step happened, so this returns
    // SQLITE_MISUSE rather than OK.
    return m_result == SQLITE_OK ? SQLITE_MISUSE : m_result;
}

QByteArrayView SqlStatement::bytes(int column) const
{
    // The text is fetched before its length, so the byte count is that of the text form.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QByteArrayView(data, sqlite3_column_bytes(m_stmt, column));
}

QByteArrayView SqlStatement::blob(int column) const
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
    return QByteArrayView(data, sqlite3_column_bytes(m_stmt, column));
}

void SqlStatement::reset()
{
    sqlite3_reset(m_stmt);
    // Reset alone would keep the bound values, so they are cleared too.
    sqlite3_clear_bindings(m_stmt);
}
