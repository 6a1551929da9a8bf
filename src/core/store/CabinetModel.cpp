// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/CabinetModel.h"

#include "store/Layout.h"

#include <QStringList>

// The snapshot copies every value it needs out of values when it is built, so its getters never
// touch the store again. Shelf names and titles are kept as optionals, which lets a missing key be
// told apart from one stored empty: shelfLabel and titleLabel show the placeholder for a missing
// one, while shelfName and title give an empty string.
CabinetSnapshot::CabinetSnapshot(int cabinet, int shelf, const StoreValues& values) : m_cabinet(cabinet), m_shelf(shelf)
{
    // Cabinets are numbered from 0, so c indexes the array directly; shelves and locations are
    // numbered from 1 and go through index().
    for (std::size_t c = 0; c < m_cabinetNames.size(); ++c)
        m_cabinetNames[c] = values.read(Layout::cabinetName(static_cast<int>(c)));
    // Shelves run 1..kShelves, so index(1) is slot 0 and index(kShelves) the last slot.
    for (int s = 1; s <= kShelves; ++s) {
        const Setting name = Layout::shelfName(cabinet, s);
        m_shelfNames[index(s)] = values.value(name.section, name.key);
    }
    // Only the snapshot's own shelf supplies titles and paths; the other shelves' folder-locations
    // are not read.
    for (int l = 1; l <= kLocations; ++l) {
        const Setting title = Layout::locationTitle(cabinet, shelf, l);
        m_titles[index(l)] = values.value(title.section, title.key);
        m_paths[index(l)] = values.read(Layout::locationPath(cabinet, shelf, l));
    }
}

// These sections must cover every key that keys() lists for the same cabinet and shelf, because
// read() hands both lists to readKeys together.
QStringList CabinetSnapshot::sections(int cabinet, int shelf)
{
    return {Layout::cabinetNamesSection(), Layout::shelvesSection(cabinet), Layout::locationsSection(cabinet, shelf)};
}

// The list follows the constructor's loops and takes only each key, not its section. It holds
// kCabinets cabinet names, then kShelves shelf names, then a title and a path per location, so
// kCabinets + kShelves + 2 * kLocations keys in all.
QStringList CabinetSnapshot::keys(int cabinet, int shelf)
{
    QStringList keys;
    for (int c = 0; c < kCabinets; ++c)
        keys.append(Layout::cabinetName(c).key);
    for (int s = 1; s <= kShelves; ++s)
        keys.append(Layout::shelfName(cabinet, s).key);
    for (int l = 1; l <= kLocations; ++l)
        keys << Layout::locationTitle(cabinet, shelf, l).key << Layout::locationPath(cabinet, shelf, l).key;
    return keys;
}

QString CabinetSnapshot::cabinetName(int c) const
{
    // There is no range check: c must lie in 0..kCabinets-1.
    return m_cabinetNames[static_cast<std::size_t>(c)];
}

QString CabinetSnapshot::cabinetEntry(int c) const
{
    return entryFor(c, cabinetName(c));
}

// This is static so storedLocations can build the same label without a snapshot. The number shown
// is one higher than c, so cabinet 0 named "Work" gives "Cabinet1: Work", and an empty name leaves
// just "Cabinet1: ".
QString CabinetSnapshot::entryFor(int c, const QString& name)
{
    return QStringLiteral("Cabinet%1: ").arg(c + 1) + name;
}

QString CabinetSnapshot::shelfName(int s) const
{
    return m_shelfNames[index(s)].value_or(QString());
}

QString CabinetSnapshot::shelfLabel(int s) const
{
    return m_shelfNames[index(s)].value_or(Layout::kPlaceholder);
}

QString CabinetSnapshot::title(int l) const
{
    return m_titles[index(l)].value_or(QString());
}

QString CabinetSnapshot::titleLabel(int l) const
{
    return m_titles[index(l)].value_or(Layout::kPlaceholder);
}

QString CabinetSnapshot::path(int l) const
{
    // Paths are plain strings, not optionals, so a missing path and an empty one look the same
    // here.
    return m_paths[index(l)];
}

CabinetSnapshot CabinetModel::read(int cabinet, int shelf) const
{
    // By its keys: a section may hold many keys of no slot, which a click would otherwise read too.
    return CabinetSnapshot(
        cabinet, shelf,
        m_store.readKeys(CabinetSnapshot::sections(cabinet, shelf), CabinetSnapshot::keys(cabinet, shelf)));
}

QString CabinetModel::locationPath(int c, int s, int l) const
{
    // This reads straight from the store on each call, so it sees writes made after any snapshot
    // was taken.
    return m_store.read(Layout::locationPath(c, s, l));
}

