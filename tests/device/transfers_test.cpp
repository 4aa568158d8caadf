/*
 * Tests the transfers between the program and a GPS unit, get_waypoints(), get_tracks(),
 * put_routes() and put_waypoints(), with a scripted converter in place of pygarmin. A test queues
 * the dialog answers, sets the converter's steps with scenario(), calls a transfer and then
 * compares the log, the files, the recorded arguments and the dialogs shown. Answers and scenario
 * must be in place before the call, because the transfer meets the dialogs and runs the converter
 * while it executes. In upload scenarios, steps before a "unit" step also run for the protocols
 * and info queries, steps after it just for the upload command.
 */
#include "device/transfers.h"

#include "device/converter_runner.h"
#include "device/core/upload_source.h"
#include "device/device_test_fixture.h"
#include "device/known_unit.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

#include <utility>

namespace orvenil::testing {
namespace {

using Kind = DialogCall::Kind;

// The expected filter for GPX files, shared by the checks of the save and open dialogs.
const FileFilter gpx_filter{QStringLiteral("GPX файл"), QStringLiteral("*.gpx")};
// A progress display as it lands on stderr: carriage returns redraw the line, and the three-byte
// sequences are the blocks of the bar in UTF-8. The tests mix it into the converter's output to
// check that none of it reaches the log or counts as an error.
const char* const progress_bar =
    "\r0it [00:00, ?it/s]\r100%|\xe2\x96\x88\xe2\x96\x88| 2/2 [00:00<00:00, 844.94it/s]\n";

// Holds the helpers that script the converter and read back what it was given. Files such as
// runs.txt, args.txt and sent.gpx lie in the test's folder and outlast a single transfer, so a
// test that loops over cases removes those whose old contents would mislead it.
class TransfersTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // With a blank in the port name, the expected argument lists also show that the name
        // reaches the converter as one argument and not as two.
        set_port(QStringLiteral("COM 3"));
        forget_known_unit(); // each test meets its own unit
    }

    // The step that adds each run's arguments to the list runs() reads.
    std::string append_args() const {
        // Adds a line for each run instead of replacing the last one, so several transfers in one
        // test can be checked for their number and order.
        return "append-args " + path(QStringLiteral("runs.txt")).toStdString();
    }

    // The converter's runs in order, each as its arguments joined by blanks; empty when none ran.
    QStringList runs() const {
        QFile file(path(QStringLiteral("runs.txt")));
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        // The text ends with a line break, so split leaves an empty last item: "a\nb\n" gives "a",
        // "b" and "". Without this step the count of runs would be one too high.
        lines.removeLast();
        return lines;
    }

    // The step that keeps the file an upload was given, for sent_source().
    std::string keep_copy() const {
        // Arguments count from 1 here: -p, the port, the command and then the file, which is
        // number 4 even when the port name holds a blank. The copy is needed because the temporary
        // file is gone once the transfer has returned.
        return "record-file-arg 4 " + path(QStringLiteral("sent.gpx")).toStdString();
    }

    // The routes and waypoints of the file the converter was given, read back.
    UploadSource sent_source() const {
        std::string failure;
        const std::optional<UploadSource> source =
            read_upload_source(read_bytes(path(QStringLiteral("sent.gpx"))).toStdString(), failure);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and cannot
        // stand in a function that returns one. An unreadable file thus marks the test as failed
        // and yields an empty UploadSource, so a caller must check the number of routes before it
        // indexes into them.
        EXPECT_TRUE(source) << failure;
        return source.value_or(UploadSource{});
    }

    // Answers the next dialog of changes: keeps the changes it shows in shown_changes_, then presses the
    // button.
    void answer_changes(const QString& button_text) {
        // The function runs later, while the transfer has its dialog open, so button_text is
        // captured by value; a reference to the caller's temporary string would dangle by then.
        dialogs_.answer_exec([this, button_text](QDialog& dialog) {
            const auto* list = dialog.findChild<QPlainTextEdit*>(QStringLiteral("changes"));
            // A dialog without the list leaves a marker text, which no expected list equals,
            // instead of a crash on a null pointer.
            shown_changes_ = list ? list->toPlainText() : QStringLiteral("<no list of changes>");
            for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
                // If no button has this text, nothing is clicked here, so the text must match the
                // label in the dialog exactly.
                if (button->text() == button_text) {
                    button->click();
                }
            }
        });
    }

    // Empty until a dialog of changes has been answered; it then keeps its text until the next
    // one.
    QString shown_changes_;

    // The temporary file the converter was given (argument 4), checked to be a fresh one of our own.
    QString temporary_argument() const {
        // Takes the path from the recorded arguments because its name is not known beforehand.
        // Tests put the result into an expected argument list, so the two checks on args[3] below
        // are what really tests the path. The scenario needs a record_args() step for this; with
        // fewer than four arguments the result is an empty string.
        const QStringList args = recorded_args();
        if (args.size() < 4) {
            return {};
        }
        EXPECT_TRUE(args[3].startsWith(temporary_folder_ + u'/')) << args[3].toStdString();
        EXPECT_TRUE(args[3].endsWith(QStringLiteral(".gpx")));
        return args[3];
    }
};

// Waypoint download

TEST_F(TransfersTest, WaypointsAreDownloadedThroughATemporaryFileIntoTheNamedOne) {
    const QString target = path(QStringLiteral("points.gpx"));
    dialogs_.answer_save(target);
    // The exit code 1 does not make this a failure: nothing but the progress bar and blanks came
    // on stderr and the file has been written, so the download counts as done.
    scenario({record_args(), step("write-file-arg 4", "<gpx>\r\n<name>Яма, 5 м</name>\r</gpx>\r\n"),
              step("stderr", QByteArray(progress_bar) + " \t\r\n"), "exit 1"});

    get_waypoints();

    EXPECT_EQ(logged(), QStringLiteral("Точки выгружены: ") + target + u'\n');
    // CR LF and a lone CR each become one line break: the lone CR after the name element comes out
    // as a break of its own.
    EXPECT_EQ(read_bytes(target), platform_text("<gpx>\n<name>Яма, 5 м</name>\n</gpx>\n"));
    EXPECT_EQ(recorded_args(),
              (QStringList{QStringLiteral("-p"), QStringLiteral("COM 3"), QStringLiteral("get-waypoints"),
                           temporary_argument(), QStringLiteral("-t"), QStringLiteral("gpx")}));
    ASSERT_EQ(dialogs_.calls().size(), 1u);
    EXPECT_EQ(dialogs_.calls()[0].kind, Kind::save_file);
    EXPECT_EQ(dialogs_.calls()[0].filters, QList<FileFilter>{gpx_filter});
    EXPECT_EQ(dialogs_.calls()[0].default_extension, QStringLiteral(".gpx"));
    EXPECT_EQ(temporary_files(), QStringList());
}

