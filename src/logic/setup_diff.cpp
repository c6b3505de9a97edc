/*
 * Compares two JSON documents by walking them together and recording one row per value. compare()
 * parses and checks the input, then SetupDiffer fills the result's nodes and rows. Each node holds
 * one path step and the number of its parent, so rows share the beginnings of their paths.
 * Headings, labels and full paths are put together on request by following the parents up to the
 * root.
 */
#include "setup_diff.h"

#include "general/json_error.h"
#include "general/json_reader.h"
#include "general/json_value.h"

#include <QCoreApplication>
#include <QHash>
#include <QVarLengthArray>

namespace {

const QString kArrow = QStringLiteral(" \u203A ");

} // namespace

// Walks both documents at once and writes the rows.
class SetupDiffer {
public:
    // Keeps a reference: the result must outlive the differ.
    explicit SetupDiffer(SetupDiff &out) : out_(out) {}

    void walkRoot(const JsonObject &first, const JsonObject &second)
    {
        // The root has no node: -1 is the parent of top-level values, which have depth 1, and it
        // is where the loops up the parents end.
        walkObjects(-1, 0, first, second);
    }

    // True once a row beyond kMaxRows was refused; exactly kMaxRows rows still compare.
    bool full() const { return full_; }

private:
    // `first` or `second` is null when that side lacks the value.
    void walk(int node, int depth, const JsonValue *first, const JsonValue *second)
    {
        if (full_)
            return;
        // Remembers the path's first two nodes for addRow(). The walk goes depth first, so at a
        // deeper row these are still that row's own ancestors.
        if (depth == 1)
            head_[0] = node;
        else if (depth == 2)
            head_[1] = node;

        if (first && second) {
            if (first->isObject() && second->isObject()) {
                const JsonObject a = first->toObject();
                const JsonObject b = second->toObject();
                if (!a.isEmpty() || !b.isEmpty())
                    return walkObjects(node, depth, a, b);
            } else if (first->isArray() && second->isArray()) {
                const JsonArray a = first->toArray();
                const JsonArray b = second->toArray();
                // One empty side still descends: [] against [1, 2] gives two OnlySecond rows. Two
                // empty lists fall through to a single row.
                if (!a.isEmpty() || !b.isEmpty())
                    return walkArrays(node, depth, a, b);
            }
            // Also reached for values of different kinds: an object against a number gives one row
            // with both whole values, not a row per member.
            return addRow(node, depth,
                          *first == *second ? SetupDiff::State::Same : SetupDiff::State::Changed,
                          *first, *second);
        }

        // One side only: a row for every value inside.
        const JsonValue &value = first ? *first : *second;
        // An empty object or list has nothing to descend into, so it gets a row itself and does
        // not vanish from the result.
        if (value.isObject() && !value.toObject().isEmpty()) {
            const JsonObject o = value.toObject();
            for (const auto &[key, member] : o) {
                const int child = addNode(node, {.key = key});
                // The missing side stays null all the way down, which gives each value inside the
                // same one-sided state.
                walk(child, depth + 1, first ? &member : nullptr, second ? &member : nullptr);
            }
        } else if (value.isArray() && !value.toArray().isEmpty()) {
            const JsonArray a = value.toArray();
            for (qsizetype i = 0; i < a.size(); ++i) {
                const int child = addNode(node, {.index = i});
                walk(child, depth + 1, first ? &a[i] : nullptr, second ? &a[i] : nullptr);
            }
        } else if (first) {
            addRow(node, depth, SetupDiff::State::OnlyFirst, value, {});
        } else {
            addRow(node, depth, SetupDiff::State::OnlySecond, {}, value);
        }
    }

