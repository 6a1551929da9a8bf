// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTreeWidget>

#include <functional>

// The picker's folder list: the current folder under its ancestors, its subfolders under it.
// A double-click on any of them makes that folder the current one; so every folder can be reached,
// upwards through the ancestors and downwards through the subfolders. By keyboard, Right or Space
// does the same for the highlighted folder, and Left or Backspace goes up to the parent folder.
// A folder is read off the thread that draws the windows, and shown when its answer comes.
class FolderList : public QTreeWidget {
    Q_OBJECT

public:
    static constexpr int kPathRole = Qt::UserRole;
    // What a read that a newer one replaced gets: it has no answer of its own.
    static constexpr int kReplaced = -1;

    explicit FolderList(QWidget* parent = nullptr);

    // The full path of the current folder.
    QString path() const { return m_path; }
    // The names of the files in the current folder, as read with it.
    QStringList files() const { return m_files; }
    // Reads the folder and, once it is read, makes it current and calls done with kOk; a folder
    // other than the current one is reported through pathChanged first. When it cannot be shown
    // the list stays where it was and done gets the failure code, kDeviceUnavailable when the
    // folder gave no answer in time. A newer read replaces one under way, whose done gets kReplaced
    // at once.
    void setPath(const QString& path, std::function<void(int code)> done = {});
    // A folder is being read.
    bool reading() const { return m_reading; }

Q_SIGNALS:
    void pathChanged();
    void readingChanged();
    // A folder could not be shown.
    void readFailed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

private:
    void fill(const QStringList& subfolders);
    void enter(QTreeWidgetItem* item);
    void open(const QString& path);

    QString m_path;
    QStringList m_files;
    int m_read = 0;
    std::function<void(int code)> m_done;
    bool m_reading = false;
};
