// The notices of the version check: this version can no longer be used, or an update is
// available until a date.
#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class UiState;

namespace VersionNotice {

// Unless a notice was dismissed earlier in this run, asks the service about this version and
// shows the notice that the answer calls for over the page that holds `page`. Does nothing
// when `page` has gone by the time the answer arrives.
QCoro::Task<void> check(UiState &ui, QPointer<QWidget> page);

} // namespace VersionNotice
