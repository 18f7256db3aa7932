#pragma once

#include "cli/ScanOptions.h"

#include <QTextStream>

namespace tintovar::platform {
class Folders;
}

// What tintovar-scan does once its command line is read: list the scanners,
// or scan pages through the same discovery, driver link, colour link, preset
// file and scan session as the main dialog, and write them out.
namespace tintovar::cli {

// Every scanner found under the root, with its sources and its presets, on
// `out`; problems go to `errors`.
ExitCode listScanners(const platform::Folders& folders, QTextStream& out, QTextStream& errors);

// Scans as `options` ask. Messages, one line each, go to `errors`. SIGINT and
// SIGTERM must already be blocked (StopSignals::blockInThisAndLaterThreads):
// either of them stops the scan cleanly.
ExitCode scanPages(const ScanOptions& options, const platform::Folders& folders, QTextStream& errors);

} // namespace tintovar::cli
