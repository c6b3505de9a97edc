// The list of the MoTeC logs other drivers sent for a setup: per log the uploader in
// capitals and the upload time with the log's lap figures beside them, the name under which the
// service keeps the file, and a download button at the right end. Rows are painted, so long lists
// cost only what shows.
#pragma once

#include "domain/motec_log.h"

#include <QAbstractListModel>
#include <QListView>

class SharedLogModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        SubtitleRole = Qt::UserRole + 1, // the stored file name
        FiguresRole,                     // the lap figures sent with the log; empty: none
    };

    using QAbstractListModel::QAbstractListModel;

    void setLogs(MotecLogList logs);
    const MotecLogList &logs() const { return logs_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    // Qt::DisplayRole: "Uploaded by: {USER}; Uploaded {time}"; SubtitleRole: the stored name.
    QVariant data(const QModelIndex &index, int role) const override;

    // "{user}~{time}" -> "Uploaded by: {USER}; Uploaded {time}".
    static QString titleOf(const Motec_log &log);

private:
    MotecLogList logs_;
};

class SharedLogList : public QListView {
    Q_OBJECT
public:
    explicit SharedLogList(QWidget *parent = nullptr);

    void setLogs(MotecLogList logs);
    SharedLogModel *logModel() const { return model_; }

    // Where the download button of `row` is, in the viewport's coordinates.
    QRect downloadButtonRect(int row) const;
    static QRect buttonRectIn(const QRect &rowRect);

    static constexpr int kRowHeight = 72;
    static constexpr int kButtonSize = 40;

signals:
    // The download button of a log was pressed.
    void downloadRequested(const MotecLogPtr &log);

protected:
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    SharedLogModel *model_;
    int pressedRow_ = -1;
};
