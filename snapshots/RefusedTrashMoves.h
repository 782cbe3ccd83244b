#pragma once

#include "platform/Alerts.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class Sequence;

namespace inkora {

/// Shots whose files the system's trash refused go back into Recently Deleted, where the user finds them again: as the
/// bin held them, or made from the files when their records are gone (a start that finishes the removals of a run that
/// was killed). The user is told once, in a sentence, for all that came back together. Main thread only.
class RefusedTrashMoves final
{
public:
    struct Refusal
    {
        QString path;         // the file as the list names it
        QString file;         // where it lies now
        QString trashName;    // the name it was to have in the trash: the shot's name
        QString why;          // why the trash refused it, as a clause
        bool notDone = false; // the trash did not answer in time: it may yet take the file
    };

    RefusedTrashMoves() = delete;

    /// Puts the refused shots back into the bin, each from its record among `records` (the bin's sequences they were
    /// removed with) or from its file, saves the bin, drops them from the list of removed files and tells the user.
    /// A bin that cannot take them leaves them listed, for the next start to try again.
    static void takeBack(const std::vector<Refusal> &refused, const std::vector<std::shared_ptr<Sequence>> &records);
    /// The moves whose records the bin kept until they were over (`records`, the bin's sequences moved): the records
    /// of the files that went (`done`) leave the bin, and their moves the list once the bin is saved; the others stay,
    /// naming where their files lie now, and the user is told once of those the trash refused and once of those it did
    /// not answer in time, which stay listed for the next start to finish.
    static void finish(const std::vector<std::shared_ptr<Sequence>> &records, const QStringList &done,
                       const std::vector<Refusal> &stayed);
    /// What the user is told of `count` shots kept from the trash, the one named `name` when it is one.
    [[nodiscard]] static platform::ErrorReport told(qsizetype count, const QString &name, const QString &why);
    /// What the user is told of `count` shots whose move the trash has not answered yet.
    [[nodiscard]] static platform::ErrorReport toldNotYet(qsizetype count, const QString &name, const QString &why);
};

} // namespace inkora
