// Two setup files compared value by value. Each value path (the members' keys and the lists'
// indices down to a value that is neither a non-empty object nor a non-empty list) gives one
// row, in the first file's order; members that only the second file has follow the other
// members of their object. Lists compare element by element. A value that one file lacks
// gives a row per value inside it, marked as being on one side only.
#pragma once

#include "general/json_value.h"

#include <QList>
#include <QString>

class SetupDiff {
public:
    enum class State { Same, Changed, OnlyFirst, OnlySecond };
    enum class Problem {
        None,
        FirstNotJson,
        SecondNotJson,
        FirstNotObject,
        SecondNotObject,
        TooManyValues
    };

    // One step of a path: a member's key, or a list's index.
    struct Step {
        QString key;
        qsizetype index = -1; // a list element when >= 0
        bool isIndex() const { return index >= 0; }
        bool operator==(const Step &) const = default;
    };

    struct Row {
        int node = -1; // the path's last step, see path()
        // The path's heading (its leading keys, see heading()), or -1 for none. Rows with
        // the same heading have the same number; they follow each other.
        int headingNode = -1;
        State state = State::Same;
        JsonValue first;  // null when the first file lacks the value
        JsonValue second; // null when the second file lacks the value
        bool differs() const { return state != State::Same; }
    };

    // Compares two setup files' texts. Texts that are not JSON objects cannot be compared:
    // the result then has no rows and names the problem.
    static SetupDiff compare(const QString &first, const QString &second);
    // Compares two decoded documents; both must be objects.
    static SetupDiff compare(const JsonValue &first, const JsonValue &second);

    bool comparable() const { return problem_ == Problem::None; }
    Problem problem() const { return problem_; }
    // The problem as a sentence, naming the two setups as given; empty when comparable.
    QString problemText(const QString &firstName, const QString &secondName) const;

    const QList<Row> &rows() const { return rows_; }
    // The rows whose values differ or exist on one side only.
    int differing() const { return differing_; }

    QList<Step> path(const Row &row) const;
    // The path's leading keys, at most two and never its last step, joined by " › ":
    // "basicSetup › tyres". Empty for a top-level value.
    QString heading(const Row &row) const;
    QString headingOf(int headingNode) const;
    // The rest of the path: "tyrePressure [2]", "pitStrategy [0] › tyres › tyreCompound".
    QString label(const Row &row) const;
    // The whole path: "basicSetup › tyres › tyrePressure [2]".
    QString pathText(const Row &row) const;

    // More rows than this and the two are not compared (outside input can be any size;
    // the game's files have a few hundred values).
    static constexpr qsizetype kMaxRows = 100000;

private:
    friend class SetupDiffer;
    struct Node {
        int parent;
        Step step;
    };
    // The steps of `node`'s path whose index is at least `from` (counting from the root).
    QString join(int node, int from) const;
    int depthOf(int node) const;

    QList<Node> nodes_;
    QList<Row> rows_;
    int differing_ = 0;
    Problem problem_ = Problem::None;
};
