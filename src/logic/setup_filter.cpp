#include "setup_filter.h"

#include "logic/data_handler.h"
#include "logic/track_names.h"

#include <algorithm>
#include <vector>

namespace {

// Between two search texts; a needle that holds it is searched text by text.
constexpr QChar kSeparator = QChar(u'\0');

// Positions of `setups` (a SetupList or SetupRows) ordered by id, code unit by code unit; equal ids
// keep their order. The first four code units of each id are packed into one number, so that most
// comparisons do not go to the texts.
template <typename Setups> std::vector<int> orderById(const Setups &setups)
{
    struct Key {
        quint64 prefix;
        QStringView id;
        int position;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(setups.size()));
    for (qsizetype i = 0; i < setups.size(); ++i) {
        const QString &id = setups.at(i)->id;
        quint64 prefix = 0;
        for (int c = 0; c < 4; ++c)
            prefix = (prefix << 16) | (c < id.size() ? id.at(c).unicode() : 0);
        keys.push_back({prefix, QStringView(id), int(i)});
    }
    // Equal ids fall back on their positions: a total order, so no stable sort is needed.
    std::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        if (const int c = a.id.compare(b.id); c != 0)
            return c < 0;
        return a.position < b.position;
    });
    std::vector<int> order;
    order.reserve(keys.size());
    for (const Key &k : keys)
        order.push_back(k.position);
    return order;
}

} // namespace

void SetupFilter::follow(const SetupList &all)
{
    // A list that changed is a new list object (the catalogue replaces its lists, and a copy
    // that is changed detaches from the one held here).
    if (all.constData() == source_.constData() && all.size() == source_.size() &&
        (!byId_.isEmpty() || all.isEmpty()))
        return;
    source_ = all;
    byId_.clear();
    byId_.reserve(all.size());
    for (int i : orderById(all))
        byId_.append(all.at(i));
    texts_.clear();
    starts_.clear();
}

const QString &SetupFilter::groupOf(const QString &track)
{
    auto found = groups_.constFind(track);
    if (found == groups_.cend())
        found = groups_.insert(track, TrackNames::groupOf(track));
    return *found;
}

void SetupFilter::forget()
{
    source_.clear();
    byId_.clear();
    texts_.clear();
    starts_.clear();
}

