// The fetcher and the statistics upload against a real HTTP server on the loopback address.

#include "web/http_fetcher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>

#include "loopback_http_server.h"
#include "web/cancel_switch.h"
#include "web/statistics_submission.h"
#include "web/status_log.h"

namespace vn340::testing {
namespace {

using std::chrono::milliseconds;

// Every line the hidden list was given, in order.
struct LoggedLines {
    explicit LoggedLines(StatusLog& list) {
        QObject::connect(&list, &StatusLog::changed, &list,
                         [this](const QString& line) { lines.append(line); });
    }
    QStringList lines;
};

TEST(HttpFetcher, BodyArrivesWholeInPiecesOfAtMost1024BytesWithRunningTotals) {
    struct Row {
        const char* name;
        std::int64_t secondsLater;
        const char* lastLine;
        double rate;
    };
    const Row rows[] = {
        {"within the second", 0, "Downloading lastest update 3000 bytes", 3000.0},
        {"two seconds on", 2, "Downloading lastest update 3000 bytes (1.5 Kb/s)",
         3000.0 / 1024.0 / 2.0},
    };
    QByteArray body;
    for (int i = 0; i < 3000; ++i) {
        body += static_cast<char>(i * 7 % 256);
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackHttpServer server;
        server.setAnswer({"200 OK", body});
        StatusLog list;
        LoggedLines logged(list);
        HttpFetcher fetcher;
        fetcher.setLogTarget(&list);
        int readings = 0;
        fetcher.setWallClock([&] { return 1000 + (readings++ == 0 ? 0 : row.secondsLater); });

        QByteArray response;
        ASSERT_TRUE(fetcher.fetch(server.url("/body"), response, {}, &list));
        EXPECT_EQ(response, body);
        QString last;
        int previous = 0;
        for (const QString& line : logged.lines) {
            if (!line.startsWith("Downloading lastest update ")) {
                continue;
            }
            const int total = line.section(' ', 3, 3).toInt();
            EXPECT_TRUE(total > previous && total - previous <= 1024) << line.toStdString();
            previous = total;
            last = line;
        }
        EXPECT_EQ(last.toStdString(), row.lastLine);
        EXPECT_DOUBLE_EQ(fetcher.transferRate(), row.rate);
        EXPECT_EQ(fetcher.statusCode(), 200);
        EXPECT_TRUE(fetcher.responseHeaders().contains("Content-Length: 3000\r\n"));
    }
}

TEST(HttpFetcher, OneConnectionServesEveryFetchUntilClosedAndEachStepIsLogged) {
    LoopbackHttpServer server;
    server.setAnswer({"200 OK", "OK"});
    StatusLog list;
    LoggedLines logged(list);
    HttpFetcher fetcher;
    fetcher.setLogTarget(&list);
    QByteArray response;
    ASSERT_TRUE(fetcher.fetch(server.url("/a"), response, {}, &list));

    const QStringList steps = {"Resolving name for 127.0.0.1",
                               "Resolved name for 127.0.0.1",
                               "Connecting to socket address ",
                               "Request sent",
                               "Response received",
                               "Downloading lastest update 2 bytes",
                               "Request complete"};
    qsizetype from = 0;
    for (const QString& step : steps) {
        from = logged.lines.indexOf(step, from);
        EXPECT_GE(from, 0) << step.toStdString() << " in order in\n"
                           << logged.lines.join('\n').toStdString();
    }
    EXPECT_EQ(list.latest(), "Request complete") << "the list holds the latest line";

    ASSERT_TRUE(fetcher.fetch(server.url("/b"), response));
    EXPECT_EQ(server.connections(), 1);
    fetcher.closeConnection();
    ASSERT_TRUE(fetcher.fetch(server.url("/c"), response));
    EXPECT_EQ(server.connections(), 2);
    EXPECT_EQ(server.targets(), (QList<QByteArray>{"/a", "/b", "/c"}));
}

// What the fetcher sends, as the server sees it.
TEST(HttpFetcher, RequestIsAGetOfThePathAndQueryWithTheAgentAndNoCacheWhenReloading) {
    struct Row {
        const char* name;
        bool reload;
        QString agent;
        QByteArray userAgent;
        QList<QByteArray> noCache;
    };
    QCoreApplication::setApplicationName(QStringLiteral("vn340-config"));
    const Row rows[] = {
        {"cache allowed, own agent", false, "Tester/1.0", "Tester/1.0", {}},
        {"reload from server, the program's agent", true, {}, "vn340-config", {"no-cache"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackHttpServer server;
        HttpFetcher fetcher;
        fetcher.setReloadFromServer(row.reload);
        QByteArray response;
        ASSERT_TRUE(fetcher.fetch(server.url("/log/log.php?msg=a%2Cb+c"), response, row.agent));
        ASSERT_EQ(server.requests().size(), 1);
        const LoopbackHttpServer::Request& request = server.requests().first();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.target, "/log/log.php?msg=a%2Cb+c");
        EXPECT_EQ(request.values("User-Agent"), QList<QByteArray>{row.userAgent});
        EXPECT_EQ(request.values("Cache-Control"), row.noCache);
        EXPECT_EQ(request.values("Pragma"), row.noCache);
    }
}

TEST(StatisticsService, PlainHttpOnlyForThisComputer) {
    struct Row {
        const char* override;
        bool taken;
    };
    const Row rows[] = {
        {"http://127.0.0.1:8080", true},
        {"http://127.255.255.255", true},
        {"http://126.255.255.255", false},
        {"http://128.0.0.0", false},
        {"http://[::1]:8080", true},
        {"http://[::2]", false},
        {"http://localhost:8080", true},
        {"HTTP://LOCALHOST", true},
        {"http://localhost.example.org", false},
        {"http://www.tarvel-rc.example", false},
        {"https://www.tarvel-rc.example", true},
        {"https://192.0.2.1:8443", true},
        {"ftp://127.0.0.1", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.override);
        const StatisticsService service = StatisticsService::fromOverride(row.override);
        EXPECT_EQ(service.problem().isEmpty(), row.taken) << service.problem().toStdString();
        EXPECT_EQ(service.requestUrl("SN=1").isValid(), row.taken);
        if (!row.taken) {
            EXPECT_TRUE(service.problem().contains(row.override));
        }
    }
}

TEST(StatisticsSubmission, TheRequestGoesToTheLogPathWhateverPathTheOverrideNames) {
    LoopbackHttpServer server;
    server.setAnswer({"200 OK", "OK"});
    const QString overrides[] = {
        server.base(),
        server.base() + "/some/path?x=1#top",
        QStringLiteral("http://pilot:secret@127.0.0.1:%1/p/").arg(server.port()),
    };
    for (const QString& override : overrides) {
        SCOPED_TRACE(override.toStdString());
        StatusLog list;
        const Submission submission =
            submitStatistics("SN=1,HELI=a b", list, StatisticsService::fromOverride(override));
        EXPECT_EQ(submission.result, SubmitResult::Accepted);
        const LoopbackHttpServer::Request& request = server.requests().last();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.target, "/log/log.php?msg=SN%3D1%2CHELI%3Da+b");
        EXPECT_EQ(request.values("Cache-Control"), QList<QByteArray>{"no-cache"});
        EXPECT_TRUE(request.values("Authorization").isEmpty());
    }
    EXPECT_EQ(server.requests().size(), 3);
}

TEST(StatisticsSubmission, OnlyASuccessAnswerHoldingOkInCapitalsIsAcceptedAndFailuresSayWhy) {
    LoopbackHttpServer server;
    // Where both redirects point: an answer that would be taken, were it followed to.
    server.setAnswerFor("/moved", {"200 OK", "OK"});
    const QByteArray plainHere = "Location: " + server.base().toUtf8() + "/moved\r\n";
    const QByteArray secureHere =
        QStringLiteral("Location: https://127.0.0.1:%1/moved\r\n").arg(server.port()).toUtf8();
    struct Row {
        const char* name;
        LoopbackHttpServer::Answer answer;
        QString service;  // empty: the test's server
        SubmitResult result;
        const char* errorText;  // for a failed request, its beginning
        int connections;        // more than one: the redirect was followed
    };
    const char* invalid = "Error: An invalid response was returned by the server";
    const Row rows[] = {
        {"OK in other text", {"200 OK", "<p>Status: OK</p>"}, {}, SubmitResult::Accepted, "", 1},
        {"not found", {"404 Not Found", "OK"}, {}, SubmitResult::InvalidAnswer, invalid, 1},
        // The service said no: an answer, whatever the code, and no fault of the network.
        {"forbidden", {"403 Forbidden", "OK"}, {}, SubmitResult::InvalidAnswer, invalid, 1},
        {"bad request", {"400 Bad Request", "OK"}, {}, SubmitResult::InvalidAnswer, invalid, 1},
        // A proxy's demand for a password: the way to the service failed.
        {"proxy password",
         {"407 Proxy Authentication Required", "OK"},
         {},
         SubmitResult::RequestFailed,
         "Error: ",
         1},
        {"server error",
         {"500 Internal Server Error", "TOKEN expired"},
         {},
         SubmitResult::InvalidAnswer,
         invalid,
         1},
        {"redirect to plain http",
         {"302 Found", "OK", false, plainHere},
         {},
         SubmitResult::InvalidAnswer,
         invalid,
         1},
        // The test's server speaks no TLS: the followed redirect fails at the handshake.
        {"redirect to https",
         {"302 Found", "OK", false, secureHere},
         {},
         SubmitResult::RequestFailed,
         "Error: ",
         2},
        {"lower case", {"200 OK", "ok"}, {}, SubmitResult::InvalidAnswer, invalid, 1},
        {"never answers", {"200 OK", {}, true}, {}, SubmitResult::RequestFailed, "Error: ", 1},
        {"unresolvable host",
         {},
         "https://nosuch.invalid",
         SubmitResult::RequestFailed,
         "Error: ",
         0},
        {"plain http elsewhere",
         {},
         "http://192.0.2.1",
         SubmitResult::RequestFailed,
         "Error: VN340_STATISTICS_URL names plain http",
         0},
    };
    int connections = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.setAnswer(row.answer);
        StatusLog list;
        const QString service = row.service.isEmpty() ? server.base() : row.service;
        const Submission submission =
            submitStatistics("SN=1", list, StatisticsService::fromOverride(service),
                             {milliseconds(300), milliseconds(5000)});
        EXPECT_EQ(submission.result, row.result);
        if (row.result != SubmitResult::RequestFailed) {
            EXPECT_EQ(submission.errorText, row.errorText);
        } else {
            EXPECT_EQ(submission.errorText.rfind(row.errorText, 0), 0u) << submission.errorText;
            if (!row.service.startsWith("http:")) {
                EXPECT_EQ(list.latest().toStdString(), submission.errorText) << "logged as it came";
            }
        }
        EXPECT_EQ(server.connections() - connections, row.connections);
        connections = server.connections();
    }
}

// The limit of the whole upload holds even while the service keeps the line busy, byte by byte
// within the receive limit; an answer well within it is not cut.
TEST(StatisticsSubmission, TheWholeUploadEndsAtItsLimit) {
    struct Row {
        const char* name;
        QByteArray body;
        SubmitResult result;
        const char* errorText;
    };
    const Row rows[] = {
        {"still talking at the limit", "OK" + QByteArray(98, '.'), SubmitResult::RequestFailed,
         "Error: The request did not end within 1000 ms"},
        {"done within it", "OK..", SubmitResult::Accepted, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackHttpServer server;
        server.setAnswer({"200 OK", row.body, false, {}, 40});
        StatusLog list;
        const Submission submission =
            submitStatistics("SN=1", list, StatisticsService::fromOverride(server.base()),
                             {milliseconds(300), milliseconds(1000)});
        EXPECT_EQ(submission.result, row.result);
        EXPECT_EQ(submission.errorText, row.errorText);
    }
}

TEST(StatisticsSubmission, CancelEndsTheUploadAtOnceAsNotSent) {
    struct Row {
        const char* name;
        bool beforeItBegins;
        int requests;
    };
    const Row rows[] = {
        {"while the service is silent", false, 1},
        {"before it begins", true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackHttpServer server;
        server.setAnswer({"200 OK", "OK", true});
        StatusLog list;
        CancelSwitch cancel;
        if (row.beforeItBegins) {
            cancel.cancel();
        }
        // Once the request is out: only the cancel can end the wait before the whole limit.
        QObject::connect(&list, &StatusLog::changed, &list, [&](const QString& line) {
            if (line == "Request sent") {
                QTimer::singleShot(50, &list, [&] { cancel.cancel(); });
            }
        });
        QElapsedTimer clock;
        clock.start();
        const Submission submission =
            submitStatistics("SN=1", list, StatisticsService::fromOverride(server.base()),
                             {milliseconds(0), milliseconds(10000)}, &cancel);
        EXPECT_EQ(submission.result, SubmitResult::Cancelled);
        EXPECT_EQ(submission.errorText, "");
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(server.requests().size(), row.requests);
    }
}

}  // namespace
}  // namespace vn340::testing
