#include "service_protocol.h"

#include "logic/app_state.h"

namespace Protocol {

QString baseUrl()
{
    QString base;
    if (AppState::exists() && AppState::current().config().serviceUrl)
        base = *AppState::current().config().serviceUrl;
    else if (qEnvironmentVariableIsSet(kBaseUrlVariable) &&
             !qEnvironmentVariableIsEmpty(kBaseUrlVariable))
        base = qEnvironmentVariable(kBaseUrlVariable);
    else
        base = QString::fromLatin1(kDefaultBaseUrl);
    while (base.endsWith('/'))
        base.chop(1);
    return base;
}

QString url(const char *path)
{
    return baseUrl() + QLatin1String(path);
}

QString carIconUrl(const QString &picture)
{
    return baseUrl() + QStringLiteral("/resources/tuneshelf/icons/") + picture +
           QStringLiteral(".png");
}

QString motecDownloadUrl(const QString &file)
{
    return baseUrl() + QStringLiteral("/tuneshelf/motec_data/") + file;
}

QString updatePageUrl()
{
    return baseUrl() + QStringLiteral("/tuneshelf");
}

} // namespace Protocol
