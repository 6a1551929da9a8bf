// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/Renaming.h"

#include "operations/ShelfNameCheck.h"
#include "store/CabinetModel.h"
#include "store/Layout.h"
#include "store/LineBreak.h"
#include "store/TextRules.h"
#include "ui/Selection.h"
#include "ui/StoreAlerts.h"

namespace {

// Entering exactly this text in the Rename Cabinet box shows the about message instead of
// renaming, and nothing is stored.
const QString kAboutTrigger = QStringLiteral("718926tavrk597813");

} // namespace

// Shows a fixed information box with an Ok button. It reads nothing from the store and writes
// nothing to it.
void Renaming::about()
{
    m_services.dialogs.message(QStringLiteral("Welcome to Orvanta. ") + kCrLf + kCrLf +
                                   QStringLiteral("Orvanta is written by the Orvanta developers.") + kCrLf + kCrLf +
                                   QStringLiteral("Comments and suggestions are welcome on the project's issue "
                                                  "tracker."),
                               QStringLiteral(" About Orvanta..."), Dialogs::Buttons::Ok, Dialogs::Icon::Information);
}

void Renaming::reportNotStored()
{
    StoreAlerts::reportNotStored(m_services.store, m_services.dialogs);
}

// Keeps asking until the cut entry is empty or valid. An invalid name shows the rules and opens
// the box again, pre-filled with the name stored now rather than with the rejected text.
Refresh Renaming::renameCabinet()
{
    CabinetModel model(m_services.store);
    const int c = m_services.selection.activeCabinet;
    for (;;) {
        const QString current = m_services.store.read(Layout::cabinetName(c));
        const QString entry =
            m_services.dialogs.input(QStringLiteral("Please enter the new name of the selected Cabinet"),
                                     QStringLiteral("Rename Cabinet"), current);
        // The raw entry is compared before any cutting, so only that exact text opens the about
        // box. This returns None, the one path here that skips reloading the window.
        if (entry == kAboutTrigger) {
            about();
            return Refresh::None;
        }
        // The cut text is what gets checked and stored. An entry that cuts to nothing ends the
        // loop, as a cancel would.
        const QString name = TextRules::cutCabinetName(entry);
        if (name.isEmpty())
            break;
        if (TextRules::isValidCabinetName(name)) {
            // A store failure is reported, yet the loop still ends: the user is not asked again.
            if (!model.renameCabinet(c, name))
                reportNotStored();
            break;
        }
        m_services.dialogs.message(QStringLiteral("The Cabinet name must be minimum 3 (& maximum 24) characters long, "
                                                  "and must not contain only spaces in it."),
                                   QStringLiteral("Invalid Cabinet Name"), Dialogs::Buttons::Ok,
                                   Dialogs::Icon::Critical);
    }
    // The selector is reloaded after an empty entry as well.
    return Refresh::WindowFromShelf1;
}

Refresh Renaming::renameActiveShelf()
{
    const Selection& selection = m_services.selection;
    QString current = m_services.store.read(Layout::shelfName(selection.activeCabinet, selection.activeShelf));
    // The placeholder name is shown as an empty field, so the user does not start from it.
    if (current == Layout::kPlaceholder)
        current.clear();
    const QString entry =
        m_services.dialogs.input(QStringLiteral("Enter new shelf name (up to 32 characters long):"),
                                 QStringLiteral("Rename Shelf %1").arg(selection.activeShelf), current);
    // The user is asked only once. An invalid name is dropped without a message, and the window is
    // redrawn anyway.
    const QString name = TextRules::cutShelfName(entry);
    // Blanks or nothing: no message, nothing stored.
    if (TextRules::isValidShelfName(name) &&
        !CabinetModel(m_services.store).renameShelf(selection.activeCabinet, selection.activeShelf, name))
        reportNotStored();
    return Refresh::Window;
}

Refresh Renaming::renameFolderLocation()
{
    const Selection& selection = m_services.selection;
    const int c = selection.activeCabinet;
    const int s = selection.activeShelf;
    const int l = selection.activeLocation;
    // Looking at the shelf's name shows the shelves and captions anew, whatever follows.
    if (!ShelfNameCheck(m_services).activeIsNamed(Dialogs::Icon::Exclamation))
        return Refresh::Window;
    for (;;) {
        const QString current = m_services.store.read(Layout::locationTitle(c, s, l));
        const QString entry = m_services.dialogs.input(
            QStringLiteral("Please enter a new title for this Folder-Location:") + kCrLf + kCrLf +
                QStringLiteral("(This will not change the actual name of the folder)."),
            QStringLiteral("Rename Folder-Location Title"), current);
        // An empty entry leaves the title as it is.
        if (entry.isEmpty())
            return Refresh::Window;
        // Unlike the shelf name, the title is not cut: the raw entry is both checked and stored.
        if (TextRules::isValidRenamedTitle(entry)) {
            if (!CabinetModel(m_services.store).retitleLocation(c, s, l, entry))
                reportNotStored();
            return Refresh::Window;
        }
        // After this message the loop opens the box again, pre-filled with the title stored now.
        m_services.dialogs.message(QStringLiteral("The Folder-Location name must be minimum 3 (and maximum 32) "
                                                  "characters long, and must not contain only spaces in it."),
                                   QStringLiteral("Invalid Folder-Location Name"), Dialogs::Buttons::Ok,
                                   Dialogs::Icon::Critical);
    }
}
