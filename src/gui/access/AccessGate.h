// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Services.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

// The access gate: the program's first window, and the modal re-check of the access code before
// a guarded action. At start-up it registers a new code on the first start, and opens the main
// window when the right code is typed. As a re-check it only tells
// whether the right code was typed.
class AccessGate : public QDialog {
    Q_OBJECT

public:
    enum class Mode { StartUp, Recheck };

    // Builds the main window without loading it. The gate builds it while a typed code is checked,
    // and throws it away when the code proves wrong.
    using MainWindowBuilder = std::function<std::unique_ptr<QWidget>()>;
    // Loads the main window built (or, with no builder, one of its own making) and returns it, not
    // yet shown; the caller owns it.
    using MainWindowLoader = std::function<QWidget*(std::unique_ptr<QWidget> built)>;

    // Sizes in twips: the client area, and the outer frame's share of a window's outer size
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

    // The start-up gate, shown by the only running copy.
    AccessGate(const Services& services, MainWindowLoader loadMainWindow, MainWindowBuilder buildMainWindow = {});
    // The re-check of a guarded action, over the given window.
    AccessGate(const Services& services, QWidget* parent);
    ~AccessGate() override;

    // The load step. False when it ended the program (the first start, a code that could not be
    // read): the gate is not to be shown then.
    bool load();

    // The length and blank rule of a new code; shows its own message when it refuses.
    bool accessCodeApproved(const QString& code);
    // A re-check: whether the right code was typed.
    bool accepted() const { return m_accepted; }

    int outerWidthTwips() const { return m_outerWidthTwips; }
    int outerHeightTwips() const { return m_outerHeightTwips; }
public Q_SLOTS:
    void done(int result) override;
    // Escape and the close box. The start-up login ends the program with it.
    void reject() override;

private:
    AccessGate(const Services& services, Mode mode, MainWindowLoader loadMainWindow, MainWindowBuilder buildMainWindow,
               QWidget* parent);
    void buildControls();
    void setOuterSize(int widthTwips, int heightTwips);
    void placeAtScreenCentre();
    void setLoginLayout();
    void setNewCodeLayout();
    void okClicked();
    void resetClicked();
    void verify();
    void registerNewCode();
    void invalidCode(const QString& title);
    void wipeBoxes();

    Services m_services;
    Mode m_mode;
    MainWindowLoader m_loadMainWindow;
    MainWindowBuilder m_buildMainWindow;
    bool m_loginShown = false;
    bool m_accepted = false;
    int m_outerWidthTwips = kClientWidth + kFrameWidth;
    int m_outerHeightTwips = kClientHeight + kFrameHeight;

    QLineEdit* m_txtAccessCode = nullptr;
    QLineEdit* m_txtConfirmAccessCode = nullptr;
    QPushButton* m_cmdAccessCode = nullptr;
    QPushButton* m_cmdAccess = nullptr;
    QLabel* m_confirmCaption = nullptr;
};
