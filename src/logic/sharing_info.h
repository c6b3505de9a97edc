// What the share window shows of one published setup: its borrowing policy and the MoTeC
// logs other drivers sent for it.
#pragma once

#include "domain/motec_log.h"

#include <QString>
#include <optional>

struct SharingInfo {
    std::optional<QString> borrowingPolicy; // none when the service reports none
    MotecLogList sharedLogs;                // in the order of the reply
};
