// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// Stored text as it was given. QString::fromUtf8 drops a U+FEFF at the start, which in a value is a
// character of its own, not a byte-order mark.
QString decodedText(QByteArrayView utf8);

// One prepared statement of a connection, finalized with it.
class SqlStatement {
public:
    SqlStatement(sqlite3* db, const char* sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    bool ok() const { return m_stmt != nullptr; }
    // The code of the last step, or of the preparation when it failed.
    int result() const { return m_result; }
    void bind(int index, const QString& text);
    void bind(int index, const QByteArray& utf8);
    int step();
    QString text(int column) const { return decodedText(bytes(column)); }
    // The column's bytes as text, or as they are; valid until the next step.
    QByteArrayView bytes(int column) const;
    QByteArrayView blob(int column) const;
    void reset();

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_result = 0;
};
