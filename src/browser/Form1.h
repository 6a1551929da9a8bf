#pragma once

#include "ui/Dialogs.h"
#include "ui/Services.h"

#include <QMainWindow>
#include <QPointer>

#include <array>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class frmSettings;

// The main window: the cabinet selector, the shelf column of the active cabinet and the
// folder-location panel of the active shelf. Every display refresh reads the store again.
class Form1 : public QMainWindow {
    Q_OBJECT

public:
    // Design sizes in twips: the client area, and the outer heights when everything or only the
    // top strip is shown.
    static constexpr int kClientWidth = 9435;
    static constexpr int kClientHeight = 6525;
    static constexpr int kFullHeight = 7000;
    static constexpr int kCollapsedHeight = 2100;

    // Colours as 0xBBGGRR numbers.
    static constexpr unsigned kShelfBackColor = 192;   // RGB(192, 0, 0)
    static constexpr unsigned kHighlightColor = 33023; // RGB(255, 128, 0)

    explicit Form1(Services services, QWidget* parent = nullptr);
    ~Form1() override;

    // The start-up sequence, run once before the window is first shown.
    void Load();

    // Cabinet selector.
    void LoadCabinets();
    void ShowShelf1Location1();
    void ShowActiveCaptions();
    void SaveDefaultCabinet(int cabinet);
    void cmbCabinetsClick();
    void cmbCabinetsChange();

    // Shelf column.
    QString GetShelfName(int cabinet, int shelf);
    void HighlightActiveShelf();
    void ResetShelfLabels();
    void LoadShelfNames();
    void MoveShelfArrow(int shelf, int column);
    static double shelfArrowTop(int shelf);

    // Folder-location panel.
    QString ActiveLocationPath();
    void OpenLocation();
    void LoadLocationTitles();
    void MarkActiveLocation(int location);

    // Folder picker: stores a folder as the active folder-location.
    void SetNewFolderLocation();

    // The settings window, loaded hidden on first use.
    frmSettings& SettingsWindow();

    // Renaming.
    void RenameCabinet();
    void RenameActiveShelf();
    void RenameFolderLocation();

    // The request marker of the access re-check.
    QString Tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }

    bool FormLoading() const { return m_formLoading; }
    unsigned ShelfBackColor() const { return m_shelfBackColor; }
    unsigned HighlightColor() const { return m_highlightColor; }
    int outerHeightTwips() const { return m_outerHeightTwips; }
    void setOuterHeightTwips(int twips);
    Services& services() { return m_services; }

    // Timer ticks; tests call them instead of waiting.
    void Timer1Tick();
    void Timer3Tick();
    void Timer4Tick();

    // Geometry of the design, in twips.
    static QRectF shelfLabelGeometry(int shelf);
    static QRectF locationLabelGeometry(int location);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void placeWindow();
    void selectCabinetEntry(int index);
    void setSelectorText(const QString& text);
    void shelfMouseDown(int shelf, Qt::MouseButton button, const QPoint& globalPos);
    void locationMouseDown(int location, Qt::MouseButton button, const QPoint& globalPos);
    void locationDoubleClick(int location);
    void reportFolderNotOpened(const QString& path, int error);
    int selectedCabinetIndex() const;
    void saveSelectedAsDefault();
    void about();
    // False, after telling the user, when the active shelf has no usable name for a folder-location.
    bool activeShelfIsNamed(Dialogs::Icon icon);

    Services m_services;
    QString m_tag;
    bool m_formLoading = false;
    unsigned m_shelfBackColor = kShelfBackColor;
    unsigned m_highlightColor = kHighlightColor;
    int m_outerHeightTwips = kFullHeight;

    QWidget* m_client = nullptr;
    QLabel* m_label3 = nullptr;
    QLabel* m_label1 = nullptr;
    QComboBox* m_cmbCabinets = nullptr;
    QPushButton* m_cmdDefaultCabinet = nullptr;
    QPushButton* m_cmdRenameCabinet = nullptr;
    QPushButton* m_cmdDeleteCabinet = nullptr;
    QPushButton* m_cmdSettings = nullptr;
    QPushButton* m_cmdHelp = nullptr;
    QPushButton* m_cmdExit = nullptr;
    QLabel* m_lblActiveCabinetName = nullptr;
    QLabel* m_lblActiveShelfName = nullptr;
    QLabel* m_lblShelfCaption = nullptr;
    QLabel* m_lblFolderLocCaption = nullptr;
    std::array<QLabel*, 16> m_shelves{};
    std::array<QLabel*, 16> m_locations{};
    QLabel* m_lblArrow = nullptr;
    QLabel* m_lblFolderBG = nullptr;
    QLabel* m_lblActiveLocationMark = nullptr;
    QTimer* m_timer1 = nullptr;
    QTimer* m_timer2 = nullptr;
    QTimer* m_timer3 = nullptr;
    QTimer* m_timer4 = nullptr;

    QMenu* m_mnuShelves = nullptr;
    QMenu* m_mnuContext = nullptr;
    QAction* m_mnuConfirmBackupOnExit = nullptr;
    QAction* m_mnuSaveWinPosOnExit = nullptr;

    QPointer<frmSettings> m_frmSettings;
};
