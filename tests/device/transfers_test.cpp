#include "device/transfers.h"

#include "device/converter_runner.h"
#include "device/device_test_fixture.h"

namespace orvenil::testing {
namespace {

using Kind = DialogCall::Kind;

const FileFilter gpx_filter{QStringLiteral("GPX файл"), QStringLiteral("*.gpx")};
const QString not_found = missing_converter_text();
const char* const progress_bar =
    "\r0it [00:00, ?it/s]\r100%|\xe2\x96\x88\xe2\x96\x88| 2/2 [00:00<00:00, 844.94it/s]\n";

class TransfersTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        set_port(QStringLiteral("COM 3"));
    }

    // The temporary file the converter was given (argument 4), checked to be a fresh one of our own.
    QString temporary_argument() const {
        const QStringList args = recorded_args();
        if (args.size() < 4)
            return {};
        EXPECT_TRUE(args[3].startsWith(temporary_folder_ + u'/')) << args[3].toStdString();
        EXPECT_TRUE(args[3].endsWith(QStringLiteral(".gpx")));
        return args[3];
    }
};

// Waypoint download

TEST_F(TransfersTest, WaypointsAreDownloadedThroughATemporaryFileIntoTheNamedOne) {
    const QString target = path(QStringLiteral("points.gpx"));
    dialogs_.answer_save(target);
    scenario({record_args(), step("write-file-arg 4", "<gpx>\r\n<name>Яма, 5 м</name>\r</gpx>\r\n"),
              step("stderr", QByteArray(progress_bar) + " \t\r\n"), "exit 1"});

    get_waypoints();

    EXPECT_EQ(logged(), QStringLiteral("Точки выгружены: ") + target + u'\n');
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
    scenario({step("write-file-arg 4", "<name>\xdf\xec\xe0 \xb9\x31</name>")});

    get_waypoints();

    EXPECT_EQ(read_bytes(target), QByteArray("<name>Яма №1</name>"));
    EXPECT_EQ(logged(), QStringLiteral("Точки выгружены: ") + target + u'\n');
}

TEST_F(TransfersTest, EveryWaypointDownloadFailureLeavesNoTemporaryFile) {
    const QString target = path(QStringLiteral("points.gpx"));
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
        {"target cannot be written",
         {step("write-file-arg 4", "<gpx/>")},
         path(QStringLiteral("missing/points.gpx")),
         QStringLiteral("Критическая ошибка: Не удалось создать файл «%1»: ")
             .arg(path(QStringLiteral("missing/points.gpx")))},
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
        if (!c.save_answer.isEmpty())
            dialogs_.answer_save(c.save_answer == QStringLiteral("-") ? QString() : c.save_answer);
        log_->clear();

        get_waypoints();

        EXPECT_TRUE(logged().startsWith(c.logged)) << logged().toStdString();
        EXPECT_EQ(logged().count(u'\n'), c.logged.count(u'\n') + (c.logged.endsWith(u'\n') ? 0 : 1));
        EXPECT_EQ(temporary_files(), QStringList());
        EXPECT_FALSE(QFile::exists(target));
    }
    EXPECT_EQ(dialogs_.calls_of(Kind::save_file).size(), 2u);
}

TEST_F(TransfersTest, AWaypointFileKeepsItsByteOrderMark) {
    const QString target = path(QStringLiteral("points.gpx"));
    dialogs_.answer_save(target);
    scenario({step("write-file-arg 4", "\xef\xbb\xbf<gpx><name>\xd0\xaf\xd0\xbc\xd0\xb0</name></gpx>\n"),
              step("stderr", "'Packet was not received correctly'\n")});

    get_waypoints();

    EXPECT_EQ(read_bytes(target), platform_text("\xef\xbb\xbf<gpx><name>Яма</name></gpx>\n"));
    EXPECT_EQ(logged(), QStringLiteral("Точки выгружены: ") + target +
                            QStringLiteral("\nПредупреждение pygarmin (пакет передан повторно): "
                                           "'Packet was not received correctly'\n"));
}

TEST_F(TransfersTest, AWaypointDownloadWithoutConverterOrPortStartsNothing) {
    path_.set(path(QStringLiteral("tmp")));
    get_waypoints();
    EXPECT_EQ(logged(), not_found + u'\n');
    EXPECT_EQ(temporary_files(), QStringList());

    log_->clear();
    set_port(QString());
    get_waypoints();
    EXPECT_EQ(logged(), QStringLiteral("Выберите COM-порт!\n"));
    EXPECT_TRUE(dialogs_.calls().empty());
}

// Track download

