#include "setup_filter.h"

#include "logic/data_handler.h"

#include <algorithm>
#include <vector>

QString SetupFilter::searchTextOf(const Setup &setup)
{
    const QChar blank(u' ');
    return setup.name.toLower() + blank + setup.id.toLower() + blank +
           setup.brand.value_or(QString()) + blank + setup.getCarString().toLower() + blank +
           setup.track.toLower() + blank + setup.username.value_or(QString());
}

SetupList SetupFilter::filter(const SetupList &all, const QString &searchText,
                              const QString &carFilter, const QString &trackFilter)
{
    const QString needle = searchText.toLower();
    const bool byText = !needle.isEmpty();
    const bool byCar = carFilter != kAny;
    const bool byTrack = trackFilter != kAny;
    if (byText)
        entries_.resize(all.size());
    SetupList shown;
    shown.reserve(all.size());
    for (qsizetype i = 0; i < all.size(); ++i) {
        const SetupPtr &setup = all[i];
        if (byCar && !setup->getCarString().contains(carFilter))
            continue;
        if (byTrack && !setup->track.contains(trackFilter))
            continue;
        if (byText) {
            Entry &entry = entries_[i];
            if (entry.setup != setup || entry.username != setup->username) {
                entry.setup = setup;
                entry.username = setup->username;
                entry.text = searchTextOf(*setup);
            }
            if (!entry.text.contains(needle))
                continue;
        }
        shown.append(setup);
    }
    return shown;
}

void SetupFilter::sort(SetupList &setups, const QString &sortBy)
{
    if (sortBy == QLatin1String("name")) {
        std::stable_sort(setups.begin(), setups.end(),
                         [](const SetupPtr &a, const SetupPtr &b) { return a->id < b->id; });
        return;
    }
    const bool installed = sortBy == QLatin1String("installed");
    if (!installed && sortBy != QLatin1String("shared"))
        return;
    // Each setup asks the catalogue once, not at every comparison.
    std::vector<std::pair<bool, SetupPtr>> keyed;
    keyed.reserve(size_t(setups.size()));
    for (const SetupPtr &s : setups)
        keyed.emplace_back(installed ? DataHandler::isLocal(*s) : DataHandler::isShared(*s), s);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (qsizetype i = 0; i < setups.size(); ++i)
        setups[i] = std::move(keyed[size_t(i)].second);
}
