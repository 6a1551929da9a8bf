// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTreeWidget>

// The picker's folder list: the current folder under its ancestors, its subfolders under it.
// A double-click on any of them makes that folder the current one; so every folder can be reached,
// upwards through the ancestors and downwards through the subfolders. By keyboard, Right or Space
// does the same for the highlighted folder, and Left or Backspace goes up to the parent folder.
class FolderList : public QTreeWidget {
    Q_OBJECT

public:
    static constexpr int kPathRole = Qt::UserRole;

    explicit FolderList(QWidget* parent = nullptr);

    // The full path of the current folder.
    QString path() const { return m_path; }
    // Makes the folder current: kOk, or the failure code with the list left where it was.
    // A folder other than the current one is reported through pathChanged.
    int setPath(const QString& path);

Q_SIGNALS:
    void pathChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

private:
    void fill();
    void enter(QTreeWidgetItem* item);
    void open(const QString& path);

    QString m_path;
};
