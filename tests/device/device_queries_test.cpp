/*
 * Runs the device queries against the fake converter and checks what they leave in the event log.
 * A test sets the port, then hands run() a query and a scenario; run() writes the scenario,
 * empties the log, calls the query and returns the log without time stamps. The tests vary
 * standard output, standard error and the way the process ends, to see what turns an answer into a
 * failure. One test calls position_log_line directly, with no converter.
 */
#include "device/device_queries.h"

#include "device/converter_runner.h"
#include "device/device_test_fixture.h"
#include "gpx/number_text.h"

#include <random>

namespace orvenil::testing {
namespace {

struct Query {
    const char* name;
    void (*operation)();
    const char* command;
    const char* failure_prefix;
};

const Query queries[] = {
    {"info_file", info_file, "info", "Ошибка получения информации: "},
    {"id_info", id_info, "unit-id", "Ошибка получения ID: "},
    {"get_position", get_position, "get-position", "Ошибка получения позиции: "},
};

class DeviceQueriesTest : public DeviceTest {
protected:
    // Runs the query against the scenario and returns what it logged, the log emptied first.
    QString run(void (*operation)(), const std::vector<std::string>& steps) {
        scenario(steps);
        log_->clear();
        // The log is read as soon as this returns, so run() relies on queries that finish their
        // logging before they return.
        operation();
        return logged();
    }
};

TEST_F(DeviceQueriesTest, AnEmptyPortStartsNothing) {
    set_port(QString());
    for (const Query& query : queries) {
        SCOPED_TRACE(query.name);
        EXPECT_EQ(run(query.operation, {record_args()}), QStringLiteral("Выберите COM-порт!\n"));
        EXPECT_EQ(recorded_args(), QStringList{QStringLiteral("not started")});
    }
}

TEST_F(DeviceQueriesTest, RunsTheQueryCommandOnThePortAsTyped) {
    // A single space is a port, unlike the empty text. The second name has spaces, quotes and a
    // semicolon that a shell would act on; it must arrive as one argument.
    for (const QString& port : {QStringLiteral(" "), QStringLiteral("COM3; rm -rf \"x\"")}) {
        set_port(port);
        for (const Query& query : queries) {
            SCOPED_TRACE(query.name);
            run(query.operation, {record_args()});
            EXPECT_EQ(recorded_args(),
                      (QStringList{QStringLiteral("-p"), port, QString::fromUtf8(query.command)}));
        }
    }
}

TEST_F(DeviceQueriesTest, LogsTheWholeOutputReadAsCodePage866) {
    set_port(QStringLiteral("COM3"));
    // The entry adds one line feed to the output: this text ends in its own and so logs two, the
    // next ends in none and logs one.
    EXPECT_EQ(run(info_file, {step("stdout", "Product information\n===================\nProduct ID: 291\n")}),
              QStringLiteral("Информация: Product information\n===================\nProduct ID: 291\n\n"));
    // 0x98 is a letter in code page 866.
    EXPECT_EQ(run(id_info, {step("stdout", "Unit ID: \x8f\xe0\xa8\xa2\xa5\xe2 \x98")}),
              QStringLiteral("ID устройства: Unit ID: Привет Ш\n"));
}

TEST_F(DeviceQueriesTest, AnyTextOnStandardErrorIsAFailureButAProgressBarIsNot) {
    set_port(QStringLiteral("COM3"));
    for (const Query& query : queries) {
        SCOPED_TRACE(query.name);
        const QString prefix = QString::fromUtf8(query.failure_prefix);
        // The answer is complete and the exit code is 0, yet the text on standard error decides.
        // It is read in code page 866 too: E4 A0 gives фа.
        EXPECT_EQ(run(query.operation,
                      {step("stdout", "lat=1, lon=2"), step("stderr", "warning: \xe4\xa0\n"), "exit 0"}),
                  prefix + QStringLiteral("warning: фа\n\n"));
        EXPECT_EQ(run(query.operation, {step("stdout", "lat=1, lon=2"), step("stderr", " ")}),
                  prefix + QStringLiteral(" \n"));
        // The bar is redrawn after carriage returns, with DB as the block of code page 866.
        // Success entries differ between the queries, so only the absence of the failure prefix is
        // checked.
        EXPECT_FALSE(
            run(query.operation,
                {step("stdout", "lat=1, lon=2"),
                 step("stderr", "\r0it [00:00, ?it/s]\r100%|\xdb\xdb| 2/2 [00:00<00:00, 844.94it/s]\n")})
                .startsWith(prefix));
    }
}

TEST_F(DeviceQueriesTest, APositionIsLoggedInDegreesWithSixDecimals) {
    set_port(QStringLiteral("COM3"));
    // Radians become degrees by 180/π: -1.2e-07 gives about -0.0000069, logged as -0.000007. The
    // comma must follow the latitude directly, so "55.75 ," is not found, while white space after
    // it may vary. A lone minus or 1.2.3 is found but refused as a number, which has its own
    // message.
    const struct {
        const char* output;
        const char* logged;
    } cases[] = {
        {"lat=55.75, lon=37.6", "Позиция: Ш 55.750000, Д 37.600000\n"},
        {"fix: lat=-33.9,lon=18.4\n", "Позиция: Ш -33.900000, Д 18.400000\n"},
        {"lat=1E+2,\n\tlon=1e-1", "Позиция: Ш 100.000000, Д 0.100000\n"},
        // The converter's own position record is in radians.
        {"D700(lat=0.9730210579868387, lon=0.6562437987498679)\n", "Позиция: Ш 55.750000, Д 37.600000\n"},
        {"D700(lat=9.99e-05, lon=-1.2e-07)\n", "Позиция: Ш 0.005724, Д -0.000007\n"},
        // 0xFF is the no-break space of code page 866.
        {"lat=55.75,\xff lon=37.6", "Позиция: Ш 55.750000, Д 37.600000\n"},
        {"lat=55.75,\x1clon=37.6", "Координаты не найдены.\n"},
        {"lat=55.75 , lon=37.6", "Координаты не найдены.\n"},
        {"latitude 55.75, longitude 37.6", "Координаты не найдены.\n"},
        {"", "Координаты не найдены.\n"},
        {"lat=-, lon=37.6", "Ошибка разбора координат: «-» не является числом\n"},
        {"lat=55.75, lon=1.2.3", "Ошибка разбора координат: «1.2.3» не является числом\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(get_position, {step("stdout", c.output)}), QString::fromUtf8(c.logged)) << c.output;
    }
}

// Holds two rules against each other with no list of spaces here: a character that only one of
// them accepts fails the test.
TEST(PositionLogLine, WhiteSpaceBeforeLonIsTheNumberRulesWhiteSpace) {
    // A character is white space to the number rules when it may surround a number: " 7 " reads as 7.
    for (char32_t c = 1; c < 0x3100; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        const QString space = QString::fromUcs4(&c, 1);
        const std::string around = (space + u'7' + space).toStdString();
        // A refused text and a different number both count as no white space: with the character 1
        // the text is 171, which is not 7.
        const bool number_space = parse_real(around) == std::optional<double>(7.0);
        const QString line = position_log_line(QStringLiteral("lat=1.5,") + space + QStringLiteral("lon=2"));
        EXPECT_EQ(line == QStringLiteral("Позиция: Ш 1.500000, Д 2.000000"), number_space)
            << "U+" << std::hex << unsigned(c) << ": " << line.toStdString();
    }
}

TEST_F(DeviceQueriesTest, AFailureNamesItsCauseBeforeTheConvertersText) {
    set_port(QStringLiteral("/dev/ttyUSB9"));
    const std::string port_missing =
        "\"could not open port /dev/ttyUSB9: [Errno 2] No such file or directory: '/dev/ttyUSB9'\"\n"
        "Traceback (most recent call last):\n  File \".../pygarmin.py\", line 1520, in main\n"
        "pygarmin.error.LinkError: 'Maximum retries exceeded'\n";
    EXPECT_EQ(run(id_info, {step("stderr", QByteArray::fromStdString(port_missing)), "exit 1"}),
              QStringLiteral("Ошибка получения ID: Порт «/dev/ttyUSB9» не найден: проверьте, что прибор "
                             "подключён и выбран его порт.\n") +
                  QString::fromStdString(port_missing) + u'\n');
    // Text the converter does not give for a known cause stays as it is.
    EXPECT_EQ(run(id_info, {step("stderr", "something else\n"), "exit 1"}),
              QStringLiteral("Ошибка получения ID: something else\n\n"));
}

TEST_F(DeviceQueriesTest, AResentPacketInARunThatSucceededIsLoggedAfterTheAnswer) {
    set_port(QStringLiteral("COM3"));
    const std::string retry = step("stderr", "'Packet was not received correctly'\n");
    // With nothing else on standard error and no failing exit, the answer is logged as usual and
    // the resend becomes a warning below it.
    EXPECT_EQ(run(id_info, {step("stdout", "Unit ID: 3456789012\n"), retry}),
              QStringLiteral("ID устройства: Unit ID: 3456789012\n\n"
                             "Предупреждение pygarmin (пакет передан повторно): "
                             "'Packet was not received correctly'\n"));
    // The same text with exit code 1 is a plain failure, and the answer is not logged.
    EXPECT_EQ(run(id_info, {step("stdout", "Unit ID: 3456789012\n"), retry, "exit 1"}),
              QStringLiteral("Ошибка получения ID: 'Packet was not received correctly'\n\n"));
    // One further line ends the exception even without a failing exit: both lines are then logged
    // as the failure's text.
    EXPECT_EQ(run(id_info, {retry, step("stderr", "Traceback\n")}),
              QStringLiteral("Ошибка получения ID: 'Packet was not received correctly'\nTraceback\n\n"));
}

TEST_F(DeviceQueriesTest, AConverterStoppedOrCrashedIsAFailureWhateverItPrinted) {
    set_port(QStringLiteral("COM3"));
    {
        // The block ends this object before the next run, which then gets the default limit back.
        // The sleep keeps the converter silent after its first line, and the message names the
        // limit as 1 с.
        const StallLimitFromOutput stall_limit(std::chrono::seconds(1), path(QStringLiteral("release")));
        EXPECT_EQ(run(info_file,
                      {stall_limit.hold_step(), step("stdout", "Product information\n"), "sleep 600000"}),
                  QStringLiteral("Ошибка получения информации: pygarmin перестал отвечать: 1 с ничего не "
                                 "выводил, его работа прервана\n"));
    }
#ifndef _WIN32
    EXPECT_EQ(
        run(info_file, {step("stdout", "Product information\n"), step("stderr", "Fatal\n"), "signal 11"}),
        QStringLiteral("Ошибка получения информации: pygarmin завершился аварийно (сигнал 11)\nFatal\n\n"));
#endif
}

TEST_F(DeviceQueriesTest, OutputOfAnyBytesAndLengthKeepsTheLog) {
    set_port(QStringLiteral("COM3"));
    std::mt19937 random(20240611);
    QByteArray noise;
    for (int i = 0; i < 65536; ++i) {
        noise += static_cast<char>(random() & 0xff);
    }
    // One scenario serves all three queries, and run() is not used because it would empty the log
    // between them. The noise on standard error makes each of them log a failure.
    scenario({step("stdout", noise), "stdout-repeat 65536 0123456789abcdef", step("stderr", noise)});
    log_print(QStringLiteral("до"));

    info_file();
    id_info();
    get_position();
    log_print(QStringLiteral("после"));

    const QString log = logged();
    EXPECT_TRUE(log.startsWith(QStringLiteral("до\nОшибка получения информации: ")))
        << log.left(80).toStdString();
    EXPECT_TRUE(log.endsWith(QStringLiteral("\nпосле\n")));
    EXPECT_EQ(log.count(QStringLiteral("Ошибка получения ID: ")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Ошибка получения позиции: ")), 1);

    // A megabyte in one line is shown shortened, and kept whole.
    scenario({"stdout-repeat 65536 0123456789abcdef"});
    log_->clear();
    info_file();
    // 65536 repeats of 16 characters are 1048576 in one line; logged() returns them all, while the
    // widget's own text, checked next, stays under 10000.
    EXPECT_EQ(logged(),
              QStringLiteral("Информация: ") + QStringLiteral("0123456789abcdef").repeated(65536) + u'\n');
    EXPECT_LT(log_->toPlainText().size(), 10000);
}

} // namespace
} // namespace orvenil::testing