QList<StoredLocation> CabinetModel::storedLocations() const
{
    // Every cabinet's sections are gathered first, so that all of them come back from a single
    // readSections call instead of one read per location.
    QStringList sections{Layout::cabinetNamesSection()};
    for (int c = 0; c < CabinetSnapshot::kCabinets; ++c) {
        sections << Layout::shelvesSection(c);
        for (int s = 1; s <= CabinetSnapshot::kShelves; ++s)
            sections << Layout::locationsSection(c, s);
    }
    const StoreValues values = m_store.readSections(sections);
    QList<StoredLocation> found;
    for (int c = 0; c < CabinetSnapshot::kCabinets; ++c) {
        // The entry is built once per cabinet and shared by all of that cabinet's locations.
        const QString entry = CabinetSnapshot::entryFor(c, values.read(Layout::cabinetName(c)));
        for (int s = 1; s <= CabinetSnapshot::kShelves; ++s) {
            for (int l = 1; l <= CabinetSnapshot::kLocations; ++l) {
                const QString path = values.read(Layout::locationPath(c, s, l));
                // A location counts as stored only when it has a path; a title without a path is
                // skipped.
                if (path.isEmpty())
                    continue;
                // The shelf name and title come through read(), so they are not replaced by the
                // placeholder the way the snapshot's labels are.
                found.append({c, s, l, entry, values.read(Layout::shelfName(c, s)),
                              values.read(Layout::locationTitle(c, s, l)), path});
            }
        }
    }
    return found;
}

// Every pair is saved in the order given, inside one transaction, and the change marker is set in
// that same transaction, so the commit result covers both. If the same Setting appears twice, its
// later value is the one saved last.
bool CabinetModel::change(std::initializer_list<std::pair<Setting, QString>> values)
{
    SettingsStore::Transaction transaction(m_store);
    for (const auto& [setting, value] : values)
        m_store.save(setting, value);
    m_store.markSettingsSaved();
    return transaction.commit();
}

bool CabinetModel::renameCabinet(int c, const QString& name)
{
    return change({{Layout::cabinetName(c), name}});
}

bool CabinetModel::renameShelf(int c, int s, const QString& name)
{
    return change({{Layout::shelfName(c, s), name}});
}

bool CabinetModel::retitleLocation(int c, int s, int l, const QString& title)
{
    return change({{Layout::locationTitle(c, s, l), title}});
}

bool CabinetModel::storeLocation(int c, int s, int l, const QString& title, const QString& path)
{
    // The title and the path are written in one transaction, so they are committed together.
    return change({{Layout::locationTitle(c, s, l), title}, {Layout::locationPath(c, s, l), path}});
}

// This works like change() but takes a list built at run time. An empty list still sets the marker
// and commits. If two entries share a location number, the later entry's values are saved last.
bool CabinetModel::storeLocations(int c, int s, const QList<NewLocation>& locations)
{
    SettingsStore::Transaction transaction(m_store);
    for (const NewLocation& l : locations) {
        m_store.save(Layout::locationTitle(c, s, l.location), l.title);
        m_store.save(Layout::locationPath(c, s, l.location), l.path);
    }
    m_store.markSettingsSaved();
    return transaction.commit();
}

bool CabinetModel::saveDefaultCabinet(int c)
{
    // The cabinet is stored as decimal text, so cabinet 2 becomes "2".
    return change({{Layout::defaultCabinet(), QString::number(c)}});
}

bool CabinetModel::saveStartFolder(const QString& folder)
{
    return change({{Layout::defaultLocation(), folder}});
}

bool CabinetModel::deleteCabinet(int c)
{
    SettingsStore::Transaction transaction(m_store);
    // Each section is written before it is deleted, so that it exists then, as a registry key must.
    m_store.save(Layout::cabinetTemp(c), QString());
    m_store.save(Layout::shelvesTemp(c), QString());
    m_store.deleteSetting(Layout::cabinetSection(c));
    m_store.deleteSetting(Layout::shelvesSection(c));
    // Each shelf's locations section gets its Temp value just before it is deleted, and it is not
    // written again afterwards.
    for (int s = 1; s <= CabinetSnapshot::kShelves; ++s) {
        m_store.save(Layout::locationsTemp(c, s), QString());
        m_store.deleteSetting(Layout::locationsSection(c, s));
    }
    // Saving the two Temp values again after the deletions brings the cabinet's two own sections
    // back, each holding only its Temp value.
    m_store.save(Layout::cabinetTemp(c), QString());
    m_store.save(Layout::shelvesTemp(c), QString());
    m_store.markSettingsSaved();
    return transaction.commit();
}