TEST_F(TransfersTest, TheTrackFileFormFollowsTheNamesEnding) {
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
    scenario({step("stdout", "")});
    get_tracks();
    EXPECT_EQ(read_bytes(target),
              QByteArray("\xef\xbb\xbftrack,segment,latitude,longitude,elevation,time\r\n"));

    QFile::remove(target);
    log_->clear();
    dialogs_.answer_save(target);
    scenario({step("stdout", "Track(index=1)\nTrkPoint(lat=1, lon=2)\n")});
    get_tracks();
    EXPECT_EQ(logged(), QStringLiteral("Ошибка выгрузки трека: вывод pygarmin не является документом GPX: "
                                       "not well-formed (invalid token) (строка 1, столбец 6)\n"));
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(TransfersTest, ATrackDownloadThatFailsWritesNoFile) {
    const QString target = path(QStringLiteral("track.gpx"));
    dialogs_.answer_save(QString());
    scenario({record_args()});
    get_tracks();
    EXPECT_EQ(logged(), QString());
    EXPECT_EQ(recorded_args(), QStringList{QStringLiteral("not started")});

    dialogs_.answer_save(target);
    scenario({step("stdout", "Track(...)\n"), step("stderr", progress_bar),
              step("stderr", "Output format garmin is not supported\n"), "exit 1"});
    get_tracks();
    EXPECT_EQ(logged(), QStringLiteral("Ошибка выгрузки трека: Output format garmin is not supported\n\n"));
    EXPECT_FALSE(QFile::exists(target));

    log_->clear();
    const QString unwritable = path(QStringLiteral("missing/track.gpx"));
    dialogs_.answer_save(unwritable);
    scenario({step("stdout", "<gpx/>")});
    get_tracks();
    EXPECT_TRUE(logged().startsWith(
        QStringLiteral("Ошибка выгрузки трека: Не удалось создать файл «%1»: ").arg(unwritable)))
        << logged().toStdString();

    log_->clear();
    dialogs_.answer_save(target);
    path_.set(path(QStringLiteral("tmp")));
    get_tracks();
    EXPECT_EQ(logged(), not_found + u'\n');
    EXPECT_FALSE(QFile::exists(target));
}

// Route upload

TEST_F(TransfersTest, ARouteIsSentWithTheFormatWordOfItsEnding) {
    const struct {
        const char* chosen;
        QStringList args_after_path; // empty: the converter must not start
        const char* logged;
    } cases[] = {
        {"route.gpx", {QStringLiteral("-t"), QStringLiteral("gpx")}, "Маршрут загружен: Маршрут \uFFFD\n"},
        {"route.xml", {QStringLiteral("-t"), QStringLiteral("xml")}, "Маршрут загружен: Маршрут \uFFFD\n"},
        {"ROUTE.GPX", {}, "Неподдерживаемый формат файла.\n"},
        {"route.gpx.bak", {}, "Неподдерживаемый формат файла.\n"},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        const QString chosen = *c.chosen ? path(QString::fromUtf8(c.chosen)) : QString();
        dialogs_.answer_open(chosen);
        QFile::remove(path(QStringLiteral("args.txt")));
        scenario({record_args(), step("stdout", "\xcc\xe0\xf0\xf8\xf0\xf3\xf2 \x98")});
        log_->clear();

        put_routes();

        EXPECT_EQ(logged(), QString::fromUtf8(c.logged));
        const QStringList expected_args = c.args_after_path.isEmpty()
                                              ? QStringList{QStringLiteral("not started")}
                                              : QStringList{QStringLiteral("-p"), QStringLiteral("COM 3"),
                                                            QStringLiteral("put-routes"), chosen} +
                                                    c.args_after_path;
        EXPECT_EQ(recorded_args(), expected_args);
    }
    EXPECT_EQ(dialogs_.calls().front().filters,
              (QList<FileFilter>{gpx_filter, {QStringLiteral("XML файл"), QStringLiteral("*.xml")}}));
}

TEST_F(TransfersTest, ARouteUploadFailureIsReadAsCodePage1251) {
    dialogs_.answer_open(path(QStringLiteral("route.gpx")));
    scenario({step("stderr", "\xce\xf8\xe8\xe1\xea\xe0 \x98\n"), "exit 1"});
    put_routes();
    EXPECT_EQ(logged(), QStringLiteral("Ошибка загрузки маршрута: Ошибка \uFFFD\n\n"));
}

TEST_F(TransfersTest, ARefusedRouteCommandNamesItsCause) {
    dialogs_.answer_open(path(QStringLiteral("route.xml")));
    const char* usage =
        "usage: pygarmin put-routes [-h] [-t {garmin,json,gpx}] [filename]\n"
        "pygarmin put-routes: error: argument -t/--format: invalid choice: 'xml' (choose from 'garmin', "
        "'json', 'gpx')\n";
    scenario({step("stderr", usage), "exit 2"});
    put_routes();
    EXPECT_EQ(logged(),
              QStringLiteral("Ошибка загрузки маршрута: pygarmin не принял команду: эта версия pygarmin "
                             "не поддерживает её аргументы.\n") +
                  QString::fromUtf8(usage) + u'\n');
}

// Waypoint upload

TEST_F(TransfersTest, WaypointsAreUploadedWithDecimalPointsAndTheirNamesKept) {
    const QString chosen = path(QStringLiteral("points.gpx"));
    const QByteArray original =
        "<gpx>\r\n<wpt lat=\"55,75\" lon=\"37,6\"><ele>12,5</ele>\r\n"
        "<name>Яма, 5 м</name><cmt>1,5</cmt><extensions><gpxx:Depth> 3,25 </gpxx:Depth>"
        "</extensions></wpt>\r\n</gpx>\r\n";
    write_bytes(chosen, original);
    dialogs_.answer_open(chosen);
    const QString sent = path(QStringLiteral("sent.gpx"));
    scenario({record_args(), "record-file-arg 4 " + sent.toStdString(), step("stderr", progress_bar)});

    put_waypoints();

    EXPECT_EQ(logged(), QStringLiteral("Точки загружены: ") + chosen + u'\n')
        << "the converter printed nothing";
    EXPECT_EQ(read_bytes(sent),
              platform_text("<gpx>\n<wpt lat=\"55.75\" lon=\"37.6\"><ele>12.5</ele>\n"
                            "<name>Яма, 5 м</name><cmt>1,5</cmt><extensions><gpxx:Depth> 3.25 "
                            "</gpxx:Depth></extensions></wpt>\n</gpx>\n"));
    EXPECT_EQ(recorded_args(),
              (QStringList{QStringLiteral("-p"), QStringLiteral("COM 3"), QStringLiteral("put-waypoints"),
                           temporary_argument(), QStringLiteral("-t"), QStringLiteral("gpx")}));
    EXPECT_EQ(read_bytes(chosen), original);
    EXPECT_EQ(temporary_files(), QStringList());
    EXPECT_EQ(dialogs_.calls().front().filters, QList<FileFilter>{gpx_filter});
}

TEST_F(TransfersTest, AWaypointUploadReportsItsFailures) {
    const QString chosen = path(QStringLiteral("points.gpx"));
    write_bytes(chosen, "<gpx/>");
    dialogs_.answer_open(chosen);
    scenario({step("stderr", progress_bar), step("stderr", "'Packet was not received correctly'\n"),
              step("stdout", "\xce\xea"), "exit 1"});
    put_waypoints();
    EXPECT_EQ(logged(), QStringLiteral("Ошибка загрузки точек: 'Packet was not received correctly'\n\n"));
    EXPECT_EQ(temporary_files(), QStringList());

    log_->clear();
    dialogs_.answer_open(chosen);
    scenario({step("stderr", progress_bar), step("stderr", "'Packet was not received correctly'\n")});
    put_waypoints();
    EXPECT_EQ(logged(), QStringLiteral("Точки загружены: ") + chosen +
                            QStringLiteral("\nПредупреждение pygarmin (пакет передан повторно): "
                                           "'Packet was not received correctly'\n"));

    log_->clear();
    dialogs_.answer_open(chosen);
    path_.set(path(QStringLiteral("tmp")));
    put_waypoints();
    EXPECT_EQ(logged(), not_found + u'\n');
    EXPECT_EQ(temporary_files(), QStringList());
}

TEST_F(TransfersTest, AWaypointFileThatIsNotUtf8IsNotSent) {
    const QString chosen = path(QStringLiteral("points.gpx"));
    write_bytes(chosen, "<name>\xdf\xec\xe0</name>");
    dialogs_.answer_open(chosen);
    scenario({record_args()});

    put_waypoints();

    EXPECT_TRUE(logged().startsWith(
        QStringLiteral("Ошибка при обработке файла: файл «%1» не является текстом в кодировке UTF-8")
            .arg(chosen)))
        << logged().toStdString();
    EXPECT_EQ(logged().count(u'\n'), 1);
    EXPECT_EQ(recorded_args(), QStringList{QStringLiteral("not started")});
    EXPECT_EQ(temporary_files(), QStringList());
}

TEST_F(TransfersTest, AWaypointFileThatCannotBeReadIsSentAsChosen) {
    const QString chosen = path(QStringLiteral("gone.gpx"));
    dialogs_.answer_open(chosen);
    scenario({record_args(), step("stdout", "ok")});

    put_waypoints();

    const QStringList lines = logged().split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(
        QStringLiteral("Ошибка при обработке файла: Не удалось открыть файл «%1»: ").arg(chosen)))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("Точки загружены: ok"));
    EXPECT_EQ(recorded_args().value(3), chosen);

    log_->clear();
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
    scenario({step("write-file-arg 4", "<gpx/>")});
    get_waypoints();
    EXPECT_EQ(
        logged(),
        QStringLiteral("Критическая ошибка: Не удалось записать файл «%1»: файл доступен только для чтения\n")
            .arg(read_only));
    EXPECT_EQ(read_bytes(read_only), QByteArray("old"));

#ifndef _WIN32
    const QString track = path(QStringLiteral("track.gpx"));
    const QString link = path(QStringLiteral("link.gpx"));
    write_bytes(track, "old");
    ASSERT_TRUE(QFile::link(QStringLiteral("track.gpx"), link));
    dialogs_.answer_save(link);
    scenario({step("stdout", "<gpx/>\n")});
    get_tracks();
    EXPECT_EQ(read_bytes(track), platform_text("<gpx/>\n"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
#endif
}

} // namespace
} // namespace orvenil::testing
