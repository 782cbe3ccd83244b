#pragma once

#include <QString>

#include <array>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <vector>

class MRKOSnapshot;

namespace inkora {

/// Shots taken while the roll's store cannot be opened. Each is kept at once, off the main thread, as a shot whose
/// file cannot be written is (ShotsKeptAtQuit), in a sequence folder of this run's per kind; the next start with room
/// takes it back into the roll. One the roll could not take because another program held its store waits for the
/// roll instead: once it is kept, and the roll open, the roll takes it in (`takeFreed`). The quit counts them with the
/// other unsaved shots, waiting for the keeps under way no longer than its deadline. Main thread only.
class ShotsAwaitingRoll final
{
public:
    /// A shot kept while another program held the roll's store, for the roll to take in now.
    struct Freed
    {
        std::shared_ptr<MRKOSnapshot> shot;
        qint64 type = 0;
        QString kept; // its kept copy, once the shot is recorded elsewhere; empty when it could not be kept
    };

    /// `kept` runs on the main thread as each keep ends.
    explicit ShotsAwaitingRoll(std::function<void()> kept = {});
    ~ShotsAwaitingRoll(); // keeps under way go on: each holds what it needs
    ShotsAwaitingRoll(const ShotsAwaitingRoll &) = delete;
    ShotsAwaitingRoll &operator=(const ShotsAwaitingRoll &) = delete;

    /// Keeps the shot of that sequence type; `why` is why the roll cannot take it, for the quit's question. A shot
    /// `untilFree` waits for the roll's store, which another program holds.
    void keep(const std::shared_ptr<MRKOSnapshot> &shot, qint64 type, const QString &why, bool untilFree = false);
    /// The shots that wait for the roll's store whose keeping has ended, of the kinds `taking` answers yes for; they
    /// are not counted here any more.
    [[nodiscard]] std::vector<Freed> takeFreed(const std::function<bool(qint64 type)> &taking);
    [[nodiscard]] qsizetype count() const { return qsizetype(m_shots.size()); }
    [[nodiscard]] QString why() const { return m_why; }
    /// Waits for the keeps under way until `deadline` and tells how many are kept; each other one, lost or still being
    /// kept then, counts as not kept, for the reason in `why`.
    [[nodiscard]] qsizetype settleKept(std::chrono::steady_clock::time_point deadline, QString *why = nullptr);
    /// Whether that file in the kept folder is one of these: this run keeps it, not the take-back.
    [[nodiscard]] bool keeps(const QString &kept) const;
    /// The sequence folder name its shots of that type are kept under, for the roll's next sequence of the type to
    /// take (`folderTaken`), so that they come back beside the shots it records. Empty when none or taken.
    [[nodiscard]] QString folderOf(qint64 type) const;
    void folderTaken(qint64 type);

private:
    struct Shot
    {
        QString place;
        std::shared_future<bool> kept;
        std::shared_ptr<QString> why; // set before `kept` is
        std::shared_ptr<MRKOSnapshot> shot;
        qint64 type = 0;
        bool untilFree = false;
    };

    std::array<QString, 2> m_folders; // a sequence folder name per kind, given at its first shot
    std::array<bool, 2> m_folderTaken{};
    std::vector<Shot> m_shots;
    QString m_why;
    std::function<void()> m_kept;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // for the ends of keeps that outlive it
};

} // namespace inkora
