// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/StoreBackend.h"

#include <functional>
#include <memory>

// Lies over the real backend and passes every call on, except one write: the save, removal or
// commit numbered plan.failAt (counted from 1; 0 fails none) answers false with kError and
// reaches nothing. Every write that comes to it is counted in plan.writes, the failed one too,
// and every read (a value, a set of sections, everything) in plan.reads. While plan.failReads is
// set, every read answers false with kReadError.
class FailingBackend : public StoreBackend {
public:
    struct Plan {
        int failAt = 0;
        int writes = 0;
        bool failReads = false;
        int reads = 0;
    };
    static inline const QString kError = QStringLiteral("The disk refused this write.");
    static inline const QString kReadError = QStringLiteral("The disk refused this read.");

    FailingBackend(std::unique_ptr<StoreBackend> real, Plan& plan) : m_real(std::move(real)), m_plan(plan) {}

    bool value(const QString& section, const QString& key, std::optional<QString>& value) override;
    bool readSections(const QStringList& sections, StoreValues& values) override;
    bool readAll(QList<StoredValue>& values) override;
    bool begin() override;
    bool save(const QString& section, const QString& key, const QString& value) override;
    bool removeSection(const QString& section) override;
    bool removeAll() override;
    bool commit() override;
    void rollback() override;
    void eraseOverwritten() override;
    QString error() const override;
    QString cause() const override;

private:
    bool write(const std::function<bool()>& passOn);
    bool read(const std::function<bool()>& passOn);
    bool passed(bool result);

    std::unique_ptr<StoreBackend> m_real;
    Plan& m_plan;
    QString m_refused; // why the last call failed here, if it did
};
