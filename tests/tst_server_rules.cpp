// The score board's rules without a socket or a database: reading the game's
// form, the rate limit, whose address counts, the pages and the command line.
#include "TestMain.h"
#include "server/DatabaseConfig.h"
#include "server/Log.h"
#include "server/Pages.h"
#include "server/RateLimiter.h"
#include "server/ServerOptions.h"
#include "server/Submission.h"
#include "server/TrustedProxies.h"
#include "web/FormBody.h"

using namespace skore;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(skore::Results)

namespace {

// The game's form with the given fields filled in and the others empty.
QByteArray form(const QList<QPair<QByteArray, QByteArray>> &filled) {
    QByteArray body;
    for (const char *name : FormBody::kFieldNames) {
        QByteArray value;
        for (const auto &[field, v] : filled)
            if (field == name)
                value = v;
        if (!body.isEmpty())
            body += '&';
        body += QByteArray(name) + '=' + value;
    }
    return body;
}

QByteArray onePlace(const QString &name, const QString &score) {
    return form({{"N1", FormBody::encodeValue(name)}, {"S1", FormBody::encodeValue(score)}});
}

// A clock the test moves by hand.
struct FakeClock {
    RateLimiter::Clock::time_point now{};
    RateLimiter::Now function() {
        return [this] { return now; };
    }
};

} // namespace

class TestServerRules : public QObject {
    Q_OBJECT

private slots:
    void readsWhatTheGameSends_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Results>("expected");