TEST_F(TransfersTest, AWaypointFileInCodePage1251IsSavedAsUtf8) {
    const QString target = path(QStringLiteral("points.gpx"));
    dialogs_.answer_save(target);
    // The bytes df ec e0 are the Cyrillic word of the expected text in code page 1251, and b9 is
    // the number sign. The digit 1 is spelled \x31 because a plain 1 after \xb9 would be read as
    // part of the hex escape.
    scenario({step("write-file-arg 4", "<name>\xdf\xec\xe0 \xb9\x31</name>")});

    get_waypoints();

    EXPECT_EQ(read_bytes(target), QByteArray("<name>Яма №1</name>"));
    EXPECT_EQ(logged(), QStringLiteral("Точки выгружены: ") + target + u'\n');
}

TEST_F(TransfersTest, EveryWaypointDownloadFailureLeavesNoTemporaryFile) {
    const QString target = path(QStringLiteral("points.gpx"));
    // In the first case 8e e8 a8 a1 aa a0 is the word for "error" in code page 866. In the second,
    // 98 is a byte that code page 1251 leaves undefined, and the bytes before it are not valid
    // UTF-8, so the file can be decoded in neither encoding.
    const struct {
        const char* name;
        std::vector<std::string> steps;
        QString save_answer; // empty: no save dialog expected
        QString logged;      // the log begins with this
    } cases[] = {
        {"converter error in code page 866",
         {step("write-file-arg 4", "<gpx/>"), step("stderr", "\x8e\xe8\xa8\xa1\xaa\xa0 COM9\n"), "exit 1"},
         {},
         QStringLiteral("Ошибка pygarmin: Ошибка COM9\n\n")},
        {"valid neither as UTF-8 nor as code page 1251",
         {step("write-file-arg 4", "\xdf\xec\xe0 \x98")},
         {},
         QStringLiteral(
             "Критическая ошибка: файл точек не является текстом ни в UTF-8, ни в windows-1251: ")},
        {"save cancelled",
         {step("write-file-arg 4", "<gpx/>")},
         QStringLiteral("-"),
         QStringLiteral("Сохранение отменено пользователем\n")},
        {"port held by another program",
         {step("stderr", "could not open port 'COM 3': PermissionError(13, 'Access is denied.', None, 5)\n"),
          "exit 1"},
         {},
         QStringLiteral(
             "Ошибка pygarmin: Порт «COM 3» занят другой программой или доступ к нему запрещён.\n"
             "could not open port 'COM 3': PermissionError(13, 'Access is denied.', None, 5)\n\n")},
#ifndef _WIN32
        // The temporary file stays empty; it must not be saved as the unit's waypoints.
        {"converter killed",
         {"signal 9"},
         {},
         QStringLiteral("Ошибка pygarmin: pygarmin завершился аварийно (сигнал 9)\n")},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scenario(c.steps);
        if (!c.save_answer.isEmpty()) {
            // A dash stands for a cancelled dialog, which answers with an empty name. An empty
            // save_answer queues no answer at all, as the transfer must fail before it asks.
            dialogs_.answer_save(c.save_answer == QStringLiteral("-") ? QString() : c.save_answer);
        }
        log_->clear();

        get_waypoints();

        EXPECT_TRUE(logged().startsWith(c.logged)) << logged().toStdString();
        // Together with startsWith this limits what may follow the expected text. An opening that
        // ends in ": " has 0 breaks and may be followed by details and exactly 1 break; the text
        // that ends in "COM9\n\n" must keep exactly its 2.
        EXPECT_EQ(logged().count(u'\n'), c.logged.count(u'\n') + (c.logged.endsWith(u'\n') ? 0 : 1));
        EXPECT_EQ(temporary_files(), QStringList());
        EXPECT_FALSE(QFile::exists(target));
    }
    // The count runs over the whole loop. The converter runs and its file is checked before the
    // user is asked for a name, so the cancelled case alone reaches the dialog.
    EXPECT_EQ(dialogs_.calls_of(Kind::save_file).size(), 1u);
}

TEST_F(TransfersTest, AWaypointFileKeepsItsByteOrderMark) {
    const QString target = path(QStringLiteral("points.gpx"));
    dialogs_.answer_save(target);
    // The bytes ef bb bf are the UTF-8 byte order mark, followed by a document whose name is in
    // UTF-8. The packet message arrives with exit code 0, so it becomes a warning after the
    // success line and does not stop the save.
    scenario({step("write-file-arg 4", "\xef\xbb\xbf<gpx><name>\xd0\xaf\xd0\xbc\xd0\xb0</name></gpx>\n"),
              step("stderr", "'Packet was not received correctly'\n")});

    get_waypoints();

    EXPECT_EQ(read_bytes(target), platform_text("\xef\xbb\xbf<gpx><name>Яма</name></gpx>\n"));
    EXPECT_EQ(logged(), QStringLiteral("Точки выгружены: ") + target +
                            QStringLiteral("\nПредупреждение pygarmin (пакет передан повторно): "
                                           "'Packet was not received correctly'\n"));
}

// The missing port is reported before a dialog opens. The test queues no answer and sets no
// scenario, so a transfer that went on would have nothing to work with.
TEST_F(TransfersTest, AWaypointDownloadWithoutAPortStartsNothing) {
    set_port(QString());
    get_waypoints();
    EXPECT_EQ(logged(), QStringLiteral("Выберите COM-порт!\n"));
    EXPECT_TRUE(dialogs_.calls().empty());
}

// Track download