void SetupFilter::buildTexts(qsizetype count)
{
    const qsizetype total = byId_.size();
    if (starts_.empty()) {
        starts_.reserve(size_t(total) + 1);
        texts_.reserve(total * 128);
    }
    // Lower-cases in place as it appends; text beyond ASCII goes through toLower().
    const auto appendLower = [this](QStringView part) {
        const qsizetype at = texts_.size();
        texts_.resize(at + part.size());
        QChar *out = texts_.data() + at;
        for (qsizetype i = 0; i < part.size(); ++i) {
            const char16_t c = part[i].unicode();
            if (c >= 0x80) {
                texts_.truncate(at);
                texts_ += part.toString().toLower();
                return;
            }
            out[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
        }
    };
    const QChar blank(u' ');
    for (qsizetype k = qsizetype(starts_.size()); k < total && count > 0; ++k, --count) {
        const Setup &setup = *byId_.at(k);
        starts_.push_back(texts_.size());
        appendLower(setup.name);
        texts_ += blank;
        appendLower(setup.id);
        texts_ += blank;
        if (setup.brand)
            texts_ += *setup.brand;
        texts_ += blank;
        appendLower(setup.getCarString());
        texts_ += blank;
        appendLower(setup.track);
        texts_ += blank;
        if (setup.username)
            texts_ += *setup.username;
        texts_ += kSeparator;
    }
    if (qsizetype(starts_.size()) == total)
        starts_.push_back(texts_.size());
}

bool SetupFilter::prepare(const SetupList &all, qsizetype count)
{
    follow(all);
    if (qsizetype(starts_.size()) > byId_.size())
        return false;
    buildTexts(count);
    return qsizetype(starts_.size()) <= byId_.size();
}

SetupRows SetupFilter::filter(const SetupList &all, const QString &searchText,
                              const QString &carFilter, const QString &trackFilter,
                              const QString &sortBy)
{
    follow(all);
    const QString needle = searchText.toLower();
    const bool byCar = carFilter != kAny;
    const bool byTrack = trackFilter != kAny;
    const QString track = byTrack ? TrackNames::groupOf(trackFilter) : QString();
    const auto passes = [&](qsizetype k) {
        const Setup &setup = *byId_.at(k);
        return (!byCar || setup.getCarString().contains(carFilter)) &&
               (!byTrack || groupOf(setup.track) == track);
    };
    const qsizetype count = byId_.size();

    SetupRows shown;
    if (needle.isEmpty() && !byCar && !byTrack) {
        shown = SetupRows(byId_); // shares the kept list
    } else {
        std::vector<int> rows;
        if (needle.isEmpty()) {
            for (qsizetype k = 0; k < count; ++k)
                if (passes(k))
                    rows.push_back(int(k));
        } else {
            if (qsizetype(starts_.size()) <= count)
                buildTexts(count);
            const QStringView texts(texts_);
            if (needle.contains(kSeparator)) {
                for (qsizetype k = 0; k < count; ++k) {
                    const QStringView text =
                        texts.sliced(starts_[k], starts_[k + 1] - starts_[k] - 1);
                    if (text.contains(needle) && passes(k))
                        rows.push_back(int(k));
                }
            } else {
                // One scan: each hit names the text it lies in; the scan goes on after it.
                qsizetype k = 0;
                for (qsizetype hit = texts.indexOf(needle); hit >= 0 && k < count;) {
                    while (starts_[k + 1] <= hit)
                        ++k;
                    if (passes(k))
                        rows.push_back(int(k));
                    hit = texts.indexOf(needle, starts_[++k]);
                }
            }
        }
        shown = SetupRows(byId_, std::move(rows));
    }
    if (sortBy != QLatin1String("name"))
        sort(shown, sortBy);
    return shown;
}

SetupList SetupRows::toList() const
{
    if (!rows_)
        return base_;
    SetupList out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out.append(at(i));
    return out;
}

SetupRows SetupRows::reordered(const std::vector<int> &order) const
{
    std::vector<int> rows;
    rows.reserve(order.size());
    for (int i : order)
        rows.push_back(rows_ ? (*rows_)[size_t(i)] : i);
    return SetupRows(base_, std::move(rows));
}

namespace {

// Row positions ordered by isLocal ("installed") or isShared ("shared"), no first; each setup
// asks the catalogue once. Empty for another order.
template <typename Setups>
std::vector<int> orderByAnswer(const Setups &setups, const QString &sortBy,
                               const DataHandler *catalogue)
{
    const bool installed = sortBy == QLatin1String("installed");
    if (!installed && sortBy != QLatin1String("shared"))
        return {};
    std::vector<int> no, yes;
    for (qsizetype i = 0; i < setups.size(); ++i) {
        const Setup &s = *setups.at(i);
        const bool answer =
            catalogue && (installed ? catalogue->isLocal(s) : catalogue->isShared(s));
        (answer ? yes : no).push_back(int(i));
    }
    no.insert(no.end(), yes.begin(), yes.end());
    return no;
}

} // namespace

void SetupFilter::sort(SetupRows &setups, const QString &sortBy) const
{
    if (sortBy == QLatin1String("name"))
        setups = setups.reordered(orderById(setups));
    else if (sortBy == QLatin1String("installed") || sortBy == QLatin1String("shared"))
        setups = setups.reordered(orderByAnswer(setups, sortBy, catalogue_));
}

void SetupFilter::sort(SetupList &setups, const QString &sortBy) const
{
    SetupRows rows(setups);
    sort(rows, sortBy);
    setups = rows.toList();
}
