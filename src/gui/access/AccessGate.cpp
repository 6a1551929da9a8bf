// SPDX-License-Identifier: GPL-3.0-or-later
#include "access/AccessGate.h"

#include "access/CodeBox.h"
#include "access/InformationEraser.h"
#include "store/AccessCode.h"
#include "store/LineBreak.h"
#include "store/SettingsStore.h"
#include "store/TextRules.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/ProgramEnder.h"
#include "ui/StoreAlerts.h"
#include "ui/Twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

const QString kInvalidCode = QStringLiteral("Invalid Access-Code.");
const QString kCodeLengthRule = QStringLiteral("The Access-Code length must be 8 - 32 characters with no spaces in it");
constexpr int kBoxLength = 16;

// White on the dark background picture, and wide enough for the platform's font.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, double left, double top, double width,
                  double height)
{
    QLabel* label = Controls::label(parent, name, text, left, top, width, height);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->adjustSize();
    return label;
}

// The code boxes show "*" for each character typed, whatever the platform's style shows.
class PasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

QLineEdit* makeCodeBox(QWidget* parent, QStyle* style, const char* name, double left, double top)
{
    auto* box = new CodeBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setStyle(style);
    box->setMaxLength(kBoxLength);
    Twips::place(box, left, top, 2265, 330);
    return box;
}

} // namespace

AccessGate::AccessGate(const Services& services, MainWindowLoader loadMainWindow, MainWindowBuilder buildMainWindow)
    : AccessGate(services, Mode::StartUp, std::move(loadMainWindow), std::move(buildMainWindow), nullptr)
{
}

AccessGate::AccessGate(const Services& services, QWidget* parent) : AccessGate(services, Mode::Recheck, {}, {}, parent)
{
}

AccessGate::AccessGate(const Services& services, Mode mode, MainWindowLoader loadMainWindow,
                       MainWindowBuilder buildMainWindow, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_services(services), m_mode(mode), m_loadMainWindow(std::move(loadMainWindow)),
      m_buildMainWindow(std::move(buildMainWindow))
{
    setObjectName(QStringLiteral("frmAccess"));
    setWindowTitle(QStringLiteral(" Orvanta 1.0: User Verification"));
    // 8.25-point text in the platform's sans-serif, as on the other windows.
    setFont(Controls::designFont());
    Controls::paintBackground(this);
    buildControls();
    Controls::fitCaptions(this);
    setOuterSize(kClientWidth + kFrameWidth, kClientHeight + kFrameHeight);
}

AccessGate::~AccessGate()
{
    wipeBoxes();
}

void AccessGate::buildControls()
{
    // Created in tab order.
    QLabel* codeCaption = makeLabel(this, "Label1", QStringLiteral("Enter Access Code:"), 240, 240, 1695, 195);
    auto* passwordStyle = new PasswordStyle;
    passwordStyle->setParent(this);
    // A line edit lays out its first, empty text in the application's font before it takes the
    // window's: with the gate's font as the application's meanwhile, the start loads one font, not two.
    const QFont applicationFont = QGuiApplication::font();
    QGuiApplication::setFont(font());
    m_txtAccessCode = makeCodeBox(this, passwordStyle, "txtAccessCode", 240, 480);
    m_txtConfirmAccessCode = makeCodeBox(this, passwordStyle, "txtConfirmAccessCode", 240, 1320);
    QGuiApplication::setFont(applicationFont);
    m_cmdAccessCode = Controls::button(this, "cmdAccessCode", QStringLiteral("OK"), 2760, 480, 1260, 360);
    m_cmdAccessCode->setDefault(true);
    m_confirmCaption = makeLabel(this, "Label2", QStringLiteral("Retype to confirm:"), 240, 1080, 1575, 195);
    m_cmdAccess = Controls::button(this, "cmdAccess", QStringLiteral("Reset..."), 4200, 480, 780, 360);
    // Starting over is for the start-up gate only; a re-check shows the button, and it does nothing.
    m_cmdAccess->setEnabled(m_mode == Mode::StartUp);
    // The captions name their boxes to screen readers; they hold no "&", so no key comes with them.
    codeCaption->setBuddy(m_txtAccessCode);
    m_confirmCaption->setBuddy(m_txtConfirmAccessCode);

    Controls::setTabOrder({m_txtAccessCode, m_txtConfirmAccessCode, m_cmdAccessCode, m_cmdAccess});
    m_txtAccessCode->setFocus();

    connect(m_cmdAccessCode, &QPushButton::clicked, this, &AccessGate::okClicked);
    connect(m_cmdAccess, &QPushButton::clicked, this, &AccessGate::resetClicked);
}

void AccessGate::setOuterSize(int widthTwips, int heightTwips)
{
    m_outerWidthTwips = widthTwips;
    m_outerHeightTwips = heightTwips;
    // What lies beyond the client area is cut off: the confirmation row in the login layout, the
    // Reset... button in the new-code layout.
    setFixedSize(Twips::toPixels(widthTwips - kFrameWidth), Twips::toPixels(heightTwips - kFrameHeight));
}

void AccessGate::placeAtScreenCentre()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect();
    // From the window's first size; the layouts resize the window later without moving its corner.
    const double left =
        Twips::fromPixels(area.left()) + (Twips::fromPixels(area.width()) - (kClientWidth + kFrameWidth)) / 2;
    const double top =
        Twips::fromPixels(area.top()) + (Twips::fromPixels(area.height()) - (kClientHeight + kFrameHeight)) / 2;
    move(Twips::toPixels(left), Twips::toPixels(top));
}

