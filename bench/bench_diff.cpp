// Comparing two setups of about 8 KB (thirty pit-stop entries), against reading the two
// files from disk.
//   bench_diff [RUNS]
// Each figure is the median of RUNS rounds, each round the mean of many repetitions.
#include "bench_support.h"
#include "gendata.h"
#include "general/debug_log.h"
#include "general/json_reader.h"
#include "logic/setup_diff.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

namespace {

// Times four jobs on one pair of generated setups: reading the files, decoding their texts,
// comparing the decoded values, and comparing straight from the texts. main writes the pair to a
// temporary folder, reads it back and goes on only if the two can be compared and differ. Each
// round then times the four jobs in turn through perCall, and the medians are printed.
QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Milliseconds per call of `f`, the mean over `reps` calls.
double perCall(int reps, const std::function<void()> &f)
{
    // The clock is read around the whole loop, not around each call: 400 calls in 80 ms give 0.2
    // ms.
    return bench::timeMs([&] {
               for (int i = 0; i < reps; ++i)
                   f();
           }) /
           reps;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const DebugLog::Targets quietLog({}, false); // the figures alone on the terminal
    // Zero, a negative number or text that is no number ends up as one round.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    constexpr int kReps = 400;

    QTemporaryDir dir;
    // The fixed seed repeats the same sequence on each start; the generator runs on from the first
    // file to the second, so their contents come from different draws.
    std::mt19937 rng(17);
    const QString pathA = dir.path() + QStringLiteral("/a.json"),
                  pathB = dir.path() + QStringLiteral("/b.json");
    for (const QString &path : {pathA, pathB}) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(QByteArray::fromStdString(gendata::setupJson(rng, "bmw_m4_gt3", 30)));
    }
    const QString a = readText(pathA), b = readText(pathB);
    const SetupDiff check = SetupDiff::compare(a, b);
    if (!check.comparable() || check.differing() == 0)
        return 1;

    std::vector<double> reads, parses, walks, compares;
    // Decoded once outside the rounds, so that the walks leave decoding out.
    const JsonValue ja = JsonReader::parse(a), jb = JsonReader::parse(b);
    // Collects something from each result so that the work can't be optimized away; the exit code
    // uses it too.
    qsizetype sink = 0;
    for (int r = 0; r < runs; ++r) {
        reads.push_back(
            perCall(kReps, [&] { sink += readText(pathA).size() + readText(pathB).size(); }));
        parses.push_back(perCall(kReps, [&] {
            sink += JsonReader::parse(a).isObject() + JsonReader::parse(b).isObject();
        }));
        walks.push_back(perCall(kReps, [&] { sink += SetupDiff::compare(ja, jb).rows().size(); }));
        compares.push_back(perCall(kReps, [&] { sink += SetupDiff::compare(a, b).rows().size(); }));
    }
    bench::figure(QStringLiteral("setup KB"), double(a.toUtf8().size()) / 1024, 1);
    bench::figure(QStringLiteral("rows"), double(check.rows().size()), 0);
    bench::figure(QStringLiteral("differing"), double(check.differing()), 0);
    bench::figure(QStringLiteral("read both files ms"), bench::median(reads), 4);
    bench::figure(QStringLiteral("decode both ms"), bench::median(parses), 4);
    bench::figure(QStringLiteral("compare decoded ms"), bench::median(walks), 4);
    bench::figure(QStringLiteral("compare texts ms"), bench::median(compares), 4);
    bench::figure(QStringLiteral("compare texts/read"),
                  bench::median(compares) / bench::median(reads));
    return sink > 0 ? 0 : 1;
}
