#pragma once

#include "LMBatchRequest.h"

#include <QString>
#include <QStringList>
#include <optional>

// The command line of lumora-batch: its options, --help and --version, and the checks
// that need no file (each failure names the argument at fault).
class LMBatchCommandLine
{
public:
    struct Parsed {
        std::optional<LMBatchRequest> request; // set when the run may go on
        QString output;                         // help or version text for stdout
        QString error;                          // a usage error for stderr
    };

    static Parsed parse(const QStringList &arguments);
};