TEST_F(TransfersTest, TheTrackFileFormFollowsTheNamesEnding) {
    // The endings are compared with case: TRACK.GPX is saved as text, not as GPX. For this input
    // both forms write the same bytes, with the mixed line breaks made uniform, so the log line is
    // what tells them apart; the CSV form writes a table instead.
    const QByteArray output = "<gpx>\r\n<trk><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk>\n</gpx>\n";
    const QByteArray text =
        platform_text("<gpx>\n<trk><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk>\n</gpx>\n");
    const struct {
        const char* name;
        QByteArray written;
        const char* logged_as;
    } cases[] = {
        {"track.gpx", text, "Трек сохранён в GPX: "},
        {"TRACK.GPX", text, "Трек сохранён как текст: "},
        {"track.txt", text, "Трек сохранён как текст: "},
        {"track.csv", "\xef\xbb\xbftrack,segment,latitude,longitude,elevation,time\r\n1,1,1.0,2.0,,\r\n",
         "Трек сохранён в CSV: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = path(QString::fromUtf8(c.name));
        dialogs_.answer_save(target);
        scenario({record_args(), step("stdout", output), step("stderr", progress_bar)});
        log_->clear();

        get_tracks();

        EXPECT_EQ(read_bytes(target), c.written);
        EXPECT_EQ(logged(), QString::fromUtf8(c.logged_as) + target + u'\n');
        // Unlike the waypoint command, this one gets no file argument, because the track is
        // printed to stdout and the program writes the file itself.
        EXPECT_EQ(recorded_args(),
                  (QStringList{QStringLiteral("-p"), QStringLiteral("COM 3"), QStringLiteral("get-tracks"),
                               QStringLiteral("-t"), QStringLiteral("gpx")}));
    }
    const DialogCall& dialog = dialogs_.calls().front();
    EXPECT_EQ(dialog.filters, (QList<FileFilter>{gpx_filter,
                                                 {QStringLiteral("CSV файл"), QStringLiteral("*.csv")},
                                                 {QStringLiteral("Текст"), QStringLiteral("*.txt")}}));
    EXPECT_EQ(dialog.default_extension, QStringLiteral(".gpx"));
}

// A track GPX holds no character that XML does not allow, whatever the unit sent; the text form keeps them.
TEST_F(TransfersTest, ATrackSavedAsGpxIsWellFormedXml) {
    // The literal is cut before B and C because both are hex digits and would be swallowed by the
    // escape before them. ef bf bf and ef bf be are U+FFFF and U+FFFE, which XML 1.0 excludes just
    // as it does the controls 01 and 1f. Each of the four becomes one U+FFFD in the GPX form, one
    // after A and three after B; the tab is allowed and stays.
    const QByteArray output = "<gpx><trk><name>A\x01"
                              "B\x1f\xef\xbf\xbf\xef\xbf\xbe"
                              "C\tD</name></trk></gpx>\n";
    const struct {
        const char* name;
        QByteArray written;
    } cases[] = {
        {"track.gpx", platform_text("<gpx><trk><name>A\uFFFD"
                                    "B\uFFFD\uFFFD\uFFFD"
                                    "C\tD</name></trk></gpx>\n")},
        {"track.txt", platform_text(output)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = path(QString::fromUtf8(c.name));
        dialogs_.answer_save(target);
        scenario({step("stdout", output)});

        get_tracks();

        EXPECT_EQ(read_bytes(target), c.written);
    }
}

// The air temperature fills the temperature column here, since no water temperature is given. The
// names of the tracks are left out of the table.
TEST_F(TransfersTest, TheTrackCsvIsATableOfTheTrackPoints) {
    // As pygarmin prints it: GPX 1.1, its TrackPointExtension under a prefix bound to a schema address, the
    // unit's temperature as atemp.
    const QByteArray output =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"Pygarmin\" "
        "xmlns:gpxtpx=\"http://www8.garmin.com/xmlschemas/TrackPointExtensionv2.xsd\">\n"
        "  <trk><name>ACTIVE LOG</name>\n"
        "    <trkseg>\n"
        "      <trkpt lat=\"55.75\" lon=\"37.6\"><ele>150.5</ele><time>2024-06-01T10:00:00Z</time>"
        "<extensions><gpxtpx:TrackPointExtension><gpxtpx:depth>3.25</gpxtpx:depth>"
        "<gpxtpx:atemp>18.5</gpxtpx:atemp></gpxtpx:TrackPointExtension></extensions></trkpt>\n"
        "      <trkpt lat=\"55.7501\" lon=\"37.6002\"><time>2024-06-01T10:00:05Z</time></trkpt>\n"
        "    </trkseg>\n"
        "    <trkseg><trkpt lat=\"9.99e-05\" lon=\"-1.2e-07\"><ele>-2</ele></trkpt></trkseg>\n"
        "  </trk>\n"
        "  <trk><name>Яма, 5 м</name><trkseg><trkpt lat=\"-33.9\" lon=\"18.4\"/></trkseg></trk>\n"
        "</gpx>\n";
    const QString target = path(QStringLiteral("track.csv"));
    dialogs_.answer_save(target);
    scenario({step("stdout", output)});

    get_tracks();

    // Segments are numbered anew in each track, so the point of the second track is 2,1 and not
    // 2,3. The elevation -2 comes out as -2.0, while very small coordinates keep their exponent. A
    // missing value leaves its field empty but keeps the comma. The depth and temperature columns
    // are there because one point has such values; without them the table has six columns, as in
    // the next test. The lines end in CR LF whatever the platform.
    EXPECT_EQ(read_bytes(target),
              QByteArray("\xef\xbb\xbf"
                         "track,segment,latitude,longitude,elevation,time,depth,temperature\r\n"
                         "1,1,55.75,37.6,150.5,2024-06-01T10:00:00Z,3.25,18.5\r\n"
                         "1,1,55.7501,37.6002,,2024-06-01T10:00:05Z,,\r\n"
                         "1,2,9.99e-05,-1.2e-07,-2.0,,,\r\n"
                         "2,1,-33.9,18.4,,,,\r\n"));
    EXPECT_EQ(logged(), QStringLiteral("Трек сохранён в CSV: ") + target + u'\n');
}

TEST_F(TransfersTest, ATrackThatIsNoGpxIsNotSavedAsCsv) {
    const QString target = path(QStringLiteral("track.csv"));
    dialogs_.answer_save(target);
    // Empty output is not an error: the table is saved with its header line and no rows.
    scenario({step("stdout", "")});
    get_tracks();
    EXPECT_EQ(read_bytes(target),
              QByteArray("\xef\xbb\xbftrack,segment,latitude,longitude,elevation,time\r\n"));

    // The first half left this file behind. It must go, or the last check could not show that the
    // refused save wrote nothing.
    QFile::remove(target);
    log_->clear();
    dialogs_.answer_save(target);
    scenario({step("stdout", "Track(index=1)\nTrkPoint(lat=1, lon=2)\n")});
    get_tracks();
    // The bracket in "Track(" is the sixth character of the first line, hence column 6, counted
    // from 1.
    EXPECT_EQ(logged(), QStringLiteral("Ошибка выгрузки трека: вывод pygarmin не является документом GPX: "
                                       "not well-formed (invalid token) (строка 1, столбец 6)\n"));
    EXPECT_FALSE(QFile::exists(target));
}

// The track dialog comes before the converter runs, the reverse of the waypoint download. A
// cancelled dialog therefore starts nothing, and it leaves the log empty where the waypoint
// download reports the cancelling.
TEST_F(TransfersTest, ATrackDownloadThatFailsWritesNoFile) {
    const QString target = path(QStringLiteral("track.gpx"));
    dialogs_.answer_save(QString());
    scenario({record_args()});
    get_tracks();
    EXPECT_EQ(logged(), QString());
    // recorded_args() gives this single item when no run has recorded its arguments.
    EXPECT_EQ(recorded_args(), QStringList{QStringLiteral("not started")});

    dialogs_.answer_save(target);
    // Track text on stdout does not help when the run fails: with exit code 1 and a real message
    // on stderr nothing is written. The log gets what is left of stderr once the progress bar is
    // taken out.
    scenario({step("stdout", "Track(...)\n"), step("stderr", progress_bar),
              step("stderr", "Output format garmin is not supported\n"), "exit 1"});
    get_tracks();
    EXPECT_EQ(logged(), QStringLiteral("Ошибка выгрузки трека: Output format garmin is not supported\n\n"));
    EXPECT_FALSE(QFile::exists(target));
}

// Route upload

const QString unit_291 = QStringLiteral(
    "Прибор на порту «COM 3»: Product ID 291, точки A100 (D108), маршруты A201 (D202, D108, D210)\n");
// This string and its neighbours are the line an upload logs once it has learned the unit. Each
// ends in a line break, so a test can put it straight before the text expected next.
const QString unit_d103 = QStringLiteral(
    "Прибор на порту «COM 3»: Product ID 111, точки A100 (D103), маршруты A201 (D201, D103, D210)\n");
const QString unit_a200 =
    QStringLiteral("Прибор на порту «COM 3»: Product ID 45, точки A100 (D100), маршруты A200 (D201, D100)\n");

// A route file the 291 unit takes as it is.
const QByteArray plain_route = "<gpx><rte><name>R1</name><rtept lat=\"1\" lon=\"2\"><name>P1</name></rtept>"
                               "<rtept lat=\"3\" lon=\"4\"><name>P2</name></rtept></rte></gpx>\n";

TEST_F(TransfersTest, ARouteIsSentAsAGpxCopyWhateverItsEnding) {
    const struct {
        const char* chosen;
        bool sent;
        const char* logged; // the end of the log
    } cases[] = {
        {"route.gpx", true, "Маршрут загружен: Маршрут \uFFFD\n"},
        {"route.xml", true, "Маршрут загружен: Маршрут \uFFFD\n"},
        {"ROUTE.GPX", false, "Неподдерживаемый формат файла.\n"},
        {"route.gpx.bak", false, "Неподдерживаемый формат файла.\n"},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        // An empty name stands for a dialog closed without a choice.
        const QString chosen = *c.chosen ? path(QString::fromUtf8(c.chosen)) : QString();
        if (!chosen.isEmpty()) {
            write_bytes(chosen, plain_route);
        }
        dialogs_.answer_open(chosen);
        // Otherwise a case that starts nothing would find the arguments of the case before it, and
        // not the "not started" item.
        QFile::remove(path(QStringLiteral("args.txt")));
        // The text on stdout is in code page 1251 with the undefined byte 98 at its end, which the
        // log shows as U+FFFD. Since the converter printed something, the success line carries
        // that text; when it prints nothing, the line names the chosen file.
        scenario({"unit d108-291", record_args(), keep_copy(),
                  step("stdout", "\xcc\xe0\xf0\xf8\xf0\xf3\xf2 \x98")});
        log_->clear();

        put_routes();

        // The end alone is compared because the beginning differs: the first case asks the unit,
        // so its log opens with the unit line, while the second finds the unit already known.
        EXPECT_TRUE(logged().endsWith(QString::fromUtf8(c.logged))) << logged().toStdString();
        if (c.sent) {
            EXPECT_EQ(recorded_args(), (QStringList{QStringLiteral("-p"), QStringLiteral("COM 3"),
                                                    QStringLiteral("put-routes"), temporary_argument(),
                                                    QStringLiteral("-t"), QStringLiteral("gpx")}));
            EXPECT_EQ(sent_source().routes.size(), 1u);
            EXPECT_EQ(read_bytes(chosen), plain_route);
        } else {
            EXPECT_EQ(recorded_args(), QStringList{QStringLiteral("not started")});
        }
        EXPECT_EQ(temporary_files(), QStringList());
    }
    EXPECT_EQ(dialogs_.calls().front().filters,
              (QList<FileFilter>{gpx_filter, {QStringLiteral("XML файл"), QStringLiteral("*.xml")}}));
    EXPECT_TRUE(dialogs_.calls_of(Kind::exec).empty()) << "nothing changed, nothing to agree to";
}

TEST_F(TransfersTest, ALongCyrillicRouteIsRenamedAndSplitForTheUnitAfterTheUserAgrees) {
    QByteArray original = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                          "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\">\r\n"
                          "<rte><name>Яма у коряги</name>\r\n";
    // The latitudes are written with a decimal comma: point 31 has 55,1031, which must arrive as
    // 55.1031. arg() fills the lowest marker left, so the first call sets %1 and the second sets
    // %2.
    for (int i = 1; i <= 75; ++i) {
        original += QStringLiteral("<rtept lat=\"55,%1\" lon=\"37.6\"><name>Галс %2</name></rtept>\r\n")
                        .arg(1000 + i)
                        .arg(i)
                        .toUtf8();
    }
    original += "</rte></gpx>\r\n";
    const QString chosen = path(QStringLiteral("route.gpx"));
    write_bytes(chosen, original);
    dialogs_.answer_open(chosen);
    answer_changes(QStringLiteral("Загрузить"));
    scenario({append_args(), "unit d108-291", record_args(), keep_copy(), step("stderr", progress_bar)});

    put_routes();

    // Each part is named YAMA U K plus a blank and its number, ten characters in all: the name is
    // shortened far enough to leave room for the number.
    EXPECT_TRUE(shown_changes_.startsWith(
        QStringLiteral("маршрут «Яма у коряги»: маршрут разбит на 3 (YAMA U K 1, YAMA U K 2, YAMA U K 3)\n"
                       "«Галс 1» → «GALS 1»\n«Галс 2» → «GALS 2»\n")))
        << shown_changes_.toStdString();
    // One line for the split and 75 for the renamed points make 76 lines; with no break at the
    // end, that is 75 breaks.
    EXPECT_EQ(shown_changes_.count(u'\n'), 75);
    const UploadSource sent = sent_source();
    ASSERT_EQ(sent.routes.size(), 3u);
    // The 75 points make parts of 30, 30 and 15. Their order is kept across the cuts, so point 31
    // opens the second route and point 75 ends the third.
    const std::vector<std::pair<const char*, std::size_t>> parts = {
        {"YAMA U K 1", 30}, {"YAMA U K 2", 30}, {"YAMA U K 3", 15}};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(sent.routes[i].name, parts[i].first);
        EXPECT_EQ(sent.routes[i].points.size(), parts[i].second);
    }
    EXPECT_EQ(sent.routes[1].points.front(), (UploadPoint{"GALS 31", 55.1031, 37.6, std::nullopt}));
    EXPECT_EQ(sent.routes[2].points.back().name, "GALS 75");
    EXPECT_EQ(read_bytes(chosen), original);
    EXPECT_EQ(temporary_files(), QStringList());
    EXPECT_EQ(runs(), (QStringList{QStringLiteral("-p COM 3 protocols"), QStringLiteral("-p COM 3 info"),
                                   QStringLiteral("-p COM 3 put-routes ") + temporary_argument() +
                                       QStringLiteral(" -t gpx")}));
    // The log splits into 80 items: the unit line at 0, the line about the copy at 1, the 76
    // changes at 2 to 77, the success line at 78 and an empty item after the last break.
    const QStringList lines = logged().split(u'\n');
    ASSERT_EQ(lines.size(), 80) << logged().toStdString();
    EXPECT_EQ(lines[0] + u'\n', unit_291);
    EXPECT_EQ(lines[1], QStringLiteral("В прибор уходит копия файла: ") + chosen);
    EXPECT_EQ(lines[2], QStringLiteral("Изменение: маршрут «Яма у коряги»: маршрут разбит на 3 (YAMA U K 1, "
                                       "YAMA U K 2, YAMA U K 3)"));
    EXPECT_EQ(lines[77], QStringLiteral("Изменение: «Галс 75» → «GALS 75»"));
    EXPECT_EQ(lines[78], QStringLiteral("Маршрут загружен: ") + chosen);
}

TEST_F(TransfersTest, ASixCharacterUnitGetsNamesOfExactlySixCharacters) {
    const QByteArray original =
        "<gpx><rte><name>Путь</name>"
        "<rtept lat=\"55.75\" lon=\"37.6\"><name>Галс 1 начало</name><sym>Fish</sym></rtept>"
        "<rtept lat=\"55.76\" lon=\"37.6\"><name>gals01</name></rtept>"
        "<rtept lat=\"55.77\" lon=\"37.6\"/></rte></gpx>";
    const QString chosen = path(QStringLiteral("route.gpx"));
    write_bytes(chosen, original);
    dialogs_.answer_open(chosen);
    answer_changes(QStringLiteral("Загрузить"));
    scenario({"unit d103", keep_copy()});

    put_routes();

    // Names for this unit are cut to six characters: the first one keeps GALS 1 and loses the
    // rest. A name that differs just in case still counts as a change. The point without a name
    // gets T001, shown to the user without padding. The 1 in the last line is the sym element of
    // the first point.
    EXPECT_EQ(shown_changes_,
              QStringLiteral("прибор не хранит названий маршрутов (D201, D103, D210): названия не "
                             "передаются\n«Галс 1 начало» → «GALS 1»\n«gals01» → «GALS01»\n"
                             "без имени → «T001»\nпрочие данные точек (комментарии, значки, "
                             "время и др.) не передаются: 1"));
    // In the copy T001 is padded with two blanks to reach six characters. The route still has a
    // name in Latin letters, PUT, although the user has been told that the unit does not keep it.
    EXPECT_EQ(
        read_bytes(path(QStringLiteral("sent.gpx"))),
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"Orvenil\">\n"
                   "<rte><name>PUT</name>\n"
                   "<rtept lat=\"55.75\" lon=\"37.6\"><name>GALS 1</name></rtept>\n"
                   "<rtept lat=\"55.76\" lon=\"37.6\"><name>GALS01</name></rtept>\n"
                   "<rtept lat=\"55.77\" lon=\"37.6\"><name>T001  </name></rtept>\n"
                   "</rte>\n"
                   "</gpx>\n"));
    EXPECT_TRUE(logged().startsWith(unit_d103)) << logged().toStdString();
    EXPECT_TRUE(logged().endsWith(QStringLiteral("Маршрут загружен: ") + chosen + u'\n'));
    EXPECT_EQ(read_bytes(chosen), original);
}

