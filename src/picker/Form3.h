#pragma once

#include "ui/Services.h"

#include <QDialog>

class DriveList;
class FileList;
class FolderList;
class Form1;
class QLabel;
class QLineEdit;
class QPushButton;

// The folder picker. It stores the folder the user browses to either as the active
// folder-location, with a title, or as the backup folder; the settings window's tag chooses which.
class Form3 : public QDialog {
    Q_OBJECT

public:
    // Outer widths of the two modes and the client area of the design, in twips.
    static constexpr int kFolderLocationWidth = 8565;
    static constexpr int kBackupLocationWidth = 4815;
    static constexpr int kClientWidth = 8475;
    static constexpr int kClientHeight = 5790;
    // Longest title stored.
    static constexpr int kTitleLength = 32;

    // Creating the picker runs its opening step, messages included.
    explicit Form3(Form1& mainWindow);
    ~Form3() override;

    // The proposed title of a folder: its last path component, a root whole.
    static QString LastFolderName(const QString& path);

    // The folder a picker's folder list last reported: one value for the program run, kept from
    // one opening to the next.
    static QString SelectedFolderPath();
    // Back to the program's start (empty); for tests.
    static void ResetSelectedFolderPath();

    void applyFolderLocationLayout();
    void applyBackupLocationLayout();
    // Puts the picker's top-left corner on the main window's.
    void placeOnMainWindow();
    int outerWidthTwips() const { return m_outerWidthTwips; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void proposeTitle(const QString& path);
    void buildControls();
    void setOuterWidthTwips(int twips);
    bool backupMode();
    void openingStep();
    int moveTo(const QString& folder);

    void Drive1_Change();
    void Dir1_Change();
    void cmdRegisterFolderPath_Click();
    void cmdRegisterDefaltLocation_Click();
    void cmdClose_Click();

    Form1& m_main;
    Services m_services;
    int m_outerWidthTwips = kFolderLocationWidth;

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
