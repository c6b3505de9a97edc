/*
 * Runs the server program as a child process and learns its address from the first line it prints.
 * The constructor returns only once that line has been read and parsed, so url() is usable from
 * then on; a failure on the way throws std::runtime_error.
 */
#include "service_process.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <stdexcept>

QString ServiceProcess::program()
{
    return qEnvironmentVariable("TUNESHELF_SERVER_BIN");
}

ServiceProcess::ServiceProcess(const QStringList &extraArguments)
{
    const QString bin = program();
    if (bin.isEmpty() || !QFileInfo(bin).isExecutable())
        throw std::runtime_error("no service program at TUNESHELF_SERVER_BIN: " +
                                 bin.toStdString());
    if (!data_.isValid())
        throw std::runtime_error("no temporary folder for the service");
    // Port 0 lets the system choose a free port, so the real one is known only from the program's
    // output.
    QStringList arguments{QStringLiteral("--listen"),    QStringLiteral("127.0.0.1:0"),
                          QStringLiteral("--data"),      data_.path(),
                          QStringLiteral("--hash-cost"), QStringLiteral("min")};
    arguments << extraArguments;
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    // With the log in a file, standard output carries the address line alone and no unread pipe
    // can fill up.
    process_.setStandardErrorFile(data_.path() + QStringLiteral("/service.log"));
    process_.start(bin, arguments);
    if (!process_.waitForStarted(10000))
        throw std::runtime_error("the service did not start");

    static const QRegularExpression line(
        QStringLiteral(R"(^listening on (http://127\.0\.0\.1:\d+)\s*$)"));
    QByteArray out;
    // The line may arrive in pieces. The 15 seconds count for each wait, not for the whole loop.
    while (!out.contains('\n')) {
        if (!process_.waitForReadyRead(15000))
            throw std::runtime_error("the service did not say where it listens");
        out += process_.readAllStandardOutput();
    }
    const auto match = line.match(QString::fromUtf8(out.left(out.indexOf('\n'))));
    if (!match.hasMatch())
        throw std::runtime_error("unexpected first line of the service: " + out.toStdString());
    url_ = match.captured(1);
}

ServiceProcess::~ServiceProcess()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        // A process that ignores terminate() for 5 seconds is killed. The waiting matters because
        // its data folder is removed right after, when the members go.
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
}