TEST_F(TransfersTest, ARouteFileInCodePage1251IsReadAsItsDeclarationSays) {
    // The declaration names windows-1251, so df ec e0 and c3 e0 eb f1 are read as Cyrillic names.
    // A waypoint file with such bytes and no declaration is refused, as
    // AWaypointFileThatIsNotUtf8IsNotSent shows.
    const QByteArray original =
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<gpx><rte><name>\xdf\xec\xe0</name>"
        "<rtept lat=\"1\" lon=\"2\"><name>\xc3\xe0\xeb\xf1 1</name></rtept></rte></gpx>\n";
    const QString chosen = path(QStringLiteral("route.gpx"));
    write_bytes(chosen, original);
    dialogs_.answer_open(chosen);
    answer_changes(QStringLiteral("Загрузить"));
    scenario({"unit d108-291", keep_copy()});

    put_routes();

    EXPECT_EQ(shown_changes_, QStringLiteral("маршрут «Яма» → «YAMA»\n«Галс 1» → «GALS 1»"));
    EXPECT_EQ(sent_source().routes,
              (std::vector<UploadRoute>{{"YAMA", {{"GALS 1", 1.0, 2.0, std::nullopt}}}}));
    EXPECT_EQ(read_bytes(chosen), original);
}

TEST_F(TransfersTest, AnA200UnitGetsNoRouteUpload) {
    const QString chosen = path(QStringLiteral("route.gpx"));
    write_bytes(chosen, plain_route);
    dialogs_.answer_open(chosen);
    // The route itself could be sent to another unit; the refusal comes from this unit's protocol
    // and can be given just after both queries have been answered. No put-routes run follows, so
    // record_args() behind the unit step records nothing.
    scenario({append_args(), "unit a200", record_args()});

    put_routes();

    EXPECT_EQ(logged(),
              unit_a200 + QStringLiteral("Ошибка загрузки маршрута: pygarmin не может загрузить маршруты в "
                                         "этот прибор: с его протоколом маршрутов A200 pygarmin не "
                                         "передаёт ни одного маршрута\n"));
    EXPECT_EQ(runs(), (QStringList{QStringLiteral("-p COM 3 protocols"), QStringLiteral("-p COM 3 info")}));
    EXPECT_EQ(recorded_args(), QStringList{QStringLiteral("not started")});
    EXPECT_TRUE(dialogs_.calls_of(Kind::exec).empty());
}