bool AccessGate::load()
{
    Dialogs& dialogs = m_services.dialogs;
    placeAtScreenCentre();
    const bool setUp = AccessCode::isSetUp(m_services.store);
    // A code that could not be read is not a missing one: the first start would offer to replace it.
    if (m_services.store.lastReadFailed()) {
        StoreAlerts::reportNotRead(m_services.store, dialogs);
        m_services.ender.endProgram();
        return false;
    }
    if (setUp) {
        setLoginLayout();
        return true;
    }

    setWindowTitle(QStringLiteral(" Orvanta: Enter New Access-Code"));
    setOuterSize(kNewCodeWidth, m_outerHeightTwips);
    const Dialogs::Answer answer = dialogs.message(
        QStringLiteral("Welcome to Orvanta 1.0") + kCrLf + kCrLf +
            QStringLiteral("If you are authorized to use this software, please personalize it for yourself by "
                           "entering a new Password (Access-Code).") +
            kCrLf + kCrLf + QStringLiteral("Would you like to enter the new Password (Access-Code) now?"),
        QStringLiteral("Orvanta New Install / Re-install Process."), Dialogs::Buttons::YesNo,
        Dialogs::Icon::Information);
    if (answer == Dialogs::Answer::Yes) {
        setNewCodeLayout();
        dialogs.exec(*this);
        wipeBoxes();
    }
    // Stored or not, the user starts the program again.
    m_services.ender.endProgram();
    return false;
}

void AccessGate::setLoginLayout()
{
    setOuterSize(kLoginWidth, kLoginHeight);
    m_cmdAccess->setVisible(true);
    m_txtConfirmAccessCode->setEnabled(false);
    // The confirmation row lies below the window's edge: hidden too, so that nothing finds it there.
    m_txtConfirmAccessCode->setVisible(false);
    m_confirmCaption->setVisible(false);
    // The start-up login is the only window: closing it ends the program.
    m_loginShown = m_mode == Mode::StartUp;
}

void AccessGate::setNewCodeLayout()
{
    setOuterSize(m_outerWidthTwips, kNewCodeHeight);
    m_cmdAccess->setVisible(false);
    m_txtConfirmAccessCode->setEnabled(true);
}

bool AccessGate::accessCodeApproved(const QString& code)
{
    if (!TextRules::isLengthInRange(code, 8, 32)) {
        m_services.dialogs.message(QStringLiteral("The Access-Code length must be between 8 and 32 characters."),
                                   QStringLiteral("Access-Code Length Error..."), Dialogs::Buttons::Ok,
                                   Dialogs::Icon::Critical);
        return false;
    }
    if (code.contains(QLatin1Char(' '))) {
        m_services.dialogs.message(QStringLiteral("Access-Code cannot contain blank spaces."),
                                   QStringLiteral("Access-Code contains blank space..."), Dialogs::Buttons::Ok,
                                   Dialogs::Icon::Critical);
        return false;
    }
    return true;
}

