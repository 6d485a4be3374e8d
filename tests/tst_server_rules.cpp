// The score board's rules without a socket or a database: reading the game's
// form, the rate limit, whose address counts, the pages and the command line.
#include "TestMain.h"
#include "rules/scores/Cp1250.h"
#include "rules/web/FormBody.h"
#include "server/DatabaseConfig.h"
#include "server/HttpLimits.h"
#include "server/Log.h"
#include "server/Pages.h"
#include "server/RateLimiter.h"
#include "server/ServerOptions.h"
#include "server/Submission.h"
#include "server/TrustedProxies.h"

#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>

using namespace skore;
using namespace std::chrono_literals;

namespace {

// The game's form with the given fields filled in and the others empty.
QByteArray form(const QMap<QByteArray, QByteArray> &filled) {
    QByteArrayList fields;
    for (const char *name : FormBody::kFieldNames)
        fields << name + ('=' + filled.value(name));
    return fields.join('&');
}

} // namespace

class TestServerRules : public QObject {
    Q_OBJECT

private slots:
    // A table refused is refused whole, with the place and the fault in Czech.
    void readsWhatTheGameSends_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Results>("expected");
        QTest::addColumn<QString>("refusal"); // empty: accepted

        // Bytes as the game writes them, checked by hand against the code page.
        QTest::newRow("Windows-1250 bytes of Czech letters")
            << form({{"N1", "%8Elu%9Dou%E8k%FD+k%F9%F2"}, {"S1", "31250"}})
            << Results{{u"Žluťoučký kůň"_qs, 31250}} << QString();
        QTest::newRow("a free place between two results")
            << form({{"N1", "A"}, {"S1", "30"}, {"N3", "B"}, {"S3", "10"}})
            << Results{{u"A"_qs, 30}, {u"B"_qs, 10}} << QString();
        const auto kept = [](const char *row, const QString &name, int score) {
            QTest::newRow(row) << form({{"N1", FormBody::encodeValue(name)},
                                        {"S1", QByteArray::number(score)}})
                               << Results{{name, score}} << QString();
        };
        kept("score 32767, name of 29", QString(29, u'ř'), 32767);
        // 29 characters, 30 UTF-16 units: the limit counts what a player sees.
        kept("29 with one outside the BMP", QString(28, u'a') + u"😀"_qs, 5);
        // The game keeps a name of spaces; refusing it would lock the player's
        // whole table out of the board.
        kept("a name of spaces", u"   "_qs, 5);
        kept("two accents on a letter, a spaced one", u"a\u0301\u0302 \u3000b"_qs, 5);