// The order of the checks shows in the log. A file that is missing, is not complete XML or has a
// point without both coordinates fails while it is read, before a query is made. A readable file
// with nothing to upload is refused after the unit has answered, so the unit line comes first.
TEST_F(TransfersTest, ARouteFileTheUnitCannotTakeIsNotUploaded) {
    // A marker for the content column: the case that has it writes no file, which is not the same
    // as writing an empty one.
    const QString unreadable = QStringLiteral("<no file>");
    const struct {
        const char* name;
        QByteArray content; // "<no file>": none is there
        bool asks_unit;     // a file that cannot be read is refused before the unit is asked
        QString logged;     // after the failure prefix; for no file, its opening
    } cases[] = {
        {"no route", "<gpx><wpt lat=\"1\" lon=\"2\"><name>A</name></wpt></gpx>", true,
         QStringLiteral("в файле нет маршрутов (rte)\n")},
        {"a track only", "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk></gpx>", true,
         QStringLiteral("в файле нет маршрутов (rte)\n")},
        {"routes without points", "<gpx><rte><name>A</name></rte></gpx>", true,
         QStringLiteral("в маршрутах файла нет ни одной точки (rtept)\n")},
        {"a point without coordinates", "<gpx><rte><rtept lat=\"55.7\"/></rte></gpx>", false,
         QStringLiteral("у точки в строке 1 нет верных координат lat и lon\n")},
        {"not XML", "<gpx><rte>", false,
         QStringLiteral("файл не является документом GPX: no element found (строка 1, столбец 11)\n")},
        {"a file that cannot be read", unreadable.toUtf8(), false,
         QStringLiteral("Не удалось открыть файл «%1»: ").arg(path(QStringLiteral("route.gpx")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString chosen = path(QStringLiteral("route.gpx"));
        // The case before may have left a file here, which the case without a file would then
        // read.
        QFile::remove(chosen);
        if (c.content != unreadable.toUtf8()) {
            write_bytes(chosen, c.content);
        }
        dialogs_.answer_open(chosen);
        // Both must start fresh in each case. runs.txt grows with each run, and a unit still known
        // from the case before would not be asked again, so the two queries and the unit line
        // would be missing.
        QFile::remove(path(QStringLiteral("runs.txt")));
        forget_known_unit();
        scenario({append_args(), "unit d108-291"});
        log_->clear();

        put_routes();

        EXPECT_TRUE(logged().startsWith((c.asks_unit ? unit_291 : QString()) +
                                        QStringLiteral("Ошибка загрузки маршрута: ") + c.logged))
            << logged().toStdString();
        // When the unit is asked, the log holds the unit line and the error; otherwise the error
        // stands alone.
        EXPECT_EQ(logged().count(u'\n'), c.asks_unit ? 2 : 1);
        EXPECT_EQ(runs().size(), c.asks_unit ? 2 : 0) << "protocols and info at most";
        EXPECT_EQ(temporary_files(), QStringList());
    }
}

TEST_F(TransfersTest, TheUnitIsAskedOncePerPortAndAgainAfterAFailedUpload) {
    const QString chosen = path(QStringLiteral("route.gpx"));
    write_bytes(chosen, plain_route);
    // The extra steps go behind the unit step, so a failure passed in here strikes the upload
    // command while the queries still succeed.
    const auto upload = [&](const std::vector<std::string>& after_unit) {
        dialogs_.answer_open(chosen);
        std::vector<std::string> steps{append_args(), "unit d108-291"};
        steps.insert(steps.end(), after_unit.begin(), after_unit.end());
        scenario(steps);
        put_routes();
    };
    // Upload 1 asks the unit and upload 2 uses what is known. Upload 3 has a new port and asks
    // again. Upload 4 needs no query but fails, which discards what was known, so upload 5 asks
    // once more although the port is the same.
    upload({});
    upload({});
    set_port(QStringLiteral("COM4"));
    upload({});
    upload({step("stderr", "'Maximum retries exceeded'\n"), "exit 1"});
    upload({});

    QStringList commands;
    for (const QString& run : runs()) {
        // Keeps the words up to the command name and drops the path of the temporary file, which
        // differs from what a test could write down. "-p COM4 put-routes" is words 0 to 2, and "-p
        // COM 3 put-routes" is words 0 to 3, because that port name holds a blank.
        commands << run.section(u' ', 0, 2 + (run.contains(QStringLiteral("COM 3")) ? 1 : 0));
    }
    EXPECT_EQ(commands,
              (QStringList{QStringLiteral("-p COM 3 protocols"), QStringLiteral("-p COM 3 info"),
                           QStringLiteral("-p COM 3 put-routes"), QStringLiteral("-p COM 3 put-routes"),
                           QStringLiteral("-p COM4 protocols"), QStringLiteral("-p COM4 info"),
                           QStringLiteral("-p COM4 put-routes"), QStringLiteral("-p COM4 put-routes"),
                           QStringLiteral("-p COM4 protocols"), QStringLiteral("-p COM4 info"),
                           QStringLiteral("-p COM4 put-routes")}));
    // Five uploads, of which the fourth fails, leave 4 success lines. The unit line appears for
    // uploads 1, 3 and 5.
    EXPECT_EQ(logged().count(QStringLiteral("Маршрут загружен: ")), 4);
    EXPECT_EQ(logged().count(QStringLiteral("Прибор на порту")), 3);
}

TEST_F(TransfersTest, ARouteUploadStopsWhenTheUnitCannotBeReadOrTheUserDeclines) {
    const QString chosen = path(QStringLiteral("route.gpx"));
    write_bytes(chosen, "<gpx><rte><name>Путь</name><rtept lat=\"1\" lon=\"2\"/></rte></gpx>");
    const char* missing_port = "could not open port COM 3: [Errno 2] No such file or directory: 'COM 3'\n";
    dialogs_.answer_open(chosen);
    // There is no unit step here, so the first query itself meets the error, and the info query is
    // not tried after it.
    scenario({append_args(), step("stderr", missing_port), "exit 1"});
    put_routes();
    // An explanation in plain words comes first, then the converter's own text. That text already
    // ends in a line break and the log entry adds another, hence the two breaks at the end.
    EXPECT_EQ(logged(),
              QStringLiteral("Ошибка загрузки маршрута: не удалось узнать прибор (pygarmin protocols): "
                             "Порт «COM 3» не найден: проверьте, что прибор подключён и выбран его "
                             "порт.\n") +
                  QString::fromUtf8(missing_port) + u'\n');
    EXPECT_EQ(runs(), QStringList{QStringLiteral("-p COM 3 protocols")});

    log_->clear();
    dialogs_.answer_open(chosen);
    answer_changes(QStringLiteral("Отмена"));
    // The failed query left no unit known, so the unit is asked again, which the unit line in the
    // log shows.
    scenario({append_args(), "unit d108-291", record_args()});
    put_routes();
    // Declining ends the upload before the log lists anything: neither the line about the copy nor
    // the changes are written.
    EXPECT_EQ(logged(), unit_291 + QStringLiteral("Загрузка отменена пользователем\n"));
    EXPECT_EQ(recorded_args(), QStringList{QStringLiteral("not started")});
    EXPECT_EQ(shown_changes_, QStringLiteral("маршрут «Путь» → «PUT»\nбез имени → «T001»"));
    EXPECT_EQ(dialogs_.calls_of(Kind::exec).front().title, QStringLiteral("Изменения для прибора"));
    EXPECT_EQ(temporary_files(), QStringList());
}

TEST_F(TransfersTest, ARouteUploadFailureIsReadAsCodePage1251) {
    const QString chosen = path(QStringLiteral("route.gpx"));
    write_bytes(chosen, plain_route);
    dialogs_.answer_open(chosen);
    // The bytes are the word for "error" in code page 1251, and 98 has no character there, so it
    // becomes U+FFFD. The message of a failed waypoint download arrives in code page 866 instead,
    // as the first case of EveryWaypointDownloadFailureLeavesNoTemporaryFile shows.
    scenario({"unit d108-291", step("stderr", "\xce\xf8\xe8\xe1\xea\xe0 \x98\n"), "exit 1"});
    put_routes();
    EXPECT_EQ(logged(), unit_291 + QStringLiteral("Ошибка загрузки маршрута: Ошибка \uFFFD\n\n"));
}

TEST_F(TransfersTest, ARefusedRouteCommandNamesItsCause) {
    const QString chosen = path(QStringLiteral("route.xml"));
    write_bytes(chosen, plain_route);
    dialogs_.answer_open(chosen);
    const char* usage =
        "usage: pygarmin put-routes [-h] [-t {garmin,json,gpx}] [filename]\n"
        "pygarmin put-routes: error: argument -t/--format: invalid choice: 'xml' (choose from 'garmin', "
        "'json', 'gpx')\n";
    // A usage text with exit code 2 means that the converter did not accept its command line. The
    // log puts that cause in front and keeps the whole text behind it. The unit step has answered
    // the queries by then, so the refusal concerns put-routes alone.
    scenario({"unit d108-291", step("stderr", usage), "exit 2"});
    put_routes();
    EXPECT_EQ(logged(),
              unit_291 +
                  QStringLiteral("Ошибка загрузки маршрута: pygarmin не принял команду: эта версия pygarmin "
                                 "не поддерживает её аргументы.\n") +
                  QString::fromUtf8(usage) + u'\n');
}

// Waypoint upload

TEST_F(TransfersTest, WaypointsAreUploadedAsACopyForTheUnit) {
    const QString chosen = path(QStringLiteral("points.gpx"));
    const QByteArray original =
        "<gpx>\r\n<wpt lat=\"55,75\" lon=\"37,6\"><ele>12,5</ele>\r\n"
        "<name>Яма, 5 м</name><cmt>1,5</cmt><extensions><gpxx:Depth> 3,25 </gpxx:Depth>"
        "</extensions></wpt>\r\n<wpt lat=\"55.8\" lon=\"37.7\"><name>P2</name></wpt>\r\n</gpx>\r\n";
    write_bytes(chosen, original);
    dialogs_.answer_open(chosen);
    answer_changes(QStringLiteral("Загрузить"));
    scenario({"unit d108-291", record_args(), keep_copy(), step("stderr", progress_bar)});

    put_waypoints();

    // The comma in the name is dropped and the letters become Latin. The 2 counts pieces of data,
    // not points: the comment and the extensions both belong to the first point, and the second
    // has nothing extra. The gpxx prefix is not declared in this file, yet the file is read.
    EXPECT_EQ(shown_changes_,
              QStringLiteral("«Яма, 5 м» → «YAMA 5 M»\nпрочие данные точек (комментарии, значки, "
                             "время и др.) не передаются: 2"));
    // The converter gave nothing but a progress bar, so the success line names the file the user
    // chose and not the temporary copy.
    EXPECT_EQ(logged(),
              unit_291 + QStringLiteral("В прибор уходит копия файла: ") + chosen +
                  QStringLiteral("\nИзменение: «Яма, 5 м» → «YAMA 5 M»\nИзменение: прочие данные точек "
                                 "(комментарии, значки, время и др.) не передаются: 2\n"
                                 "Точки загружены: ") +
                  chosen + u'\n')
        << "the converter printed nothing";
    // Decimal commas become points in the coordinates and in the elevation. The copy is written
    // anew with its own line breaks, so the CR LF breaks of the original do not appear in it.
    EXPECT_EQ(
        read_bytes(path(QStringLiteral("sent.gpx"))),
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"Orvenil\">\n"
                   "<wpt lat=\"55.75\" lon=\"37.6\"><ele>12.5</ele><name>YAMA 5 M</name></wpt>\n"
                   "<wpt lat=\"55.8\" lon=\"37.7\"><name>P2</name></wpt>\n"
                   "</gpx>\n"));
    EXPECT_EQ(recorded_args(),
              (QStringList{QStringLiteral("-p"), QStringLiteral("COM 3"), QStringLiteral("put-waypoints"),
                           temporary_argument(), QStringLiteral("-t"), QStringLiteral("gpx")}));
    EXPECT_EQ(read_bytes(chosen), original);
    EXPECT_EQ(temporary_files(), QStringList());
    EXPECT_EQ(dialogs_.calls().front().filters, QList<FileFilter>{gpx_filter});
}

TEST_F(TransfersTest, ASixCharacterUnitGetsItsWaypointNames) {
    const QString chosen = path(QStringLiteral("points.gpx"));
    write_bytes(chosen, "<gpx><wpt lat=\"1\" lon=\"2\"><name>Щука</name></wpt><wpt lat=\"1\" lon=\"3\"/>"
                        "<wpt lat=\"1\" lon=\"4\"><name>щука!</name></wpt></gpx>");
    dialogs_.answer_open(chosen);
    answer_changes(QStringLiteral("Загрузить"));
    scenario({"unit d103", keep_copy()});

    put_waypoints();

    // Both names become SHCHUKA and are cut to SHCHUK. The second would then clash with the first,
    // so its last letter gives way to a digit: SHCHU1, still six characters. The exclamation mark
    // is dropped on the way.
    EXPECT_EQ(shown_changes_, QStringLiteral("«Щука» → «SHCHUK»\nбез имени → «T001»\n«щука!» → «SHCHU1»"));
    // Whole coordinates are written with a decimal, 1 as 1.0, and T001 gets two blanks of padding
    // just as it does in a route for this unit.
    EXPECT_EQ(
        read_bytes(path(QStringLiteral("sent.gpx"))),
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"Orvenil\">\n"
                   "<wpt lat=\"1.0\" lon=\"2.0\"><name>SHCHUK</name></wpt>\n"
                   "<wpt lat=\"1.0\" lon=\"3.0\"><name>T001  </name></wpt>\n"
                   "<wpt lat=\"1.0\" lon=\"4.0\"><name>SHCHU1</name></wpt>\n"
                   "</gpx>\n"));
    EXPECT_TRUE(logged().endsWith(QStringLiteral("Точки загружены: ") + chosen + u'\n'));
}

TEST_F(TransfersTest, AWaypointUploadReportsItsFailures) {
    const QString chosen = path(QStringLiteral("points.gpx"));
    write_bytes(chosen, "<gpx><wpt lat=\"1\" lon=\"2\"><name>P1</name></wpt></gpx>");
    dialogs_.answer_open(chosen);
    scenario({"unit d108-291", step("stderr", progress_bar),
              step("stderr", "'Packet was not received correctly'\n"), step("stdout", "\xce\xea"), "exit 1"});
    put_waypoints();
    // The error text comes from stderr without the progress bar; what the converter printed on
    // stdout is left out.
    EXPECT_EQ(logged(),
              unit_291 + QStringLiteral("Ошибка загрузки точек: 'Packet was not received correctly'\n\n"));
    EXPECT_EQ(temporary_files(), QStringList());

    log_->clear();
    dialogs_.answer_open(chosen);
    // The same packet message with exit code 0 is a warning, and the upload counts as done.
    scenario({"unit d108-291", step("stderr", progress_bar),
              step("stderr", "'Packet was not received correctly'\n")});
    put_waypoints();
    EXPECT_EQ(logged(), unit_291 + QStringLiteral("Точки загружены: ") + chosen +
                            QStringLiteral("\nПредупреждение pygarmin (пакет передан повторно): "
                                           "'Packet was not received correctly'\n"));

    log_->clear();
    dialogs_.answer_open(chosen);
    scenario({"unit d108-291", record_args()});
    // The file is read during put_waypoints(), so it can still be replaced after the dialog's
    // answer has been queued. It now has a route and no wpt, so there is nothing to upload and the
    // upload command must not start.
    write_bytes(chosen, "<gpx><rte><rtept lat=\"1\" lon=\"2\"/></rte></gpx>");
    put_waypoints();
    EXPECT_EQ(logged(), QStringLiteral("Ошибка загрузки точек: в файле нет точек (wpt)\n"));
    EXPECT_EQ(recorded_args(), QStringList{QStringLiteral("not started")});
}

TEST_F(TransfersTest, AWaypointFileThatIsNotUtf8IsNotSent) {
    const QString chosen = path(QStringLiteral("points.gpx"));
    write_bytes(chosen, "<name>\xdf\xec\xe0</name>");
    dialogs_.answer_open(chosen);
    // With no unit step in front, record_args() would catch a query too, so the "not started" item
    // below shows that the converter did not run at all.
    scenario({record_args()});

    put_waypoints();

    // Details may follow the expected opening; the count of one line break keeps them on the same
    // line.
    EXPECT_TRUE(logged().startsWith(
        QStringLiteral("Ошибка при обработке файла: файл «%1» не является текстом в кодировке UTF-8")
            .arg(chosen)))
        << logged().toStdString();
    EXPECT_EQ(logged().count(u'\n'), 1);
    EXPECT_EQ(recorded_args(), QStringList{QStringLiteral("not started")});
    EXPECT_EQ(temporary_files(), QStringList());
}

TEST_F(TransfersTest, AWaypointFileThatCannotBeReadIsNotSent) {
    // This file is not created. The system's reason for the failure follows the colon and can
    // differ by platform, which is why just the opening is compared.
    const QString chosen = path(QStringLiteral("gone.gpx"));
    dialogs_.answer_open(chosen);
    scenario({record_args(), step("stdout", "ok")});

    put_waypoints();

    EXPECT_TRUE(logged().startsWith(
        QStringLiteral("Ошибка при обработке файла: Не удалось открыть файл «%1»: ").arg(chosen)))
        << logged().toStdString();
    EXPECT_EQ(logged().count(u'\n'), 1);
    EXPECT_EQ(recorded_args(), QStringList{QStringLiteral("not started")});

    log_->clear();
    // A cancelled choice leaves no trace in the log.
    dialogs_.answer_open(QString());
    put_waypoints();
    EXPECT_EQ(logged(), QString());
}

// Downloads are saved as every file of the program: a folder or a read-only file chosen for a track is
// refused before the converter runs, a read-only file is never replaced, and a link is written through.
TEST_F(TransfersTest, DownloadsAreSavedAsEveryFileOfTheProgram) {
    const QString read_only = path(QStringLiteral("read-only.gpx"));
    write_bytes(read_only, "old");
    ASSERT_TRUE(QFile::setPermissions(read_only, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_TRUE(QDir(work_.path()).mkpath(QStringLiteral("folder")));
    for (const QString& chosen : {read_only, path(QStringLiteral("folder"))}) {
        log_->clear();
        dialogs_.answer_save(chosen);
        scenario({record_args(), step("stdout", "<gpx/>")});
        get_tracks();
        EXPECT_TRUE(logged().startsWith(
            QStringLiteral("Ошибка выгрузки трека: Не удалось записать файл «%1»: ").arg(chosen)))
            << logged().toStdString();
        EXPECT_EQ(recorded_args(), QStringList{QStringLiteral("not started")});
    }

    log_->clear();
    dialogs_.answer_save(read_only);
    // A waypoint download learns its target after the converter has run, so here the refusal comes
    // at the moment of saving, and the old contents must survive it.
    scenario({step("write-file-arg 4", "<gpx/>")});
    get_waypoints();
    EXPECT_EQ(
        logged(),
        QStringLiteral("Критическая ошибка: Не удалось записать файл «%1»: файл доступен только для чтения\n")
            .arg(read_only));
    EXPECT_EQ(read_bytes(read_only), QByteArray("old"));

#ifndef _WIN32
    // On Windows QFile::link() makes a shortcut file instead of a symbolic link, so this part is
    // left out there.
    const QString track = path(QStringLiteral("track.gpx"));
    const QString link = path(QStringLiteral("link.gpx"));
    write_bytes(track, "old");
    // The link holds a relative name, which is resolved from the folder of the link itself, where
    // track.gpx lies.
    ASSERT_TRUE(QFile::link(QStringLiteral("track.gpx"), link));
    dialogs_.answer_save(link);
    scenario({step("stdout", "<gpx/>\n")});
    get_tracks();
    // The text must land in the file behind the link. A save that moved a new file onto the chosen
    // name would replace the link with a plain file and leave "old" in track.gpx.
    EXPECT_EQ(read_bytes(track), platform_text("<gpx/>\n"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
#endif
}

} // namespace
} // namespace orvenil::testing
