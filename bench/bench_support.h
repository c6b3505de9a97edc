// Small helpers shared by the benchmarks: start-up, timing, memory and the figure lines.
#pragma once

#include "logic/app_state.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace bench {

// Makes `home` the home folder the program looks in, with the configuration under it.
void useHome(const QString &home);
// The program's configuration with its settings and token kept in `folder`.
AppConfig configIn(const QString &folder, std::optional<QString> serviceUrl = std::nullopt);
// Waits up to ten seconds for the settings to be read; false when they were not.
bool settingsLoaded(AppState &state);

// Milliseconds taken by `f`.
double timeMs(const std::function<void()> &f);
double median(std::vector<double> values);
// CPU time of this process so far (user and system, all threads), in milliseconds.
double cpuMs();
// Minor page faults of this process so far: pages it was given fresh.
double minorFaults();
// Peak resident set of this process so far, in MiB.
double peakRssMb();
// Resident set now, in MiB.
double currentRssMb();
// Runs a shell command; milliseconds it took, or a negative number when it failed.
double timeShellMs(const QString &command);
// Prints "name: value" on standard output.
void figure(const QString &name, double value, int decimals = 2);

} // namespace bench
