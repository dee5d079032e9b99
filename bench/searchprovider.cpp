// The desktop searches' calls to the running search provider, keystroke by keystroke, as a
// shell sends them while a word is typed: GNOME's GetInitialResultSet for the first letter and
// GetSubsearchResultSet for each further one, and KRunner's Match for every one. Each call is
// timed in this process, from the call to its reply, fifteen times; the worst of the fifteen is
// what a user can meet. Side by side, in turns, one grep -F -i -c of the same text over the
// same list. Run by bench/searchprovider.sh, which starts the provider on a private bus.
//   bench_searchprovider LIST WORD...     (LIST "-": no grep beside)

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

// BENCH_ROUNDS in the environment sets another number.
const int Rounds
    = std::getenv("BENCH_ROUNDS") ? std::max(1, std::atoi(std::getenv("BENCH_ROUNDS"))) : 15;

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The time of one call, or a negative one when it failed.
double timed(const QString& interface, const QString& method, const QVariantList& arguments,
    QStringList* ids = nullptr)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.tolm.SearchProvider"),
        QStringLiteral("/org/tolm/SearchProvider"), interface, method);
    call.setArguments(arguments);
    const Clock::time_point start = Clock::now();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 60000);
    const double ms = milliseconds(Clock::now() - start);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(method), qPrintable(reply.errorMessage()));
        return -1;
    }
    if (ids)
        *ids = reply.arguments().value(0).toStringList();
    return ms;
}

double grepTime(const QString& list, const QString& text)
{
    const Clock::time_point start = Clock::now();
    QProcess::execute(QStringLiteral("sh"),
        { QStringLiteral("-c"), QStringLiteral("grep -F -i -c -- \"$1\" \"$2\" >/dev/null"),
            QStringLiteral("sh"), text, list });
    return milliseconds(Clock::now() - start);
}

struct Keystroke {
    QString text;
    std::vector<double> gnome, krunner, grep;
};

double worst(const std::vector<double>& times)
{
    return *std::max_element(times.begin(), times.end());
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_searchprovider LIST WORD...\n");
        return 2;
    }
    const QString list = QString::fromLocal8Bit(argv[1]);
    const QString gnome = QStringLiteral("org.gnome.Shell.SearchProvider2");
    const QString krunner = QStringLiteral("org.kde.krunner1");
    double slowest = 0;
    bool failed = false;
    for (int w = 2; w < argc; ++w) {
        const QString word = QString::fromLocal8Bit(argv[w]);
        std::vector<Keystroke> keys;
        for (qsizetype n = 1; n <= word.size(); ++n)
            keys.push_back({ word.left(n), {}, {}, {} });
        for (int round = 0; round < Rounds; ++round) {
            QStringList previous;
            for (Keystroke& key : keys) {
                const QStringList terms { key.text };
                QStringList ids;
                const double g = key.text.size() == 1
                    ? timed(gnome, QStringLiteral("GetInitialResultSet"), { terms }, &ids)
                    : timed(
                        gnome, QStringLiteral("GetSubsearchResultSet"), { previous, terms }, &ids);
                previous = ids;
                const double k = timed(krunner, QStringLiteral("Match"), { key.text });
                failed = failed || g < 0 || k < 0;
                key.gnome.push_back(g);
                key.krunner.push_back(k);
                // A list named "-" is not read by grep (a list too long for its turns).
                key.grep.push_back(list == QStringLiteral("-") ? 0.0 : grepTime(list, key.text));
            }
        }
        for (const Keystroke& key : keys) {
            const double g = worst(key.gnome), k = worst(key.krunner), r = worst(key.grep);
            slowest = std::max({ slowest, g, k });
            std::printf("%-10s worst of %d: GNOME %6.1f ms, KRunner %6.1f ms, grep -F -i -c %6.1f "
                        "ms; ratio %.2f (medians %.1f, %.1f, %.1f ms)\n",
                qPrintable(key.text), Rounds, g, k, r, std::max(g, k) / r, median(key.gnome),
                median(key.krunner), median(key.grep));
        }
    }
    std::printf("slowest answer %.1f ms (aim: within the shell's 50 ms)\n", slowest);
    return failed ? 1 : 0;
}
