#pragma once

#include "ui/Services.h"

#include <QDialog>

#include <functional>

class Form1;
class QLabel;
class QLineEdit;
class QPushButton;

// The access gate: the program's first window, and the modal re-check of the access code before
// a guarded action. At start-up it refuses a second instance, registers a new code on the first
// start, and opens the main window when the right code is typed.
class frmAccess : public QDialog {
    Q_OBJECT

public:
    // Loads and returns the main window (not yet shown); the caller owns it.
    using MainWindowLoader = std::function<QWidget*()>;

    // Design sizes in twips: the client area, and the outer frame's share of a window's outer size
    // (the borders, and the small title bar of a tool window).
    static constexpr int kClientWidth = 5130;
    static constexpr int kClientHeight = 2010;
    static constexpr int kFrameWidth = 90;
    static constexpr int kFrameHeight = 375;
    // Outer sizes of the layouts.
    static constexpr int kLoginWidth = 5220;
    static constexpr int kLoginHeight = 1425;
    static constexpr int kNewCodeWidth = 4245;
    static constexpr int kNewCodeHeight = 2250;

    // The start-up gate. otherInstanceRunning: whether another instance was running when this
    // process started.
    frmAccess(Services services, bool otherInstanceRunning, MainWindowLoader loadMainWindow, QWidget* parent = nullptr);
    // The re-check of a guarded action, reporting through the requester's Tag.
    frmAccess(Services services, Form1& requester);
    ~frmAccess() override;

    // The load step; may end the program (second instance, first start).
    void Load();

    // Whether an access code is set up.
    bool CabinetsExist() const;
    // The length and blank rule of a new code; shows its own message when it refuses.
    bool AccessCodeApproved(const QString& code);

    void cmdAccessCodeClick();
    void cmdAccessClick();

    int outerWidthTwips() const { return m_outerWidthTwips; }
    int outerHeightTwips() const { return m_outerHeightTwips; }
    // Where the load step put the window's top-left corner.
    QPointF placedAtTwips() const { return m_placedAtTwips; }

    QPushButton* resetButton() const { return m_cmdAccess; }

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    frmAccess(Services services, bool otherInstanceRunning, MainWindowLoader loadMainWindow, Form1* requester,
              QWidget* parent);
    void buildControls();
    void setOuterSize(int widthTwips, int heightTwips);
    void placeAtScreenCentre();
    void setLoginLayout();
    void setNewCodeLayout();
    void verify();
    void registerNewCode();
    void invalidCode(const QString& title);
    void closeByProgram();
    void wipeBoxes();

    Services m_services;
    bool m_otherInstanceRunning = false;
    MainWindowLoader m_loadMainWindow;
    Form1* m_requester = nullptr;
    bool m_closingByProgram = false;
    int m_outerWidthTwips = kClientWidth + kFrameWidth;
    int m_outerHeightTwips = kClientHeight + kFrameHeight;
    QPointF m_placedAtTwips;

    QLabel* m_label1 = nullptr;
    QLineEdit* m_txtAccessCode = nullptr;
    QLineEdit* m_txtConfirmAccessCode = nullptr;
    QPushButton* m_cmdAccessCode = nullptr;
    QLabel* m_label2 = nullptr;
    QPushButton* m_cmdAccess = nullptr;
};
