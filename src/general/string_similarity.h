// Similarity of two texts by the Sørensen–Dice coefficient over character bigrams.
#pragma once

#include <QString>
#include <QStringList>

class StringSimilarity {
public:
    // 1 for equal texts (white space removed from both first), 0 when one has fewer than
    // two characters, else twice the shared bigrams over all bigrams of both. Letter case
    // counts.
    static double compareTwoStrings(const QString &first, const QString &second);
    // The index of the candidate rated highest against `target`; the earliest among equal
    // ratings; -1 for no candidates.
    static qsizetype bestMatch(const QString &target, const QStringList &candidates);
};
