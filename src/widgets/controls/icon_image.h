// Shows a car or track icon (a placeholder, an image shipped with the program or one
// loaded from the service) through the image cache, scaled into its box.
#pragma once

#include "domain/icon_view.h"

#include <QWidget>

class ImageCache;

class IconImage : public QWidget {
    Q_OBJECT
public:
    explicit IconImage(ImageCache &images, IconView view = {}, QWidget *parent = nullptr);

    void setView(const IconView &view);
    const IconView &view() const { return view_; }
    // True once there is a picture to draw.
    bool hasPicture() const;

    void setAlignment(Qt::Alignment alignment) { alignment_ = alignment; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ImageCache &images_;
    IconView view_;
    Qt::Alignment alignment_ = Qt::AlignCenter;
};