    // Follows the order of `a`, then adds what only `b` has: keys a, c against b, c, a give the
    // order a, c, b.
    void walkObjects(int node, int depth, const JsonObject &a, const JsonObject &b)
    {
        const auto &bm = b.members();
        // Small objects are searched member by member; large ones through a table, so that
        // an object of many members costs no more than its length.
        QHash<QString, qsizetype> table;
        if (bm.size() > 16) {
            table.reserve(bm.size());
            // Filled from the end because insert() replaces: for a repeated key the first position
            // remains, as in the search member by member.
            for (qsizetype i = bm.size() - 1; i >= 0; --i)
                table.insert(bm[i].first, i);
        }
        const auto find = [&](const QString &key) -> qsizetype {
            if (bm.size() > 16)
                return table.value(key, -1);
            for (qsizetype i = 0; i < bm.size(); ++i)
                if (bm[i].first == key)
                    return i;
            return -1;
        };
        // Marks the members of `b` that found a partner, so that the last loop adds only the
        // others.
        QVarLengthArray<bool, 32> matched(bm.size(), false);
        for (const auto &[key, value] : a) {
            if (full_)
                return;
            const qsizetype j = find(key);
            const int child = addNode(node, {.key = key});
            if (j >= 0) {
                matched[j] = true;
                walk(child, depth + 1, &value, &bm[j].second);
            } else {
                walk(child, depth + 1, &value, nullptr);
            }
        }
        for (qsizetype j = 0; j < bm.size() && !full_; ++j)
            if (!matched[j])
                walk(addNode(node, {.key = bm[j].first}), depth + 1, nullptr, &bm[j].second);
    }

    void walkArrays(int node, int depth, const JsonArray &a, const JsonArray &b)
    {
        // Elements are paired by index, not by content: [1, 2] against [0, 1, 2] gives two Changed
        // rows and one OnlySecond row.
        const qsizetype n = qMax(a.size(), b.size());
        for (qsizetype i = 0; i < n && !full_; ++i)
            walk(addNode(node, {.index = i}), depth + 1, i < a.size() ? &a[i] : nullptr,
                 i < b.size() ? &b[i] : nullptr);
    }

    // Returns the node's number, not a pointer, since the list may move its elements as it grows.
    // A parent is added before its children, so its number is the smaller one.
    int addNode(int parent, SetupDiff::Step step)
    {
        out_.nodes_.append({parent, std::move(step)});
        return int(out_.nodes_.size() - 1);
    }

    void addRow(int node, int depth, SetupDiff::State state, JsonValue first, JsonValue second)
    {
        // Refusing the row also stops the walk; compare() then drops the rows gathered so far.
        if (out_.rows_.size() >= SetupDiff::kMaxRows) {
            full_ = true;
            return;
        }
        // The heading: the first two keys, or the first alone when the second step is a
        // list index; never the row's own last step.
        int heading = -1;
        // For {"a": [{"b": 1}]} the value has depth 3 and its second step is an index, so the
        // heading is "a" and the label "[0] › b".
        if (depth == 2)
            heading = head_[0];
        else if (depth >= 3)
            heading = out_.nodes_[head_[1]].step.isIndex() ? head_[0] : head_[1];
        out_.rows_.append({.node = node,
                           .headingNode = heading,
                           .state = state,
                           .first = std::move(first),
                           .second = std::move(second)});
        if (state != SetupDiff::State::Same)
            ++out_.differing_;
    }

    SetupDiff &out_;
    int head_[2] = {-1, -1};
    bool full_ = false;
};

SetupDiff SetupDiff::compare(const QString &first, const QString &second)
{
    const auto parse = [](const QString &text, Problem notJson) -> std::pair<JsonValue, Problem> {
        // Only a JsonError becomes a problem; other exceptions pass through to the caller.
        try {
            return {JsonReader::parse(text), Problem::None};
        } catch (const JsonError &) {
            return {{}, notJson};
        }
    };
    // The first text is checked before the second, so when neither is JSON the first is the one
    // named.
    auto [a, problemA] = parse(first, Problem::FirstNotJson);
    if (problemA != Problem::None) {
        SetupDiff diff;
        diff.problem_ = problemA;
        return diff;
    }
    auto [b, problemB] = parse(second, Problem::SecondNotJson);
    if (problemB != Problem::None) {
        SetupDiff diff;
        diff.problem_ = problemB;
        return diff;
    }
    return compare(a, b);
}

