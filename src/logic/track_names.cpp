#include "track_names.h"

#include <QHash>
#include <array>

namespace {

// Letters and digits only, without diacritics, in lower case: "Red Bull-Ring" and
// "red_bull_ring" give the same key, "Nürburgring" the key of "nurburgring".
QString keyOf(const QString &name)
{
    const QString decomposed = name.normalized(QString::NormalizationForm_KD);
    QString key;
    key.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.isLetterOrNumber())
            key += c.toLower();
    }
    return key;
}

struct Alias {
    const char *key;
    const char *game;
};

// Names of the same circuits that folders carry besides the game's own. Each one names
// exactly one circuit of the game; nothing here is shared by two of them.
constexpr std::array kAliases{
    Alias{"spafrancorchamps", "Spa"},
    Alias{"circuitdespafrancorchamps", "Spa"},
    Alias{"nuerburgring", "nurburgring"},
    Alias{"nuerburgring24h", "nurburgring_24h"},
    Alias{"circuitoftheamericas", "cota"},
    Alias{"bathurst", "mount_panorama"},
    Alias{"oulton", "oulton_park"},
    Alias{"redbullringspielberg", "red_bull_ring"},
    Alias{"circuitpaulricard", "Paul_Ricard"},
    Alias{"lagunasecaraceway", "Laguna_Seca"},
};

// Words a folder name may end with that do not change the circuit ("Donington Park",
// "Kyalami Circuit"); taken off only when what remains is a track of the game.
constexpr std::array kSuffixes{"park", "circuit", "raceway"};

const QHash<QString, QString> &keys()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const QString &game : TrackNames::all())
            t.insert(keyOf(game), game);
        for (const Alias &alias : kAliases)
            t.insert(QString::fromLatin1(alias.key), QString::fromLatin1(alias.game));
        return t;
    }();
    return table;
}

} // namespace

const QStringList &TrackNames::all()
{
    static const QStringList names{
        QStringLiteral("Barcelona"),     QStringLiteral("brands_hatch"),
        QStringLiteral("cota"),          QStringLiteral("donington"),
        QStringLiteral("Hungaroring"),   QStringLiteral("Imola"),
        QStringLiteral("indianapolis"),  QStringLiteral("Kyalami"),
        QStringLiteral("Laguna_Seca"),   QStringLiteral("misano"),
        QStringLiteral("monza"),         QStringLiteral("mount_panorama"),
        QStringLiteral("nurburgring"),   QStringLiteral("nurburgring_24h"),
        QStringLiteral("oulton_park"),   QStringLiteral("Paul_Ricard"),
        QStringLiteral("red_bull_ring"), QStringLiteral("Silverstone"),
        QStringLiteral("snetterton"),    QStringLiteral("Spa"),
        QStringLiteral("Suzuka"),        QStringLiteral("Valencia"),
        QStringLiteral("watkins_glen"),  QStringLiteral("Zandvoort"),
        QStringLiteral("Zolder"),
    };
    return names;
}

std::optional<QString> TrackNames::canonical(const QString &folderName)
{
    const QString key = keyOf(folderName);
    if (key.isEmpty())
        return std::nullopt;
    const QHash<QString, QString> &table = keys();
    if (const auto found = table.constFind(key); found != table.cend())
        return *found;
    for (const char *suffix : kSuffixes) {
        const QLatin1StringView end(suffix);
        if (key.size() > end.size() && key.endsWith(end)) {
            const auto found = table.constFind(key.chopped(end.size()));
            if (found != table.cend())
                return *found;
        }
    }
    return std::nullopt;
}

QString TrackNames::groupOf(const QString &folderName)
{
    return canonical(folderName).value_or(folderName);
}

QString TrackNames::assetOf(const QString &gameName)
{
    return QStringLiteral("tracks/%1.png").arg(gameName);
}
