// Moving a file to a name only while nothing has that name.
#pragma once

#include <QString>

namespace FileMove {

enum class Outcome {
    Moved,
    NameTaken, // something has the name; `from` stays where it is
    Failed,    // `from` stays where it is; `error` says why
};

// Gives the file `from` the name `to` if, and only if, nothing has that name, in one step:
// no other program can take the name in between, and `to` never names a part of the file.
// Both must lie in one folder (or at least on one volume).
Outcome toFreeName(const QString &from, const QString &to, QString *error);

} // namespace FileMove
