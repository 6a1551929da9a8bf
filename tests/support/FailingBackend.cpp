// SPDX-License-Identifier: GPL-3.0-or-later
#include "FailingBackend.h"

bool FailingBackend::passed(bool result)
{
    m_refused.clear();
    return result;
}

bool FailingBackend::write(const std::function<bool()>& passOn)
{
    if (++m_plan.writes == m_plan.failAt) {
        m_refused = kError;
        return false;
    }
    return passed(passOn());
}

bool FailingBackend::read(const std::function<bool()>& passOn)
{
    ++m_plan.reads;
    if (m_plan.failReads) {
        m_refused = kReadError;
        return false;
    }
    return passed(passOn());
}

bool FailingBackend::value(const QString& section, const QString& key, std::optional<QString>& value)
{
    return read([&] { return m_real->value(section, key, value); });
}

bool FailingBackend::readSections(const QStringList& sections, StoreValues& values)
{
    return read([&] { return m_real->readSections(sections, values); });
}

bool FailingBackend::readAll(QList<StoredValue>& values)
{
    return read([&] { return m_real->readAll(values); });
}

bool FailingBackend::begin()
{
    return passed(m_real->begin());
}

bool FailingBackend::save(const QString& section, const QString& key, const QString& value)
{
    return write([&] { return m_real->save(section, key, value); });
}

bool FailingBackend::removeSection(const QString& section)
{
    return write([&] { return m_real->removeSection(section); });
}

bool FailingBackend::removeAll()
{
    return write([&] { return m_real->removeAll(); });
}

bool FailingBackend::commit()
{
    return write([&] { return m_real->commit(); });
}

void FailingBackend::rollback()
{
    m_refused.clear();
    m_real->rollback();
}

void FailingBackend::eraseOverwritten()
{
    m_real->eraseOverwritten();
}

QString FailingBackend::error() const
{
    return m_refused.isEmpty() ? m_real->error() : m_refused;
}

QString FailingBackend::cause() const
{
    return m_refused.isEmpty() ? m_real->cause() : QString();
}
