// A page that is not built yet: the navigation bar and an empty body.
#pragma once

#include "widgets/vp.h"

#include <QWidget>

class PlaceholderView : public QWidget {
    Q_OBJECT
public:
    PlaceholderView(VP currentPage, const QString &route, QWidget *parent = nullptr);
};