        ScoreTable table;
        table.setEntry(0, {QStringLiteral("Žluťoučký kůň"), QStringLiteral("31250")});
        table.setEntry(1, {QStringLiteral(R"(a "b"&<c>+=)"), QStringLiteral("1200")});
        table.setEntry(2, {QStringLiteral("Eva"), QStringLiteral("75")});
        QTest::newRow("the game's own builder") << FormBody::build(table)
                                                << Results{{QStringLiteral("Žluťoučký kůň"), 31250},
                                                           {QStringLiteral(R"(a "b"&<c>+=)"), 1200},
                                                           {QStringLiteral("Eva"), 75}};
        // Bytes as the game writes them, checked by hand against the code page.
        QTest::newRow("Windows-1250 bytes of Czech letters")
            << form({{"N1", "%8Elu%9Dou%E8k%FD+k%F9%F2"}, {"S1", "31250"}})
            << Results{{QStringLiteral("Žluťoučký kůň"), 31250}};
        QTest::newRow("a free place between two results")
            << form({{"N1", "A"}, {"S1", "30"}, {"N3", "B"}, {"S3", "10"}})
            << Results{{QStringLiteral("A"), 30}, {QStringLiteral("B"), 10}};
        QTest::newRow("an empty table") << form({}) << Results{};
    }
    void readsWhatTheGameSends() {
        QFETCH(QByteArray, body);
        QFETCH(Results, expected);
        const Submission s = Submission::parse(body);
        QVERIFY2(s.accepted(), qPrintable(s.reason));
        QCOMPARE(s.results, expected);
    }

    void acceptsScoresAndNamesAtTheLimits_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("score");
        QTest::newRow("score 32767") << QStringLiteral("Jan") << QStringLiteral("32767");
        QTest::newRow("name of 29") << QString(29, u'ř') << QStringLiteral("5");
        // 29 characters, 30 UTF-16 units: the limit counts what a player sees.
        QTest::newRow("29 with one outside the BMP")
            << QString(28, u'a') + QString::fromUcs4(U"\U0001F600") << QStringLiteral("5");
        // The game keeps a name of spaces; refusing it would lock the player's
        // whole table out of the board.
        QTest::newRow("a name of spaces") << QStringLiteral("   ") << QStringLiteral("5");
    }
    void acceptsScoresAndNamesAtTheLimits() {
        QFETCH(QString, name);
        QFETCH(QString, score);
        const Submission s = Submission::parse(onePlace(name, score));
        QVERIFY2(s.accepted(), qPrintable(s.reason));
        QCOMPARE(s.results, (Results{{name, score.toInt()}}));
    }

    void refusesTheWholeTableForOneBadPlace_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reasonPart");
        const auto place2 = [&](const QByteArray &n, const QByteArray &s) {
            return form({{"N1", "Jan"}, {"S1", "100"}, {"N2", n}, {"S2", s}});
        };
        QTest::newRow("score 0") << place2("Eva", "0") << QStringLiteral("2. místě");
        QTest::newRow("score 32768") << place2("Eva", "32768") << QStringLiteral("32767");
        // The game writes no leading zero; one spelling per score.
        QTest::newRow("score 01") << place2("Eva", "01") << QStringLiteral("úvodních nul");
        QTest::newRow("name of 30")
            << place2(QByteArray(30, 'a'), "5") << QStringLiteral("29 znaků");
        QTest::newRow("name with a tab") << place2("a%09b", "5") << QStringLiteral("řídicí");
        // Shown as nothing, or turning the row around: the page would lie.
        QTest::newRow("a lone byte order mark (Cf)")
            << place2("%26%2365279%3B", "5") << QStringLiteral("neviditelné");
        QTest::newRow("a right-to-left override (Cf)")
            << place2("a%26%238238%3Bb", "5") << QStringLiteral("neviditelné");
        QTest::newRow("private use (Co)")
            << place2("%26%2357344%3B", "5") << QStringLiteral("2. m");
        QTest::newRow("unassigned (Cn)") << place2("%26%2364976%3B", "5") << QStringLiteral("2. m");
        QTest::newRow("line separator (Zl)")
            << place2("a%26%238232%3Bb", "5") << QStringLiteral("2. m");
        QTest::newRow("name without score") << place2("Eva", "") << QStringLiteral("chybí skóre");
        QTest::newRow("a field missing")
            << QByteArray("N1=&S1=&N2=&S2=&N3=&S3=&N4=&S4=&N5=") << QStringLiteral("S5");
        QTest::newRow("an unknown field")
            << form({}) + "&N6=x" << QStringLiteral("neznámé pole „N6“");
    }
    void refusesTheWholeTableForOneBadPlace() {
        QFETCH(QByteArray, body);
        QFETCH(QString, reasonPart);
        const Submission s = Submission::parse(body);
        QCOMPARE(s.outcome, Submission::Outcome::Refused);
        QVERIFY(s.results.isEmpty());
        QVERIFY2(s.reason.contains(reasonPart), qPrintable(s.reason));
    }

    void rateLimitWindowSlides() {
        FakeClock clock;
        RateLimiter limiter(10, 60s, clock.function());
        for (int i = 0; i < 10; ++i)
            QVERIFY(limiter.admit("198.51.100.7"));
        QVERIFY(!limiter.admit("198.51.100.7"));
        QCOMPARE(limiter.secondsUntilFree("198.51.100.7"), 60);
        int in = 0; // another client, one every 5 s: two a minute too many
        for (int i = 0; i < 24; ++i, clock.now += 5s)
            in += limiter.admit("198.51.100.8");
        QCOMPARE(in, 20);
    }

    // A quiet board forgets too: the server's timer asks, no post needed.
    void rateLimitForgetsAddressesByTheClock() {
        FakeClock clock;
        RateLimiter limiter(10, 60s, clock.function());
        for (int i = 0; i < 1000; ++i)
            limiter.admit("10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250));
        limiter.admit("192.0.2.1");
        clock.now += 30s;
        limiter.admit("2001:db8::1");
        clock.now += 30s;
        limiter.forgetOld();
        QCOMPARE(limiter.trackedClients(), std::size_t(1));
        clock.now += 30s;
        limiter.forgetOld();
        QCOMPARE(limiter.trackedClients(), std::size_t(0));
    }

    void rateLimitCountsIpv6PerSlash64_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("sameClient");
        QTest::newRow("same /64") << "2001:db8:1:2::1"
                                  << "2001:db8:1:2:ffff:1:2:3" << true;
        QTest::newRow("next /64") << "2001:db8:1:2::1"
                                  << "2001:db8:1:3::1" << false;
        QTest::newRow("IPv4 and its mapped form") << "192.0.2.7"
                                                  << "::ffff:192.0.2.7" << true;
        QTest::newRow("IPv4 neighbours") << "192.0.2.7"
                                         << "192.0.2.8" << false;
    }
    void rateLimitCountsIpv6PerSlash64() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, sameClient);
        FakeClock clock;
        RateLimiter limiter(1, 60s, clock.function());
        QVERIFY(limiter.admit(first.toStdString()));
        QCOMPARE(limiter.admit(second.toStdString()), !sameClient);
    }

    // Many addresses at once: memory stays at the cap, the ones counted go on.
    void rateLimitKeepsAtMostItsCapOfAddresses() {
        FakeClock clock;
        RateLimiter limiter(2, 60s, clock.function(), 100);
        for (int i = 0; i < 100; ++i)
            QVERIFY(limiter.admit("2001:db8:" + std::to_string(i) + "::1"));
        QVERIFY(!limiter.admit("192.0.2.200"));
        QCOMPARE(limiter.trackedClients(), std::size_t(100));
        QVERIFY(limiter.admit("2001:db8:7::9"));
        clock.now += 60s;
        QVERIFY(limiter.admit("192.0.2.200"));
        QVERIFY(!limiter.admit("not an address"));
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

    // A path at --log-level debug must not forge a second log line.
    void clientTextIsLoggedOnOneLine() {
        QCOMPARE(log::printable("/skore\r\n2026 info forged\\x"),
                 QStringLiteral("/skore\\x0d\\x0a2026 info forged\\x5cx"));
        QCOMPARE(log::printable(std::string(300, 'a')).size(), 201);
    }

    // A tie is as good as the one above; the next score skips the shared places.
    void equalScoresShareARank() {
        BoardRows rows;
        for (int score : {9, 8, 8, 7, 7, 7, 1})
            rows.append({QStringLiteral("x"), score, 0});
        QList<int> ranks;
        for (const pages::RankedRow &r : pages::rank(rows))
            ranks.append(r.rank);
        QCOMPARE(ranks, (QList<int>{1, 2, 2, 4, 4, 4, 7}));
    }

    void pageShowsTheDayInCzech_data() {
        QTest::addColumn<qint64>("firstSeen");
        QTest::addColumn<QString>("day");
        // 23:30 UTC on 31 Dec is already New Year in Prague.
        QTest::newRow("New Year in Prague") << qint64(1798759800) << "1. 1. 2027";
    }
    void pageShowsTheDayInCzech() {
        QFETCH(qint64, firstSeen);
        QFETCH(QString, day);
        const QTimeZone prague(QByteArrayLiteral("Europe/Prague"));
        if (!prague.isValid())
            QSKIP("this system has no time zone data for Prague");
        QCOMPARE(pages::czechDate(pages::dayOf(firstSeen, prague)), day);
        const QString page =
            QString::fromStdString(pages::board({{QStringLiteral("Jan"), 5, firstSeen}}, prague));
        QVERIFY(page.contains(QStringLiteral("<td class=\"day\">%1</td>").arg(day)));
    }

    void readsTheCommandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("database");
        QTest::newRow("defaults") << QStringList{} << "127.0.0.1" << 8080 << "SQLite skore.sqlite";
        QTest::newRow("IPv6 with =")
            << QStringList{"--listen=[::1]:8081"} << "::1" << 8081 << "SQLite skore.sqlite";
        QTest::newRow("PostgreSQL")
            << QStringList{"--database", "postgresql://skore:tajne%40heslo@db.example:5433/board"}
            << "127.0.0.1" << 8080 << "PostgreSQL skore@db.example:5433/board";
    }
    void readsTheCommandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, database);
        QString error;
        const auto options = ServerOptions::parse(arguments, &error);
        QVERIFY2(options, qPrintable(error));
        QCOMPARE(options->host, host);
        QCOMPARE(options->port, port);
        QCOMPARE(options->database.describe(), database);
        QVERIFY(!options->database.describe().contains(QStringLiteral("heslo")));
    }

    void refusesABadCommandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown option") << QStringList{"--bogus"};
        QTest::newRow("no port") << QStringList{"--listen", "127.0.0.1"};
        QTest::newRow("port too high") << QStringList{"--listen", "127.0.0.1:65536"};
        QTest::newRow("a name to listen on") << QStringList{"--listen", "localhost:8080"};
        QTest::newRow("a proxy by name") << QStringList{"--trusted-proxy", "nginx"};
        QTest::newRow("negative rate limit") << QStringList{"--rate-limit", "-1"};
        QTest::newRow("other database") << QStringList{"--database", "mysql://x@y/z"};
        QTest::newRow("stray argument") << QStringList{"skore.sqlite"};
    }
    void refusesABadCommandLine() {
        QFETCH(QStringList, arguments);
        QString error;
        QVERIFY(!ServerOptions::parse(arguments, &error));
        QVERIFY(!error.isEmpty());
    }
};

TOQUEL_TEST_MAIN(TestServerRules)
#include "tst_server_rules.moc"
