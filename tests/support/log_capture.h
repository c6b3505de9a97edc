// Captures the debug log's lines while it lives.
#pragma once

#include <QString>
#include <QStringList>

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const QStringList &lines() const { return lines_; }
    bool has(const QString &line) const { return lines_.contains(line); }
    int count(const QString &line) const { return int(lines_.count(line)); }
    // Lines that begin with `prefix`.
    QStringList startingWith(const QString &prefix) const;
    // The request log's lines (one per exchange) and every other line.
    QStringList requestLog() const;
    QStringList withoutRequestLog() const;
    void clear() { lines_.clear(); }

private:
    QStringList lines_;
    int id_;
};
