// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

// Reads the rows of a damaged store's table from its pages one by one, without SQLite's walk
// through the tree: a page that is missing or broken costs its own rows only. What it finds is
// only a candidate; the caller keeps a row only when its checksum holds.
class PageSalvage {
public:
    struct Row {
        QByteArray section;
        QByteArray key;
        QByteArray value;
        QByteArray checksum;
    };

    // The rows of four columns (three texts and a blob) on every page of an index tree (the form of
    // a table without row ids) in the file's bytes, however much of the file is there.
    static QList<Row> rows(const QByteArray& file);
};
