#include "path_component.h"

#include <QRegularExpression>

QString pathComponentProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("it is empty");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("it names a folder above or itself");
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c == QChar(0x7f))
            return QStringLiteral("it holds a control character");
        // Separators, and the colon of drive letters and alternate streams.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            return QStringLiteral("it holds the character '%1'").arg(c);
    }
    // Windows reserves these device names, with or without an ending.
    static const QRegularExpression reserved(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9¹²³]|LPT[0-9¹²³])( *)(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    if (reserved.match(name).hasMatch())
        return QStringLiteral("it is a reserved device name");
    return {};
}