bool CabinetModel::deleteShelf(int c, int s)
{
    SettingsStore::Transaction transaction(m_store);
    // Unlike deleteCabinet, this keeps the shelf's keys and only overwrites them. Because every
    // path becomes empty, storedLocations no longer lists these locations.
    m_store.save(Layout::shelfName(c, s), Layout::kPlaceholder);
    for (int l = 1; l <= CabinetSnapshot::kLocations; ++l) {
        m_store.save(Layout::locationTitle(c, s, l), Layout::kPlaceholder);
        m_store.save(Layout::locationPath(c, s, l), QString());
    }
    m_store.markSettingsSaved();
    return transaction.commit();
}

bool CabinetModel::removeLocation(int c, int s, int l)
{
    // This clears one location the same way deleteShelf clears each of its locations: placeholder
    // title, empty path.
    return change({{Layout::locationTitle(c, s, l), Layout::kPlaceholder}, {Layout::locationPath(c, s, l), QString()}});
}

namespace {

QString orPlaceholder(const QString& text)
{
    // An empty value and a missing key both become the placeholder, so swaps and moves never write
    // an empty title.
    return text.isEmpty() ? Layout::kPlaceholder : text;
}

} // namespace

std::optional<StoreValues> CabinetModel::readSlots(const LocationSlot& a, const LocationSlot& b) const
{
    // Both sections come back from one call; when a and b share a shelf, the same section is named
    // twice.
    const StoreValues values = m_store.readSections(
        {Layout::locationsSection(a.cabinet, a.shelf), Layout::locationsSection(b.cabinet, b.shelf)});
    // A read that failed gives no values: writing them would empty what is stored.
    if (m_store.lastReadFailed())
        return std::nullopt;
    return values;
}

bool CabinetModel::swapLocations(const LocationSlot& a, const LocationSlot& b)
{
    // All four values are read before any is written, so a's old title and path survive b's being
    // saved into a.
    const std::optional<StoreValues> values = readSlots(a, b);
    if (!values)
        return false;
    const auto title = [&values](const LocationSlot& at) {
        // An empty slot's missing title is the placeholder.
        return orPlaceholder(values->read(Layout::locationTitle(at.cabinet, at.shelf, at.location)));
    };
    const auto path = [&values](const LocationSlot& at) {
        return values->read(Layout::locationPath(at.cabinet, at.shelf, at.location));
    };
    // When a equals b, the slot's own title and path are written back, except that an empty title
    // becomes the placeholder.
    return change({{Layout::locationTitle(a.cabinet, a.shelf, a.location), title(b)},
                   {Layout::locationPath(a.cabinet, a.shelf, a.location), path(b)},
                   {Layout::locationTitle(b.cabinet, b.shelf, b.location), title(a)},
                   {Layout::locationPath(b.cabinet, b.shelf, b.location), path(a)}});
}

bool CabinetModel::moveLocation(const LocationSlot& from, const LocationSlot& to)
{
    const std::optional<StoreValues> values = readSlots(from, to);
    if (!values)
        return false;
    // The pairs are saved in order, so when from equals to, the last two pairs are saved last and
    // the slot ends cleared.
    return change({{Layout::locationTitle(to.cabinet, to.shelf, to.location),
                    orPlaceholder(values->read(Layout::locationTitle(from.cabinet, from.shelf, from.location)))},
                   {Layout::locationPath(to.cabinet, to.shelf, to.location),
                    values->read(Layout::locationPath(from.cabinet, from.shelf, from.location))},
                   {Layout::locationTitle(from.cabinet, from.shelf, from.location), Layout::kPlaceholder},
                   {Layout::locationPath(from.cabinet, from.shelf, from.location), QString()}});
}

bool CabinetModel::swapShelves(int c, int a, int b)
{
    // The names and both shelves' locations are read once, before either direction is written, so
    // the second direction still sees the first shelf's old values.
    const StoreValues values = m_store.readSections(
        {Layout::shelvesSection(c), Layout::locationsSection(c, a), Layout::locationsSection(c, b)});
    if (m_store.lastReadFailed())
        return false;
    SettingsStore::Transaction transaction(m_store);
    // The first pass writes b's values into a, and the second writes a's values into b, both from
    // the one read above.
    for (const auto& [to, from] : {std::pair{a, b}, std::pair{b, a}}) {
        m_store.save(Layout::shelfName(c, to), orPlaceholder(values.read(Layout::shelfName(c, from))));
        for (int l = 1; l <= CabinetSnapshot::kLocations; ++l) {
            m_store.save(Layout::locationTitle(c, to, l),
                         orPlaceholder(values.read(Layout::locationTitle(c, from, l))));
            m_store.save(Layout::locationPath(c, to, l), values.read(Layout::locationPath(c, from, l)));
        }
    }
    m_store.markSettingsSaved();
    return transaction.commit();
}
