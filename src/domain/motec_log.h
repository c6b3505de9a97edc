// One MoTeC log: a file of the game's MoTeC folder, or a log that another driver sent for
// one of the user's published setups (then `name` is "{uploader}~{time}" and `id` the name
// under which the service keeps the file).
#pragma once

#include "icon_view.h"

#include <QList>
#include <QString>
#include <memory>

class Motec_log {
public:
    QString name;
    QString car;
    QString track;
    QString id;
    IconView carWidget;
    IconView trackWidget;
};

using MotecLogPtr = std::shared_ptr<Motec_log>;
using MotecLogList = QList<MotecLogPtr>;