SetupDiff SetupDiff::compare(const JsonValue &first, const JsonValue &second)
{
    SetupDiff diff;
    if (!first.isObject()) {
        diff.problem_ = Problem::FirstNotObject;
        return diff;
    }
    if (!second.isObject()) {
        diff.problem_ = Problem::SecondNotObject;
        return diff;
    }
    SetupDiffer differ(diff);
    differ.walkRoot(first.toObject(), second.toObject());
    if (differ.full()) {
        // A fresh result, so that the caller sees no partial rows and a difference count of 0.
        SetupDiff tooMany;
        tooMany.problem_ = Problem::TooManyValues;
        return tooMany;
    }
    return diff;
}

QString SetupDiff::problemText(const QString &firstName, const QString &secondName) const
{
    const QString notSetup = QCoreApplication::translate(
        "SetupDiff", "\"%1\" cannot be compared: it is not a setup file (its content is %2).");
    switch (problem_) {
    case Problem::None:
        return {};
    case Problem::FirstNotJson:
    case Problem::SecondNotJson:
        // Both texts go into one arg() call, so a "%2" within a setup's name is not taken for a
        // placeholder.
        return notSetup.arg(problem_ == Problem::FirstNotJson ? firstName : secondName,
                            QStringLiteral("not JSON"));
    case Problem::FirstNotObject:
    case Problem::SecondNotObject:
        return notSetup.arg(problem_ == Problem::FirstNotObject ? firstName : secondName,
                            QCoreApplication::translate("SetupDiff", "not a JSON object"));
    case Problem::TooManyValues:
        return QCoreApplication::translate(
                   "SetupDiff", "These setups cannot be compared: they hold more than %1 values.")
            .arg(kMaxRows);
    }
    return {};
}

QList<SetupDiff::Step> SetupDiff::path(const Row &row) const
{
    QList<Step> steps;
    // Runs from the last step up to the root, hence prepend() to get the path in reading order.
    for (int n = row.node; n >= 0; n = nodes_[n].parent)
        steps.prepend(nodes_[n].step);
    return steps;
}

// Counts the node itself: -1 gives 0 and a top-level node gives 1.
int SetupDiff::depthOf(int node) const
{
    int depth = 0;
    for (int n = node; n >= 0; n = nodes_[n].parent)
        ++depth;
    return depth;
}

QString SetupDiff::join(int node, int from) const
{
    // The pointers refer into nodes_, which does not change during this call, so no step is
    // copied.
    QList<const Step *> steps;
    for (int n = node; n >= 0; n = nodes_[n].parent)
        steps.prepend(&nodes_[n].step);
    QString text;
    for (qsizetype i = from; i < steps.size(); ++i) {
        const Step &s = *steps[i];
        if (s.isIndex()) {
            // An index is set off by a blank and a key by the arrow, but nothing precedes the
            // first step written, even when `from` skipped others.
            if (!text.isEmpty())
                text += QLatin1Char(' ');
            text += QLatin1Char('[') + QString::number(s.index) + QLatin1Char(']');
        } else {
            if (!text.isEmpty())
                text += kArrow;
            text += s.key;
        }
    }
    return text;
}

QString SetupDiff::headingOf(int headingNode) const
{
    return headingNode < 0 ? QString() : join(headingNode, 0);
}

QString SetupDiff::heading(const Row &row) const
{
    return headingOf(row.headingNode);
}

QString SetupDiff::label(const Row &row) const
{
    // Starts right after the heading: one ending at depth 2 skips steps 0 and 1, so heading and
    // label together cover the path without overlap.
    return join(row.node, row.headingNode < 0 ? 0 : depthOf(row.headingNode));
}

QString SetupDiff::pathText(const Row &row) const
{
    return join(row.node, 0);
}
