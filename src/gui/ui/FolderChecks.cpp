// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FolderChecks.h"

#include "ui/BlockingWork.h"

#include <QHash>
#include <QMutex>

#include <atomic>
#include <iterator>

namespace {

// The one check of a folder under way, which every round that asks for the folder hears. It goes
// once its check has returned, however late.
class Flight : public QObject {
    Q_OBJECT

public:
    explicit Flight(QObject* owner) : QObject(owner) {}

    // The check had no answer in time and may still hang.
    bool givenUp = false;
    // The check has looked, and its answer is on its way: a round asking now wants a look of its own.
    std::shared_ptr<std::atomic<bool>> returned = std::make_shared<std::atomic<bool>>(false);

Q_SIGNALS:
    void answered(const FolderOutcome& outcome);
};

using FlightKey = std::pair<quintptr, QString>;

// The give-up times set for probes, by the probe's address; an entry whose probe is gone, and
// whose address another probe may have taken, counts for nothing.
struct GiveUpTimes {
    QMutex mutex;
    QHash<quintptr, std::pair<std::weak_ptr<const FolderProbe>, int>> byProbe;
};

GiveUpTimes& giveUpTimes()
{
    static auto* times = new GiveUpTimes;
    return *times;
}

// The checks under way in the whole program, by probe and path. Kept as long as the program,
// as the hung checks are.
QHash<FlightKey, Flight*>& flights()
{
    static auto* underWay = new QHash<FlightKey, Flight*>;
    return *underWay;
}

Flight* flightFor(const std::shared_ptr<const FolderProbe>& probe, const QString& path)
{
    const FlightKey key{reinterpret_cast<quintptr>(probe.get()), path};
    if (Flight* flight = flights().value(key); flight && !*flight->returned)
        return flight;
    // Owned by an object that lives as long as the program, so that a check whose end the program
    // never hears (it ends first) is still let go of with the rest.
    static auto* owner = new QObject;
    auto* flight = new Flight(owner);
    flights().insert(key, flight);
    auto outcome = std::make_shared<FolderOutcome>();
    // The probe is shared with the thread, which may outlast every round.
    BlockingWork::start(nullptr, FolderChecks::giveUpMs(probe),
                        [probe, path, outcome, returned = flight->returned] {
                            *outcome = probe->check(path);
                            *returned = true;
                        },
                        {[flight, outcome] { Q_EMIT flight->answered(*outcome); },
                         [flight] {
                             flight->givenUp = true;
                             Q_EMIT flight->answered(FolderOutcome::noAnswer());
                         },
                         // Holding the probe until the entry is gone keeps its address from being taken meanwhile.
                         [flight, key, probe] {
                             // A newer check of the path may have taken the entry meanwhile.
                             if (flights().value(key) == flight)
                                 flights().remove(key);
                             // At once, not later: a program that ends now runs no later deletions.
                             delete flight;
                         }});
    return flight;
}

} // namespace

FolderChecks::FolderChecks(std::shared_ptr<const FolderProbe> probe, QObject* parent)
    : QObject(parent), m_probe(std::move(probe))
{
}

FolderChecks::~FolderChecks()
{
    stop();
}

std::shared_ptr<const FolderProbe> FolderChecks::fileSystem()
{
    static const auto* probe = [] {
        auto* made = new std::shared_ptr<const FolderProbe>(std::make_shared<FileSystemProbe>());
        setGiveUpMs(*made, kGiveUpMs);
        return made;
    }();
    return *probe;
}

void FolderChecks::setGiveUpMs(const std::shared_ptr<const FolderProbe>& probe, int giveUpMs)
{
    GiveUpTimes& times = giveUpTimes();
    QMutexLocker lock(&times.mutex);
    // Entries of probes that are gone are let go of here, so that they never pile up.
    for (auto entry = times.byProbe.begin(); entry != times.byProbe.end();)
        entry = entry->first.expired() ? times.byProbe.erase(entry) : std::next(entry);
    times.byProbe.insert(reinterpret_cast<quintptr>(probe.get()), {probe, giveUpMs});
}

int FolderChecks::giveUpMs(const std::shared_ptr<const FolderProbe>& probe)
{
    GiveUpTimes& times = giveUpTimes();
    QMutexLocker lock(&times.mutex);
    const auto entry = times.byProbe.constFind(reinterpret_cast<quintptr>(probe.get()));
    if (entry == times.byProbe.cend() || entry->first.lock() != probe)
        return kGiveUpMs;
    return entry->second;
}

void FolderChecks::setProbe(std::shared_ptr<const FolderProbe> probe)
{
    m_probe = std::move(probe);
}

void FolderChecks::stop()
{
    ++m_round;
    m_pending = 0;
    m_unanswered.clear();
    // The checks of the dropped round go on for the other rounds that wait for them.
    for (const QMetaObject::Connection& wait : std::as_const(m_waits))
        disconnect(wait);
    m_waits.clear();
}

void FolderChecks::start(const QList<std::pair<int, QString>>& folders)
{
    stop();
    const int round = m_round;
    m_pending = int(folders.size());
    if (folders.isEmpty()) {
        Q_EMIT finished();
        return;
    }
    QList<int> stillHung;
    for (const auto& folder : folders) {
        const int number = folder.first;
        m_unanswered.append(number);
        Flight* flight = flightFor(m_probe, folder.second);
        if (flight->givenUp) {
            stillHung.append(number);
            continue;
        }
        m_waits.append(connect(flight, &Flight::answered, this, [this, round, number](const FolderOutcome& outcome) {
            answer(round, number, outcome);
        }));
    }
    for (int number : std::as_const(stillHung))
        answer(round, number, FolderOutcome::noAnswer());
}

void FolderChecks::answer(int round, int number, const FolderOutcome& outcome)
{
    if (round != m_round || !m_unanswered.removeOne(number))
        return;
    --m_pending;
    Q_EMIT checked(number, outcome);
    if (m_pending == 0 && round == m_round) {
        stop();
        Q_EMIT finished();
    }
}

void FolderChecks::outcomes(const std::shared_ptr<const FolderProbe>& probe, const QStringList& paths, QObject* context,
                            std::function<void(const QList<FolderOutcome>&)> then)
{
    // The round lives with the context, so that an answer never reaches what is gone.
    auto* checks = new FolderChecks(probe, context);
    auto found = std::make_shared<QList<FolderOutcome>>(paths.size(), FolderOutcome::gone());
    connect(checks, &FolderChecks::checked, checks,
            [found](int number, const FolderOutcome& outcome) { (*found)[number] = outcome; });
    connect(
        checks, &FolderChecks::finished, checks,
        [checks, found, then = std::move(then)] {
            checks->deleteLater();
            then(*found);
        },
        Qt::QueuedConnection);
    QList<std::pair<int, QString>> round;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (!paths[i].isEmpty())
            round.append({static_cast<int>(i), paths[i]});
    }
    checks->start(round);
}

void FolderChecks::foldersThere(const std::shared_ptr<const FolderProbe>& probe, const QStringList& paths,
                                QObject* context, std::function<void(const QSet<QString>&)> then)
{
    outcomes(probe, paths, context, [paths, then = std::move(then)](const QList<FolderOutcome>& found) {
        QSet<QString> there;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            if (found[i].kind == FolderOutcome::Kind::There)
                there.insert(paths[i]);
        }
        then(there);
    });
}

#include "FolderChecks.moc"
