// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class Dialogs;
class DriveList;
class FileList;
class FolderList;
class QLabel;
class QLineEdit;
class QPushButton;

// The folder picker. The user browses drives and folders and chooses one, with a title as a
// folder-location or alone as the backup folder. It stores nothing: its opener stores the choice.
class FolderPicker : public QDialog {
    Q_OBJECT

public:
    enum class Mode { FolderLocation, BackupFolder };

    struct Choice {
        QString path;
        QString title; // empty in backup-folder mode
    };

    // Outer widths of the two modes, and the client area, in twips.
    static constexpr int kFolderLocationWidth = 8565;
    static constexpr int kBackupFolderWidth = 4815;
    static constexpr int kClientWidth = 8475;
    static constexpr int kClientHeight = 5790;

    // Creating the picker starts its opening step: it moves to startFolder, when that is not empty,
    // as soon as the folders have been read off the thread that draws the windows, and says so
    // when it cannot. The picker is shown meanwhile; its cursor is busy while it opens or reads a
    // folder, and a store asked for then waits for the folder.
    FolderPicker(Mode mode, const QString& startFolder, Dialogs& dialogs, QWidget* parent);
    ~FolderPicker() override;

    // What the user chose with the store button; nothing when the picker was closed otherwise.
    std::optional<Choice> choice() const { return m_choice; }

    // The proposed title of a folder: its last path component, a root whole.
    static QString lastFolderName(const QString& path);

    // The folder a picker's folder list last reported: one value for the program run, kept from
    // one opening to the next.
    static QString selectedFolderPath();
    // Back to the program's start (empty); for tests.
    static void resetSelectedFolderPath();

    int outerWidthTwips() const { return m_outerWidthTwips; }

Q_SIGNALS:
    // "Always Display the Folder Opened Above": the folder list's folder is to be the start folder
    // of later openings. The picker stays open.
    void startFolderChosen(const QString& folder);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void applyLayout();
    void setOuterWidthTwips(int twips);
    void openFirst(QStringList starts, const QString& folder);
    void openAt(const QString& folder);
    void opened();
    void reportOpening(int code);
    void moveTo(const QString& folder, const std::function<void(int code)>& done);
    void proposeTitle(const QString& path);
    void reportDeviceError(int code);
    // Opening, or reading a folder: the cursor says so, and a store waits for it.
    bool busy() const;
    void readingChanged();

    void driveChanged();
    void followFolder();
    void rootAdded(const QString& root);
    void folderChanged();
    void store();

    Mode m_mode;
    Dialogs& m_dialogs;
    int m_outerWidthTwips = kFolderLocationWidth;
    std::optional<Choice> m_choice;
    bool m_opening = false;
    bool m_storeWhenRead = false;

    DriveList* m_drive1 = nullptr;
    FolderList* m_dir1 = nullptr;
    QLineEdit* m_txtNewFolderPathTitle = nullptr;
    QPushButton* m_cmdRegisterFolderPath = nullptr;
    QPushButton* m_cmdRegisterDefaltLocation = nullptr;
    FileList* m_file1 = nullptr;
    QPushButton* m_cmdClose = nullptr;
    QLabel* m_lblShowPath = nullptr;
    QLabel* m_lblFileLists = nullptr;
    QLabel* m_lblComment1 = nullptr;
};