        const auto refused = [](const char *row, const QByteArray &body, const QString &says) {
            QTest::newRow(row) << body << Results{} << says;
        };
        const auto second = [](const QByteArray &n, const QByteArray &s) {
            return form({{"N1", "Jan"}, {"S1", "100"}, {"N2", n}, {"S2", s}});
        };
        refused("score 0", second("Eva", "0"), u"2. místě"_qs);
        refused("score 32768", second("Eva", "32768"), u"32767"_qs);
        // The game writes no leading zero; one spelling per score.
        refused("score 01", second("Eva", "01"), u"úvodních nul"_qs);
        refused("name of 30", second(QByteArray(30, 'a'), "5"), u"29 znaků"_qs);
        refused("name with a tab", second("a%09b", "5"), u"řídicí"_qs);
        // Shown as nothing, turning the row around or breaking it: the page would lie.
        refused("Cf, a lone byte order mark", second("%26%2365279%3B", "5"), u"neviditelné"_qs);
        refused("Co, private use", second("%26%2357344%3B", "5"), u"2. m"_qs);
        refused("Cn, unassigned", second("%26%2364976%3B", "5"), u"2. m"_qs);
        refused("Zl", second("a%26%238232%3Bb", "5"), u"2. m"_qs);
        // Drawn as nothing: a second "Pepa", or a row that looks empty.
        refused("Pepa with a combining grapheme joiner", second("Pepa%26%23847%3B", "5"),
                u"neviditelné"_qs);
        refused("only Hangul fillers", second("%26%2312644%3B%26%2312644%3B", "5"), u"2. m"_qs);
        refused("only a Hangul choseong filler", second("%26%234447%3B", "5"), u"2. m"_qs);
        refused("a braille blank", second("%26%2310240%3B", "5"), u"2. m"_qs);
        refused("only em spaces", second("%26%238195%3B%26%238195%3B", "5"), u"2. m"_qs);
        refused("a with three accents", second("a%26%23769%3B%26%23770%3B%26%23771%3B", "5"),
                u"znaménka"_qs);
        refused("name without score", second("Eva", ""), u"chybí skóre"_qs);
        refused("an unknown field", form({}) + "&N6=x", u"neznámé pole „N6“"_qs);
    }
    void readsWhatTheGameSends() {
        QFETCH(QByteArray, body);
        QFETCH(QString, refusal);
        const Submission s = Submission::parse(body);
        QCOMPARE(s.outcome == Submission::Outcome::Accepted, refusal.isEmpty());
        QVERIFY2(s.reason.contains(refusal), qPrintable(s.reason));
        QTEST(s.results, "expected");
    }

    // Every character the game lets a player type (Windows-1250 has no
    // combining marks: a name of them has no more than any one of them).
    void acceptsEveryNameTheGameCanType() {
        for (int byte = 0; byte < 256; ++byte) {
            const QString c = cp1250::decode(QByteArray(1, char(byte)));
            QVERIFY2(!ScoreTable::isStorableName(c) || isAcceptableName(c), qPrintable(c));
        }
    }

    // The slots the unit's LimitNOFILE and a plain shell's 1,024 descriptors give, as the
    // README promises the operator; a tiny limit still serves a few.
    void connectionCapLeavesDescriptorsForTheRest() {
        QCOMPARE(HttpLimits::connectionsFor(16384), 15808);
        QCOMPARE(HttpLimits::connectionsFor(1024), 928);
        QCOMPARE(HttpLimits::connectionsFor(20), 16);
    }

    // Two posts a minute, the window sliding; an IPv6 client counted by its
    // /64, an IPv4 one the same in its mapped form. At its cap of addresses a
    // newcomer is refused while the ones counted go on; a quiet board forgets
    // too: the server's timer asks, no post needed.
    void rateLimitSlidesAndKeepsAtMostItsCapOfAddresses() {
        RateLimiter::Clock::time_point now{}; // moved by hand
        RateLimiter limiter(
            2, 60s, [&] { return now; }, 100);
        for (int i = 0; i < 100; ++i) // /64s that differ in their last bits only
            QVERIFY(limiter.admit("2001:db8:0:" + std::to_string(i) + "::1"));
        QVERIFY(!limiter.admit("192.0.2.200"));
        QCOMPARE(limiter.trackedClients(), std::size_t(100));
        now += 30s;
        QVERIFY(limiter.admit("2001:db8:0:7:ffff::9")); // the second post of 2001:db8:0:7::/64
        QVERIFY(!limiter.admit("2001:db8:0:7::9"));
        QCOMPARE(limiter.secondsUntilFree("2001:db8:0:7::9"), 30);
        now += 30s; // the first post is out of the window, the second still in
        QVERIFY(limiter.admit("2001:db8:0:7::9"));
        QVERIFY(!limiter.admit("2001:db8:0:7::9"));
        QVERIFY(limiter.admit("192.0.2.200"));
        QVERIFY(limiter.admit("::ffff:192.0.2.200"));
        QVERIFY(!limiter.admit("192.0.2.200"));
        for (const std::size_t stillCounted : {2, 0}) {
            now += 30s;
            limiter.forgetOld();
            QCOMPARE(limiter.trackedClients(), stillCounted);
        }
    }

    void clientIsTakenFromTrustedProxiesOnly_data() {
        // peer, X-Forwarded-For, the client counted
        QTest::addColumn<QStringList>("request");
        QTest::newRow("no proxy") << QStringList{"203.0.113.5", "192.0.2.1", "203.0.113.5"};
        QTest::newRow("nginx") << QStringList{"127.0.0.1", "192.0.2.1", "192.0.2.1"};
        QTest::newRow("forged entry")
            << QStringList{"127.0.0.1", "6.6.6.6, 192.0.2.1", "192.0.2.1"};
        QTest::newRow("garbage") << QStringList{"127.0.0.1", "x, <script>", "127.0.0.1"};
    }
    void clientIsTakenFromTrustedProxiesOnly() {
        QFETCH(QStringList, request);
        TrustedProxies proxies;
        QVERIFY(proxies.add("127.0.0.1") && proxies.add("::1") && !proxies.add("localhost"));
        QCOMPARE(QString::fromStdString(
                     proxies.clientOf(request[0].toStdString(), request[1].toStdString())),
                 request[2]);
    }

    // A tie is as good as the one above; the next score skips the shared places.
    void pageRanksTiesAndShowsTheDayInCzech() {
        BoardRows rows;
        for (int score : {9, 8, 8, 7, 7, 7, 1})
            rows.append({u"x"_qs, score, 0});
        QList<int> ranks;
        for (const pages::RankedRow &r : pages::rank(rows))
            ranks.append(r.rank);
        QCOMPARE(ranks, (QList<int>{1, 2, 2, 4, 4, 4, 7}));
        // 23:30 UTC on 31 Dec is already New Year in Prague.
        const QTimeZone prague(QByteArrayLiteral("Europe/Prague"));
        if (!prague.isValid())
            QSKIP("this system has no time zone data for Prague");
        const std::string page = pages::board({{u"Jan"_qs, 5, 1798759800}}, prague);
        QVERIFY(page.find("<td class=\"day\">1. 1. 2027</td>") != std::string::npos);
    }

    // Every entry is one line: a path at --log-level debug must not forge a
    // second one, nor may a message of the driver's over several lines. A
    // failure of the database that every post meets is one entry, then a count.
    void logKeepsEachEntryOnOneLineAndRepeatsOnlyACount() {
        QCOMPARE(log::printable("/skore\r\n2026 info forged\\x"),
                 u"/skore\\x0d\\x0a2026 info forged\\x5cx"_qs);
        QCOMPARE(log::printable(std::string(300, 'a')).size(), 201);
        char *buffer = nullptr;
        std::size_t size = 0;
        std::FILE *stream = open_memstream(&buffer, &size);
        log::setOutput(stream);
        log::RepeatedFailure failure;
        for (int post = 0; post < 992; ++post)
            failure.failed(log::Level::Warning, u"Databáze selhala: ERROR: x\nDETAIL: y\n"_qs);
        failure.recovered(u"Databáze opět odpovídá."_qs);
        log::setOutput(nullptr);
        std::fclose(stream);
        const QString lines = QString::fromUtf8(buffer, qsizetype(size));
        std::free(buffer);
        QVERIFY2(QRegularExpression(u"^\\S+ varování Databáze selhala: ERROR: x / DETAIL: y\n"
                                    "\\S+ varování Totéž ještě 991× .*\n"
                                    "\\S+ info Databáze opět odpovídá.\n$"_qs)
                     .match(lines)
                     .hasMatch(),
                 qPrintable(lines));
    }

    void readsTheCommandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("read"); // host, port, database; empty: refused
        QTest::newRow("defaults") << QStringList{} << u"127.0.0.1 8080 SQLite skore.sqlite"_qs;
        QTest::newRow("IPv6 with =")
            << QStringList{"--listen=[::1]:8081"} << u"::1 8081 SQLite skore.sqlite"_qs;
        QTest::newRow("PostgreSQL")
            << QStringList{"--database", "postgresql://skore:tajne%40heslo@db.example:5433/board"}
            << u"127.0.0.1 8080 PostgreSQL skore@db.example:5433/board"_qs;
        QTest::newRow("no port") << QStringList{"--listen", "127.0.0.1"} << QString();
        QTest::newRow("port too high") << QStringList{"--listen", "127.0.0.1:65536"} << QString();
        QTest::newRow("a host name") << QStringList{"--listen", "localhost:8080"} << QString();
        QTest::newRow("a proxy by name") << QStringList{"--trusted-proxy", "nginx"} << QString();
        QTest::newRow("negative rate limit") << QStringList{"--rate-limit", "-1"} << QString();
        QTest::newRow("other database") << QStringList{"--database", "mysql://x@y/z"} << QString();
        QTest::newRow("stray argument") << QStringList{"skore.sqlite"} << QString();
        QTest::newRow("remove a name that begins with a dash")
            << QStringList{"-d", "b.sqlite", "remove", "-=Pepa=-", "500"}
            << u"127.0.0.1 8080 SQLite b.sqlite remove -=Pepa=- 500"_qs;
        QTest::newRow("remove without a score") << QStringList{"remove", "Jan"} << QString();
    }
    void readsTheCommandLine() {
        QFETCH(QStringList, arguments);
        QString error, read;
        const auto options = ServerOptions::parse(arguments, &error);
        if (options)
            read = u"%1 %2 %3"_qs.arg(options->host, QString::number(options->port),
                                      options->database.describe());
        if (options && options->command == Command::Remove)
            read += u" remove %1 %2"_qs.arg(options->removeName).arg(options->removeScore);
        QTEST(read, "read");
        QVERIFY2(options || !error.isEmpty(), "a refusal says why");
    }
};

TOQUEL_TEST_MAIN(TestServerRules)
#include "tst_server_rules.moc"