void AccessGate::invalidCode(const QString& title)
{
    m_services.dialogs.message(kInvalidCode, title, Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
    m_txtAccessCode->setFocus();
}

void AccessGate::okClicked()
{
    if (m_txtAccessCode->text().isEmpty()) {
        invalidCode(QStringLiteral("Orvanta"));
        return;
    }
    if (AccessCode::isSetUp(m_services.store))
        verify();
    else
        registerNewCode();
}

void AccessGate::verify()
{
    QString typed = m_txtAccessCode->text();
    // The main window is built while the code is checked, so that the right code opens it sooner;
    // it is loaded only once the code is known to be right, and a wrong code throws it away.
    std::unique_ptr<QWidget> built;
    std::function<void()> build;
    if (m_mode == Mode::StartUp && m_buildMainWindow)
        build = [this, &built] { built = m_buildMainWindow(); };
    const AccessCode::Verdict verdict = AccessCode::check(m_services.store, typed, build);
    AccessCode::wipe(typed);
    if (!verdict.right)
        built.reset();
    if (verdict.cannotDecrypt)
        m_services.dialogs.message(kInvalidCode, QStringLiteral("Cannot Decrypt."), Dialogs::Buttons::Ok,
                                   Dialogs::Icon::Critical);
    if (!verdict.right) {
        invalidCode(QStringLiteral("Orvanta: User Verification"));
        // The next typing replaces the wrong code.
        m_txtAccessCode->selectAll();
        return;
    }
    if (m_mode == Mode::Recheck) {
        m_accepted = true;
        accept();
        return;
    }
    // The main window's load step runs while the gate is still open.
    QWidget* mainWindow = m_loadMainWindow ? m_loadMainWindow(std::move(built)) : nullptr;
    accept();
    if (mainWindow)
        mainWindow->show();
}

void AccessGate::registerNewCode()
{
    Dialogs& dialogs = m_services.dialogs;
    QString typed = m_txtAccessCode->text();
    if (typed != m_txtConfirmAccessCode->text() || typed.isEmpty()) {
        invalidCode(QStringLiteral("Orvanta"));
        return;
    }
    if (!AccessCode::isPlainAscii(typed)) {
        const auto beyondAscii = std::find_if(typed.cbegin(), typed.cend(), [](QChar c) { return c.unicode() > 127; });
        m_txtAccessCode->setFocus();
        m_txtAccessCode->setSelection(static_cast<int>(beyondAscii - typed.cbegin()), 1);
        return;
    }
    if (!accessCodeApproved(typed)) {
        dialogs.message(kCodeLengthRule, QStringLiteral(" Access-Code Error"), Dialogs::Buttons::Ok,
                        Dialogs::Icon::Critical);
        return;
    }
    const AccessCode::Registration registration = AccessCode::registerNew(m_services.store, typed);
    AccessCode::wipe(typed);
    switch (registration) {
    case AccessCode::Registration::HashFailed:
        dialogs.message(QStringLiteral("The new Access-Code could not be registered: the computer ran out of memory. "
                                       "Nothing was stored. Please try again."),
                        QStringLiteral("Orvanta"), Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
        return;
    case AccessCode::Registration::WriteFailed:
        StoreAlerts::reportNotStored(m_services.store, dialogs);
        return;
    case AccessCode::Registration::Stored:
        break;
    }
    dialogs.message(QStringLiteral("The new Access-Code has been successfully registered. Please launch Orvanta again "
                                   "and start using it."),
                    QStringLiteral("Orvanta: New Access-Code Registered"), Dialogs::Buttons::Ok,
                    Dialogs::Icon::Information);
    accept();
}

void AccessGate::resetClicked()
{
    // The way out for a user who has forgotten the code: it asks for no code.
    InformationEraser(m_services).deleteAllInformation();
}

void AccessGate::wipeBoxes()
{
    // setText, unlike clear, also drops the boxes' undo history.
    m_txtAccessCode->setText(QString());
    m_txtConfirmAccessCode->setText(QString());
}

void AccessGate::done(int result)
{
    wipeBoxes();
    QDialog::done(result);
}

void AccessGate::reject()
{
    QDialog::reject();
    if (m_loginShown)
        m_services.ender.endProgram();
}
