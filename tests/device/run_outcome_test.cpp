/*
 * Checks how a converter's error text is turned into something a user can act on. One function
 * names the cause of a failure for a given port, or gives an empty string when it recognises none.
 * The other returns the lines about resent packets, but only if the text holds nothing else apart
 * from blank lines.
 */
#include "device/run_outcome.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace orvenil {
namespace {

// The converter's failures as they really look (POSIX measured, Windows from the serial library's source).
TEST(FailureCause, NamesTheCausesTheConverterReallyGives) {
    // The explanations name the port passed in, not the one in the error text: a complaint about
    // /dev/ttyUSB9 still yields COM9.
    const QString port = QStringLiteral("COM9");
    const QString missing =
        QStringLiteral("Порт «COM9» не найден: проверьте, что прибор подключён и выбран его порт.");
    const QString busy = QStringLiteral("Порт «COM9» занят другой программой или доступ к нему запрещён.");
    // The first row also contains "Maximum retries exceeded", yet the port that could not be
    // opened wins. System messages may be localised, so the Russian rows have to be told apart by
    // what surrounds them. An open failure of another kind, such as error 22, gets the general
    // sentence. "usage:" inside a KeyError is no refusal of the arguments.
    const struct {
        const char* error_text;
        QString cause;
    } cases[] = {
        {"\"could not open port /dev/ttyUSB9: [Errno 2] No such file or directory: '/dev/ttyUSB9'\"\n"
         "Traceback (most recent call last):\n"
         "pygarmin.error.LinkError: 'Maximum retries exceeded'\n",
         missing},
        {"could not open port 'COM9': FileNotFoundError(2, 'Не удается найти указанный файл.', None, 2)\n",
         missing},
        {"could not open port /dev/ttyUSB0: [Errno 13] Permission denied: '/dev/ttyUSB0'\n", busy},
        {"could not open port /dev/ttyUSB0: [Errno 16] Device or resource busy: '/dev/ttyUSB0'\n", busy},
        {"could not open port 'COM9': PermissionError(13, 'Отказано в доступе.', None, 5)\n", busy},
        {"Could not exclusively lock port /dev/ttyUSB0: [Errno 11] Resource temporarily unavailable\n", busy},
        {"could not open port 'COM&': OSError(22, 'Параметр задан неверно.', None, 87)\n",
         QStringLiteral("Не удалось открыть порт «COM9».")},
        {"'Maximum retries exceeded'\n'Maximum retries exceeded'\nTraceback (most recent call last):\n"
         "pygarmin.error.LinkError: 'Maximum retries exceeded'\n",
         QStringLiteral("Прибор не отвечает на порту «COM9»: проверьте, что он включён и кабель подключён.")},
        {"usage: pygarmin put-routes [-h] [-t {garmin,json,gpx}] [filename]\n"
         "pygarmin put-routes: error: argument -t/--format: invalid choice: 'xml'\n",
         QStringLiteral("pygarmin не принял команду: эта версия pygarmin не поддерживает её аргументы.")},
        {"Output format garmin is not supported\n", QString()},
        {"Traceback (most recent call last):\nKeyError: 'usage:'\n", QString()},
        {"", QString()},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.error_text);
        EXPECT_EQ(failure_cause(text, port), c.cause) << c.error_text;
    }
}

// One foreign line, such as "Traceback", empties the whole result. Otherwise the lines are
// trimmed, blank ones dropped and the rest joined by a line feed with none at the end; quotation
// marks stay as they were.
TEST(PacketRetryLines, OnlyResentPacketLinesAndBlankLines) {
    const struct {
        const char* error_text;
        const char* retries;
    } cases[] = {
        {"'Packet was not received correctly'\n", "'Packet was not received correctly'"},
        {"Packet was not received correctly\r\n\n 'Packet was not received correctly' \n",
         "Packet was not received correctly\n'Packet was not received correctly'"},
        {"'Packet was not received correctly'\nTraceback\n", ""},
        {"'Packet was not received correctly, twice'\n", ""},
        {" \n", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(packet_retry_lines(QString::fromUtf8(c.error_text)), QString::fromUtf8(c.retries))
            << c.error_text;
    }
}

} // namespace
} // namespace orvenil
