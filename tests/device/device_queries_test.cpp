#include "device/device_queries.h"

#include "device/device_test_fixture.h"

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
    QString run(void (*operation)(), std::initializer_list<std::string> steps) {
        scenario(steps);
        log_->clear();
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
        EXPECT_EQ(run(query.operation,
                      {step("stdout", "lat=1, lon=2"), step("stderr", "warning: \xe4\xa0\n"), "exit 0"}),
                  prefix + QStringLiteral("warning: фа\n\n"));
        EXPECT_EQ(run(query.operation, {step("stdout", "lat=1, lon=2"), step("stderr", " ")}),
                  prefix + QStringLiteral(" \n"));
        EXPECT_FALSE(
            run(query.operation,
                {step("stdout", "lat=1, lon=2"),
                 step("stderr", "\r0it [00:00, ?it/s]\r100%|\xdb\xdb| 2/2 [00:00<00:00, 844.94it/s]\n")})
                .startsWith(prefix));
    }
}

TEST_F(DeviceQueriesTest, APositionIsLoggedInDegreesWithSixDecimals) {
    set_port(QStringLiteral("COM3"));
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
        {"lat=55.75 , lon=37.6", "Координаты не найдены.\n"},
        {"latitude 55.75, longitude 37.6", "Координаты не найдены.\n"},
        {"", "Координаты не найдены.\n"},
        {"lat=-, lon=37.6", "Ошибка разбора координат: «-» не является числом\n"},
        {"lat=55.75, lon=1.2.3", "Ошибка разбора координат: «1.2.3» не является числом\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(get_position, {step("stdout", c.output)}), QString::fromUtf8(c.logged)) << c.output;
}

TEST_F(DeviceQueriesTest, AMissingConverterIsReportedWithTheQuerysOwnFailureText) {
    set_port(QStringLiteral("COM3"));
    path_.set(path(QStringLiteral("tmp")));
    for (const Query& query : queries) {
        SCOPED_TRACE(query.name);
        EXPECT_EQ(run(query.operation, {}),
                  QString::fromUtf8(query.failure_prefix) +
                      QStringLiteral("Не удалось запустить pygarmin: программа не найдена в PATH\n"));
    }
}

TEST_F(DeviceQueriesTest, OutputOfAnyBytesAndLengthKeepsTheLog) {
    set_port(QStringLiteral("COM3"));
    std::mt19937 random(20240611);
    QByteArray noise;
    for (int i = 0; i < 65536; ++i)
        noise += static_cast<char>(random() & 0xff);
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

    scenario({step("stdout", noise), "stdout-repeat 65536 0123456789abcdef"});
    log_->clear();
    info_file();
    EXPECT_TRUE(logged().startsWith(QStringLiteral("Информация: ")));
    EXPECT_GT(logged().size(), 1024 * 1024);
}

} // namespace
} // namespace orvenil::testing
