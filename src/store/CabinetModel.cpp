#include "store/CabinetModel.h"

#include "store/Layout.h"

#include <QStringList>

CabinetSnapshot::CabinetSnapshot(int cabinet, int shelf, const StoreValues& values)
    : m_cabinet(cabinet), m_shelf(shelf)
{
    for (int c = 0; c < kCabinets; ++c)
        m_cabinetNames[c] = values.read(Layout::cabinetName(c));
    for (int s = 1; s <= kShelves; ++s) {
        const Setting name = Layout::shelfName(cabinet, s);
        m_shelfNames[s - 1] = values.value(name.section, name.key);
    }
    for (int l = 1; l <= kLocations; ++l) {
        const Setting title = Layout::locationTitle(cabinet, shelf, l);
        m_titles[l - 1] = values.value(title.section, title.key);
        m_paths[l - 1] = values.read(Layout::locationPath(cabinet, shelf, l));
    }
}

QStringList CabinetSnapshot::sections(int cabinet, int shelf)
{
    return {Layout::cabinetNamesSection(), Layout::shelvesSection(cabinet), Layout::locationsSection(cabinet, shelf)};
}

QString CabinetSnapshot::cabinetName(int c) const
{
    return m_cabinetNames[c];
}

QString CabinetSnapshot::cabinetEntry(int c) const
{
    return QStringLiteral("Cabinet%1: ").arg(c + 1) + m_cabinetNames[c];
}

QString CabinetSnapshot::shelfName(int s) const
{
    return m_shelfNames[s - 1].value_or(QString());
}

QString CabinetSnapshot::shelfLabel(int s) const
{
    return m_shelfNames[s - 1].value_or(Layout::kPlaceholder);
}

QString CabinetSnapshot::title(int l) const
{
    return m_titles[l - 1].value_or(QString());
}

QString CabinetSnapshot::titleLabel(int l) const
{
    return m_titles[l - 1].value_or(Layout::kPlaceholder);
}

QString CabinetSnapshot::path(int l) const
{
    return m_paths[l - 1];
}

CabinetSnapshot CabinetModel::read(int cabinet, int shelf) const
{
    return CabinetSnapshot(cabinet, shelf, m_store.readSections(CabinetSnapshot::sections(cabinet, shelf)));
}

QString CabinetModel::locationPath(int c, int s, int l) const
{
    return m_store.read(Layout::locationPath(c, s, l));
}

bool CabinetModel::renameCabinet(int c, const QString& name)
{
    return m_store.save(Layout::cabinetName(c), name) && m_store.markSettingsSaved();
}

bool CabinetModel::renameShelf(int c, int s, const QString& name)
{
    return m_store.save(Layout::shelfName(c, s), name) && m_store.markSettingsSaved();
}

bool CabinetModel::retitleLocation(int c, int s, int l, const QString& title)
{
    return m_store.save(Layout::locationTitle(c, s, l), title) && m_store.markSettingsSaved();
}

bool CabinetModel::storeLocation(int c, int s, int l, const QString& title, const QString& path)
{
    return m_store.save(Layout::locationTitle(c, s, l), title) && m_store.save(Layout::locationPath(c, s, l), path) &&
           m_store.markSettingsSaved();
}

bool CabinetModel::saveDefaultCabinet(int c)
{
    return m_store.save(Layout::defaultCabinet(), QString::number(c)) && m_store.markSettingsSaved();
}
