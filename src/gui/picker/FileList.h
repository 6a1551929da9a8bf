// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListWidget>

// The picker's file list: the names of the files in one folder, for viewing only.
class FileList : public QListWidget {
    Q_OBJECT

public:
    explicit FileList(QWidget* parent = nullptr);

    void setNames(const QStringList& names);
    QStringList names() const;
};
