// Names that become parts of a path (car, track and setup names from files or from other
// users) must be one plain component: nothing that climbs out of or away from the folder.
#pragma once

#include <QString>

// Empty when `name` is a single plain file-name component, else why it is not.
QString pathComponentProblem(const QString &name);
