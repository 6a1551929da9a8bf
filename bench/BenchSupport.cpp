// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchSupport.h"

#include "PlatformNoise.h"

#include "store/AccessCode.h"
#include "store/Layout.h"
#include "store/SettingsStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace Bench {

namespace {
QtMessageHandler earlierHandler = nullptr;
} // namespace

void quietPlatformNoise()
{
    earlierHandler =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (!isPlatformNoise(message))
                earlierHandler(type, context, message);
        });
}

double medianMs(int runs, const std::function<void()>& measured, const std::function<void()>& prepare)
{
    std::vector<qint64> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        measured();
        times.push_back(timer.nsecsElapsed());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2] / 1e6;
}

void fill(SettingsStore& store, int extraKeys)
{
    SettingsStore::Transaction transaction(store);
    for (int c = 0; c < 3; ++c) {
        store.save(Layout::cabinetName(c), QStringLiteral("Cabinet name %1").arg(c));
        for (int s = 1; s <= 16; ++s) {
            store.save(Layout::shelfName(c, s), QStringLiteral("Shelf %1 of cabinet %2").arg(s).arg(c));
            for (int l = 1; l <= 16; ++l) {
                store.save(Layout::locationTitle(c, s, l),
                           QStringLiteral("Title %1.%2.%3 xxxxxxxxxx").arg(c).arg(s).arg(l));
                store.save(Layout::locationPath(c, s, l),
                           QStringLiteral("/home/someone/Documents/Projects/Cabinet %1/Shelf %2/Folder %3")
                               .arg(c)
                               .arg(s)
                               .arg(l));
            }
        }
    }
    store.save(Layout::authorizedUserId(), AccessCode::hash(kCode).value_or(QString()));
    store.save(Layout::backupPath(), QStringLiteral("/tmp"));
    // Keys the program does not know, half of them among its own sections (every one of them gets
    // some), half in sections of their own of a hundred keys each.
    QStringList known = Layout::cabinetSections();
    known.append(Layout::startupSection());
    for (int k = 0; k < extraKeys; ++k) {
        const QString section = k % 2 == 0 ? known[(k / 2) % known.size()] : QStringLiteral("Extra%1").arg(k / 200);
        store.saveSetting(section, QStringLiteral("Key%1").arg(k),
                          QStringLiteral("a value of some forty characters, #%1").arg(k));
    }
    transaction.commit();
}

int fullStoreRows()
{
    // A name for each cabinet and shelf, a title and a path for each slot, the code, the backup folder
    // and the mark of the last change.
    return Layout::kCabinets * (1 + Layout::kShelves * (1 + 2 * Layout::kLocations)) + 3;
}

void press(QWidget* widget)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace Bench
