/*
 * Rates texts by the neighbouring character pairs they share, and picks the candidate with the
 * highest rating.
 */
#include "string_similarity.h"

#include <QHash>

namespace {

QString withoutWhiteSpace(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

} // namespace

double StringSimilarity::compareTwoStrings(const QString &first, const QString &second)
{
    const QString a = withoutWhiteSpace(first);
    const QString b = withoutWhiteSpace(second);
    if (a == b)
        return 1;
    if (a.size() < 2 || b.size() < 2)
        return 0;

    // The keys are views into `a`, so `a` must stay unchanged while the map is in use.
    QHash<QStringView, int> bigrams;
    for (qsizetype i = 0; i + 1 < a.size(); ++i)
        ++bigrams[QStringView(a).mid(i, 2)];
    int shared = 0;
    for (qsizetype i = 0; i + 1 < b.size(); ++i) {
        auto it = bigrams.find(QStringView(b).mid(i, 2));
        if (it != bigrams.end() && *it > 0) {
            // Each pair of `a` can be matched only once: "aaaa" against "aa" shares one pair, not
            // three.
            --*it;
            ++shared;
        }
    }
    // "night" and "nacht" share only "ht": 2 * 1 / (5 + 5 - 2) = 0.25.
    return 2.0 * shared / double(a.size() + b.size() - 2);
}

qsizetype StringSimilarity::bestMatch(const QString &target, const QStringList &candidates)
{
    qsizetype best = -1;
    // Below the lowest rating of 0, so even a candidate sharing nothing gives an index.
    double bestRating = -1;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const double rating = compareTwoStrings(target, candidates[i]);
        if (rating > bestRating) {
            best = i;
            bestRating = rating;
        }
    }
    return best;
}
