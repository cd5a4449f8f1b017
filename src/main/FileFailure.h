#pragma once

// The messages of a file that could not be opened or saved: the heading, the
// quoted name, and why, in the interface language.

#include "uFileRourtin.h"

#include <QString>

namespace zelmora {

// String ids of the reasons.
enum FailureReasonId : int {
    ReasonNoPermission = 510,
    ReasonNotRegularFile = 511,
    ReasonFolder = 512,
    ReasonNoSpace = 513,
    ReasonReadOnlyDisk = 514,
    ReasonNameTooLong = 515,
    ReasonSameFile = 516,
    ReasonInUse = 517,
    ReasonReadFailed = 518,
    ReasonSourceUnreadable = 519,
    ReasonDanglingLink = 520,
    ReasonLinkLoop = 521,
    ReasonTableNeedsOneByte = 522,
    ReasonMemoCopyNotPlaced = 523,
    ReasonLinkRefused = 524,
};

// Why a file service failed, in our words where the cause is a common one and
// in the system's words otherwise; empty when nothing failed.
QString FailureReason(const FileError& error);

// The text of id, ":| " and the quoted name, then the reason on its own line
// (after a blank, like the name) when there is one: the text is the message's
// heading, the rest its detail.
QString FileMessage(int id, const QString& name, const QString& reason = {});

// The text of a reason id.
QString ReasonText(int reasonId);

} // namespace zelmora
