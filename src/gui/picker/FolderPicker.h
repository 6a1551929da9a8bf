// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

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

    // Creating the picker runs its opening step, messages included: it starts at startFolder when
    // that is not empty.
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
    void openAt(const QString& folder);
    int moveTo(const QString& folder);
    void proposeTitle(const QString& path);
    void reportDeviceError(int code);

    void driveChanged();
    void folderChanged();
    void store();

    Mode m_mode;
    Dialogs& m_dialogs;
    int m_outerWidthTwips = kFolderLocationWidth;
    std::optional<Choice> m_choice;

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
