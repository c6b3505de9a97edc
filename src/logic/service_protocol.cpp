/*
 * Picks the service's base address and builds full addresses by plain joining; names and paths are
 * appended as given, without percent-encoding.
 */
#include "service_protocol.h"

namespace Protocol {

QString baseUrl(const std::optional<QString> &configured)
{
    // A configured value wins even when empty; an environment variable that is set but empty falls
    // through to the default.
    QString base;
    if (configured)
        base = *configured;
    else if (qEnvironmentVariableIsSet(kBaseUrlVariable) &&
             !qEnvironmentVariableIsEmpty(kBaseUrlVariable))
        base = qEnvironmentVariable(kBaseUrlVariable);
    else
        base = QString::fromLatin1(kDefaultBaseUrl);
    // The appended paths begin with "/", so a slash left here would be doubled.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString url(const QString &base, const char *path)
{
    return base + QLatin1String(path);
}

QString carIconUrl(const QString &base, const QString &picture)
{
    return base + QStringLiteral("/resources/tuneshelf/icons/") + picture + QStringLiteral(".png");
}

QString motecDownloadUrl(const QString &base, const QString &file)
{
    return base + QStringLiteral("/tuneshelf/motec_data/") + file;
}

QString updatePageUrl(const QString &base)
{
    return base + QStringLiteral("/tuneshelf");
}

} // namespace Protocol
