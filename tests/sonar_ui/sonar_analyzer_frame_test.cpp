// The sonar panel with its worker really running on scripted dialogs.
#include "sonar/ui/sonar_analyzer_frame.h"

#include "sonar/core/sonar_table.h"
#include "sonar/ui/bottom_toolbar.h"
#include "sonar/ui/depth_corrections_panel.h"
#include "sonar/ui/sonar_map_window.h"
#include "sonar_gpx_files.h"
#include "support/golden_file.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "ui/paths.h"
#include "ui/settings.h"
#include "ui/striped_progress_bar.h"
#include "ui/toggle_switch.h"
#include "ui/worker_pool.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvenil {
namespace {

using orvenil::testing::read_binary;
using orvenil::testing::write_sonar_gpx;
using orvenil::testing::write_text;
using Kind = DialogCall::Kind;

// An upper limit for a wait, not a delay: qWaitFor returns as soon as its condition holds, so a
// generous value costs time only when a test fails.
constexpr int worker_timeout_ms = 30000;

QString q(const std::filesystem::path& path) {
    return qstring_from_path(path);
}

// Gives each test a temporary folder, scripted answers for the dialogs and a panel that is really
// shown, so that its layout has real positions. A test queues the answers first and then acts on
// the panel, because the dialogs take their answers from the script while the panel is working.
class SonarPanelTest : public orvenil::testing::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        panel = std::make_unique<SonarAnalyzerFrame>();
        panel->resize(900, 600);
        panel->show();
    }
    void TearDown() override {
        // The panel is destroyed while the test's folder is still there; the folder's own teardown
        // comes after it.
        panel.reset();
        TempDirTest::TearDown();
    }

    // Looks a widget up by its Qt object name and type, so renaming a widget in the panel breaks
    // these tests. The failure message carries the name that was not found.
    template <typename T> T* child(const char* name) const {
        T* widget = panel->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    QString status() const { return child<QLabel>("status")->text(); }
    StripedProgressBar* progress() const { return child<StripedProgressBar>("progress"); }

    void choose(const std::vector<std::filesystem::path>& paths) {
        QStringList list;
        for (const auto& path : paths) {
            list << q(path);
        }
        // The answer must be queued before select(), which asks for the files at once.
        dialogs.answer_open_many(list);
        panel->select();
    }

    // Both buttons are asked because a run swaps them: start goes off and cancel on. They are
    // swapped back after the closing message box, so a true result means that box is done with
    // too.
    bool idle() const { return button("start")->isEnabled() && !button("cancel")->isEnabled(); }

    // Starts a run and waits until the panel is idle again (the worker's posts have all run).
    void run_to_end() {
        // start() returns while the worker is still running. qWaitFor keeps the event loop
        // turning, which the worker's posts need in order to reach the panel; a plain blocking
        // wait would hold them up until the timeout.
        panel->start();
        ASSERT_TRUE(QTest::qWaitFor([this] { return idle(); }, worker_timeout_ms));
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<SonarAnalyzerFrame> panel;
};

// Checks the layout by the distances between neighbours, not by fixed coordinates, because the
// heights depend on the font. QRect::bottom() and right() give the last pixel inside a rectangle,
// hence the + 1 and - 1 in the sums.
TEST_F(SonarPanelTest, WidgetsInTheirOrderAndLook) {
    QLabel* heading = child<QLabel>("heading");
    EXPECT_EQ(heading->text(), QStringLiteral("Анализ эхолота: глубина, температура, карта"));
    EXPECT_EQ(heading->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(heading->font().pointSize(), 12);
    EXPECT_TRUE(heading->font().bold());
    EXPECT_EQ(heading->y(), 10);
    // Centres are whole pixels, so an odd leftover width may put the heading one pixel to either
    // side.
    EXPECT_LE(std::abs(heading->geometry().center().x() - panel->width() / 2), 1);

    const struct {
        const char* name;
        const char* caption;
        const char* role;
        bool enabled;
    } buttons[] = {{"select", "Выбрать GPX", "primary", true},
                   {"start", "→ CSV", "success", true},
                   {"cancel", "Отмена", "danger", false},
                   {"plot", "Карта", "info", true}};
    // -1 means that no button has been seen yet, so the gap is checked from the second button on.
    int previous_right = -1;
    for (const auto& expected : buttons) {
        SCOPED_TRACE(expected.name);
        QPushButton* b = button(expected.name);
        EXPECT_EQ(b->text(), QString::fromUtf8(expected.caption));
        EXPECT_EQ(b->property("role").toString(), QLatin1String(expected.role));
        EXPECT_EQ(b->isEnabled(), expected.enabled);
        // For a heading whose last pixel row is 29, the buttons start at 29 + 1 + 10 + 10 = 50.
        EXPECT_EQ(b->y(), heading->geometry().bottom() + 1 + 10 + 10) << "10 px below the heading and above";
        if (previous_right >= 0) {
            // A button ending at pixel 179 and the next starting at 190 leave 190 - 179 - 1 = 10
            // free pixels, 5 from each.
            EXPECT_EQ(b->x() - previous_right - 1, 10) << "5 px beside each button";
        }
        previous_right = b->geometry().right();
    }
    const int row_left = button("select")->x();
    // Compares the free space left of the first button with that right of the last one;
    // previous_right holds the last button's edge after the loop.
    EXPECT_LE(std::abs(row_left - (panel->width() - 1 - previous_right)), 1) << "the row is centred";

    auto* toggle = child<ToggleSwitch>("use_temp");
    EXPECT_EQ(toggle->text(), QStringLiteral("Цвет: температура (иначе — глубина)"));
    EXPECT_TRUE(toggle->isChecked()) << "temperature at start";
    EXPECT_TRUE(panel->use_temp());
    EXPECT_EQ(toggle->y(), button("select")->geometry().bottom() + 1 + 10 + 5);

    auto* list = child<QListWidget>("files");
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(list->x(), 20);
    EXPECT_EQ(list->width(), panel->width() - 40);
    EXPECT_EQ(list->y(), toggle->geometry().bottom() + 1 + 5 + 5);
    // Room for at least six lines of text at the panel's starting height.
    EXPECT_GE(list->height(), 6 * list->fontMetrics().lineSpacing());

    QLabel* status_line = child<QLabel>("status");
    EXPECT_EQ(status_line->text(), QStringLiteral("Готово"));
    EXPECT_TRUE(status_line->alignment() & Qt::AlignLeft);
    EXPECT_EQ(status_line->x(), 20);
    EXPECT_EQ(status_line->y(), list->geometry().bottom() + 1 + 5);

    StripedProgressBar* bar = progress();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(bar->x(), 20);
    EXPECT_EQ(bar->width(), panel->width() - 40);
    EXPECT_EQ(bar->y(), status_line->geometry().bottom() + 1 + 5);
    EXPECT_EQ(bar->geometry().bottom() + 1, panel->height() - 10);

    const int list_height = list->height();
    panel->resize(900, 800);
    // The new size reaches the children through posted layout events, so they have to run before
    // the height is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(list->height(), list_height + 200) << "the file list takes the room the panel gains";
}

// The refusal happens inside start() itself, before any worker is involved, so there is nothing to
// wait for here.
TEST_F(SonarPanelTest, StartWithoutFilesWarnsAndStartsNothing) {
    panel->start();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].kind, Kind::warning);
    EXPECT_EQ(dialogs.messages()[0].title, QStringLiteral("Ошибка"));
    EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("Выберите GPX-файлы!"));
    EXPECT_TRUE(idle());
    EXPECT_EQ(status(), QStringLiteral("Готово"));
}

// Follows one run from choosing the files to the saved table, checking the panel at three moments:
// just after start(), while the success box is open, and after the run.
TEST_F(SonarPanelTest, TwoFilesOfTenAndFifteenPointsAreJoinedIntoOneTableAndSaved) {
    const auto a = write_sonar_gpx(dir_ / "a.gpx", 10);
    // A name with a space and Cyrillic letters, so the path has to survive the trip through
    // QString, the list and the table.
    const auto b = write_sonar_gpx(dir_ / "Озеро б.gpx", 15);
    choose({a, b});
    ASSERT_EQ(dialogs.calls_of(Kind::open_files).size(), 1u);
    EXPECT_EQ(dialogs.calls_of(Kind::open_files)[0].filters,
              (QList<FileFilter>{{QStringLiteral("GPX files"), QStringLiteral("*.gpx")}}));
    auto* list = child<QListWidget>("files");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("a.gpx"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Озеро б.gpx"));

    const auto out = dir_ / "таблица.csv";
    dialogs.answer_save(q(out));
    QString status_while_open;
    // Starts as true so that the check below also fails if no message box ever opens.
    bool idle_while_open = true;
    // The state behind the open box is gone once the run has ended, so it is recorded from inside
    // the box.
    dialogs.while_message_open([&](const DialogCall&) {
        status_while_open = status();
        idle_while_open = idle();
    });

    panel->start();
    // The event loop has not run since start() returned, so these checks see what start() itself
    // set and none of the worker's progress.
    EXPECT_FALSE(button("start")->isEnabled());
    EXPECT_FALSE(button("select")->isEnabled());
    EXPECT_TRUE(button("cancel")->isEnabled());
    EXPECT_TRUE(button("plot")->isEnabled());
    EXPECT_EQ(status(), QStringLiteral("Обработка..."));
    // The bar counts files, not points.
    EXPECT_EQ(progress()->maximum(), 2);
    EXPECT_EQ(progress()->value(), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return idle(); }, worker_timeout_ms));

    ASSERT_EQ(dialogs.calls_of(Kind::save_file).size(), 1u);
    EXPECT_EQ(dialogs.calls_of(Kind::save_file)[0].filters,
              (QList<FileFilter>{{QStringLiteral("CSV"), QStringLiteral("*.csv")}}));
    EXPECT_EQ(dialogs.calls_of(Kind::save_file)[0].default_extension, QStringLiteral(".csv"));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].kind, Kind::information);
    EXPECT_EQ(dialogs.messages()[0].title, QStringLiteral("Успех"));
    EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("Успешно: 25 точек из 2 файлов"));
    EXPECT_EQ(status_while_open, QStringLiteral("Успешно: 25 точек из 2 файлов"));
    EXPECT_FALSE(idle_while_open) << "the buttons are reset after the box is closed";
    EXPECT_EQ(status(), QStringLiteral("Готово"));
    EXPECT_EQ(progress()->value(), 2) << "the bar keeps its value";

    ASSERT_NE(panel->current_table(), nullptr);
    EXPECT_EQ(panel->current_table()->row_count(), 25u);
    const std::string bytes = read_binary(out);
    // The UTF-8 byte order mark, three bytes ahead of the header.
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    // With the newline at position n, the header from byte 3 up to and including it is n - 2 bytes
    // long, so the line ending is compared as well.
    EXPECT_EQ(bytes.substr(3, bytes.find('\n') - 2),
              "name,latitude,longitude,depth,temperature,type,source_file\r\n");
    // The very file orvenil-convert sonar-csv writes for the same inputs.
    const auto expected = dir_ / "expected.csv";
    std::vector<SonarFileTable> tables;
    tables.push_back(parse_sonar_gpx(a));
    tables.push_back(parse_sonar_gpx(b));
    write_sonar_csv(join_sonar_tables(std::move(tables)), expected);
    EXPECT_EQ(bytes, read_binary(expected));
}

// A first good run leaves a table to compare with. Each case then puts a bad file between two good
// ones: the file before it moves the bar to 1, and the one after it would move it further if the
// run went on.
TEST_F(SonarPanelTest, AFailingFileStopsTheRunAndKeepsThePreviousTable) {
    const auto good = write_sonar_gpx(dir_ / "good.gpx", 3);
    choose({good});
    dialogs.answer_save(q(dir_ / "first.csv"));
    run_to_end();
    const std::shared_ptr<const SonarTable> previous = panel->current_table();
    ASSERT_NE(previous, nullptr);

    // A well-formed GPX file with an empty track, so it opens and parses but yields no points. The
    // other case names a file that is never written.
    write_text(dir_ / "empty.gpx", orvenil::testing::sonar_gpx_text({}));
    const struct {
        const char* file;
        const char* reason_start;
    } cases[] = {
        {"empty.gpx", "Не удалось извлечь данные из GPX-файла"},
        {"vanished.gpx", "Не удалось открыть файл"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto second = write_sonar_gpx(dir_ / "second.gpx", 4);
        choose({good, dir_ / c.file, second});
        const std::size_t messages_before = dialogs.messages().size();
        run_to_end();

        ASSERT_EQ(dialogs.messages().size(), messages_before + 1);
        const DialogCall box = dialogs.messages().back();
        EXPECT_EQ(box.kind, Kind::error);
        EXPECT_EQ(box.title, QStringLiteral("Ошибка"));
        // The box names the file on its first line. The reason is compared only by its beginning,
        // leaving the rest of the text free.
        EXPECT_TRUE(
            box.text.startsWith(QString::fromUtf8(c.file) + ":\n" + QString::fromUtf8(c.reason_start)))
            << box.text.toStdString();
        // The one save dialog is that of the first, good run.
        EXPECT_EQ(dialogs.calls_of(Kind::save_file).size(), 1u) << "nothing is saved";
        // Compares the pointers: the panel must still hold the very same table, not an equal one
        // built again.
        EXPECT_EQ(panel->current_table(), previous);
        EXPECT_EQ(progress()->value(), 1) << "the third file was never read";
        EXPECT_EQ(status(), QStringLiteral("Готово"));
    }
}

// The table is kept whatever becomes of the save dialog, so the map can be drawn from a run whose
// CSV was never written.
TEST_F(SonarPanelTest, ACancelledSaveDialogWritesNothingButTheMapDrawsTheNewTable) {
    choose({write_sonar_gpx(dir_ / "a.gpx", 10), write_sonar_gpx(dir_ / "b.gpx", 15)});
    // An empty path is what the dialog gives when it is cancelled.
    dialogs.answer_save(QString());
    run_to_end();

    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(status(), QStringLiteral("Готово"));
    // The folder held just the two GPX inputs, so a file with another extension would have come
    // from the run.
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        EXPECT_EQ(entry.path().extension(), ".gpx") << "written: " << entry.path();
    }
    ASSERT_NE(panel->current_table(), nullptr);
    EXPECT_EQ(panel->current_table()->row_count(), 25u);

    button("plot")->click();
    ASSERT_EQ(panel->map_windows().size(), 1u);
    SonarMapWindow* map = panel->map_windows()[0];
    EXPECT_EQ(map->data().size(), 25u);
    // The toggle has not been touched and starts on temperature.
    EXPECT_EQ(map->data().value_kind, SonarMapValue::temperature);
    EXPECT_TRUE(map->isVisible());
}

// Presses the map button in three states: with no table, with a table lacking the chosen column,
// and with the column there. The first two give a message and no window.
TEST_F(SonarPanelTest, TheMapTakesItsColumnFromTheToggleAndEachPressOpensAWindow) {
    button("plot")->click();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].kind, Kind::warning);
    EXPECT_EQ(dialogs.messages()[0].title, QStringLiteral("Ошибка"));
    EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("Сначала обработайте файлы!"));
    EXPECT_TRUE(panel->map_windows().empty());

    const auto depths = dir_ / "depths.gpx";
    // Points without a temperature get no temperature element at all in the file, so the table has
    // depths only.
    write_text(depths, orvenil::testing::sonar_gpx_text(
                           {{56.0, 37.5, 3.0, std::nullopt}, {56.1, 37.6, 4.0, std::nullopt}}));
    choose({depths});
    dialogs.answer_save(QString());
    run_to_end();

    button("plot")->click();
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(dialogs.messages()[1].kind, Kind::information);
    EXPECT_EQ(dialogs.messages()[1].title, QStringLiteral("Информация"));
    EXPECT_EQ(dialogs.messages()[1].text, QStringLiteral("Нет данных температуры"));
    EXPECT_TRUE(panel->map_windows().empty());

    auto* toggle = child<ToggleSwitch>("use_temp");
    // Switches from temperature to depth, the column this file does have.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(5, toggle->height() / 2));
    EXPECT_FALSE(panel->use_temp());
    button("plot")->click();
    button("plot")->click();
    EXPECT_EQ(dialogs.messages().size(), 2u);
    ASSERT_EQ(panel->map_windows().size(), 2u);
    EXPECT_NE(panel->map_windows()[0], panel->map_windows()[1]);
    for (SonarMapWindow* map : panel->map_windows()) {
        EXPECT_EQ(map->windowTitle(), QStringLiteral("Карта глубины"));
        EXPECT_EQ(map->data().value, (std::vector<double>{3.0, 4.0}));
        EXPECT_EQ(map->parent(), nullptr) << "a window of its own beside the main window";
        // With this attribute off, a map left open does not keep the application running after the
        // main window is closed.
        EXPECT_FALSE(map->testAttribute(Qt::WA_QuitOnClose));
    }

    // A QPointer turns null when its object is destroyed, so it can be asked about the window
    // after the close.
    QPointer<SonarMapWindow> closed = panel->map_windows()[0];
    closed->close();
    // The closed window is deleted through a deferred-delete event, so that event is delivered by
    // hand before looking.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull()) << "a closed map frees its points";
    EXPECT_EQ(panel->map_windows().size(), 1u);

    QPointer<SonarMapWindow> open = panel->map_windows()[0];
    panel.reset();
    EXPECT_TRUE(open.isNull()) << "the panel's maps go with it";
}

#ifndef _WIN32
// The worker blocks on a named pipe until the test writes the file's text into it: a file the worker is
// reading at a moment the test chooses.
class HeldFile {
public:
    // Opening a named pipe for reading blocks until someone opens it for writing, which is what
    // holds the worker.
    explicit HeldFile(std::filesystem::path path) : path_(std::move(path)) {
        EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    }
    // A test that stops early at an ASSERT still lets the worker go; otherwise it would stay
    // blocked on the pipe.
    ~HeldFile() { release(); }
    const std::filesystem::path& path() const { return path_; }

    // Gives the reader the file's text (waiting until it opens the pipe) and the end of the file.
    void release() {
        // A second release must do nothing: with the reader gone, opening the pipe for writing
        // would wait without end.
        if (released_) {
            return;
        }
        released_ = true;
        // Opening for writing blocks in turn until the reader is there. The join makes release()
        // return only after the text is written and the pipe closed, though the worker may still
        // be parsing it.
        std::thread writer([this] {
            const int fd = ::open(path_.c_str(), O_WRONLY);
            const std::string text = orvenil::testing::sonar_gpx_text({{56.0, 37.5, 2.0, 11.0}});
            EXPECT_EQ(::write(fd, text.data(), text.size()), ssize_t(text.size()));
            ::close(fd);
        });
        writer.join();
    }

private:
    std::filesystem::path path_;
    bool released_ = false;
};

// The order matters: the cancel comes while the worker is held inside the third file, and only
// then is the file released. Released first, the worker could have gone on to the missing fourth
// file before the cancel.
TEST_F(SonarPanelTest, CancellingDuringTheThirdOfFiveFilesLetsItFinishAndReadsNoMore) {
    HeldFile third(dir_ / "c.gpx");
    // The fourth and fifth do not exist: reading them would end in an error box, not in the cancel.
    choose({write_sonar_gpx(dir_ / "a.gpx", 2), write_sonar_gpx(dir_ / "b.gpx", 2), third.path(),
            dir_ / "d.gpx", dir_ / "e.gpx"});
    panel->start();
    // This status is the sign that the worker has reached the held file; the two before it are
    // already counted in the bar.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return status() == QStringLiteral("Файл 3/5: c.gpx"); }, worker_timeout_ms));
    EXPECT_EQ(progress()->value(), 2);

    panel->cancel();
    EXPECT_EQ(status(), QStringLiteral("Отмена..."));
    third.release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return idle(); }, worker_timeout_ms));

    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].kind, Kind::information);
    EXPECT_EQ(dialogs.messages()[0].title, QStringLiteral("Отмена"));
    EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("Обработка прервана."));
    EXPECT_EQ(progress()->value(), 3) << "the third file was read to its end";
    EXPECT_TRUE(dialogs.calls_of(Kind::save_file).empty());
    EXPECT_EQ(panel->current_table(), nullptr);
    EXPECT_EQ(status(), QStringLiteral("Готово"));
}

// Destroys the panel while its worker is held inside a file, then lets the run end. With a single
// good file, a run that still reached its panel would go on to ask where to save, so the absence
// of that dialog is the check.
TEST_F(SonarPanelTest, AWorkerWhosePanelIsGoneChangesNothing) {
    HeldFile held(dir_ / "held.gpx");
    choose({held.path()});
    panel->start();
    ASSERT_TRUE(QTest::qWaitFor([this] { return status() == QStringLiteral("Файл 1/1: held.gpx"); },
                                worker_timeout_ms));
    panel.reset();
    held.release();
    // idle() cannot be used with the panel gone, so the test waits for the pool itself.
    ASSERT_TRUE(worker_pool().waitForDone(worker_timeout_ms)) << "the run has ended";
    // Whatever the run reported last is in the queue now; none of it may reach a panel.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.calls_of(Kind::save_file).empty());
}
#endif

} // namespace
} // namespace orvenil

namespace orvenil {
namespace {

// Sends a drop of `data` onto the list's viewport; gives whether the list took it.
bool drop_on(QListWidget& list, const QMimeData& data) {
    // Qt delivers the drag events of a scrolling view to its viewport, not to the view, so both
    // events are sent there.
    const QPoint middle = list.viewport()->rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &enter);
    // As in a real drag, a refused enter means that no drop follows.
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent event(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &event);
    return event.isAccepted();
}

QStringList lines(const QListWidget& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i) {
        texts << list.item(i)->text();
    }
    return texts;
}

// Covers the ways a list changes: choosing replaces it, dropping adds to it, and Delete or the
// menu action removes the selected rows. After each step the visible lines, and in several places
// panel->files() too, must agree.
TEST_F(SonarPanelTest, DroppedGpxFilesJoinTheListAndSelectedOnesLeaveIt) {
    const auto a = write_sonar_gpx(dir_ / "a.gpx", 10);
    const auto b = write_sonar_gpx(dir_ / "b.gpx", 15);
    // The extension in capitals must be accepted as well.
    const auto c = write_sonar_gpx(dir_ / "C.GPX", 1);
    write_text(dir_ / "notes.txt", "x");
    choose({a});
    EXPECT_EQ(dialogs.calls_of(Kind::open_files).at(0).place, QStringLiteral("sonar_files"));
    auto* list = child<QListWidget>("files");

    // Text that merely looks like a file name carries no URLs, so the list refuses it.
    QMimeData text_only;
    text_only.setText(QStringLiteral("a.gpx"));
    EXPECT_FALSE(drop_on(*list, text_only)) << "nothing to add";
    QMimeData files;
    // Of the four, notes.txt is not a GPX file and a.gpx is already listed, which leaves b.gpx and
    // C.GPX to be added.
    files.setUrls({QUrl::fromLocalFile(q(b)), QUrl::fromLocalFile(q(dir_ / "notes.txt")),
                   QUrl::fromLocalFile(q(a)), QUrl::fromLocalFile(q(c))});
    EXPECT_TRUE(drop_on(*list, files));
    EXPECT_EQ(lines(*list), QStringList({"a.gpx", "b.gpx", "C.GPX"})) << "added at the end, each file once";
    EXPECT_EQ(panel->files(), (std::vector<std::filesystem::path>{a, b, c}));

    // Two rows that are not neighbours: removing the first moves the other up, so a removal by
    // stale row numbers would take the wrong file or miss one.
    list->item(0)->setSelected(true);
    list->item(2)->setSelected(true);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(lines(*list), QStringList({"b.gpx"}));
    EXPECT_EQ(panel->files(), (std::vector<std::filesystem::path>{b}));

    // Under this policy the list's own actions make up its context menu, so triggering the action
    // stands for choosing the menu entry.
    EXPECT_EQ(list->contextMenuPolicy(), Qt::ActionsContextMenu);
    ASSERT_EQ(list->actions().size(), 1);
    QAction* removal = list->actions().at(0);
    EXPECT_EQ(removal->text(), QStringLiteral("Удалить из списка"));
    removal->trigger();
    EXPECT_EQ(lines(*list), QStringList({"b.gpx"})) << "nothing selected, nothing removed";

    // b.gpx is still listed, so the drop adds a.gpx and C.GPX after it: 15 + 10 + 1 = 26 points.
    EXPECT_TRUE(drop_on(*list, files));
    dialogs.answer_save(QString());
    run_to_end();
    ASSERT_NE(panel->current_table(), nullptr);
    EXPECT_EQ(panel->current_table()->row_count(), 26u) << "the dropped files are read in list order";

    list->selectAll();
    removal->trigger();
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(panel->files().empty());
    choose({a});
    EXPECT_EQ(lines(*list), QStringList({"a.gpx"})) << "\"Выбрать GPX\" chooses the list";
}

// Starts each test with empty settings and a processed table of two points, with the toggle on
// depth. The points have no temperature, so with the toggle left alone the map button would give a
// message instead of a window.
class SonarMapPlacementTest : public SonarPanelTest {
protected:
    void SetUp() override {
        SonarPanelTest::SetUp();
        // Maps store their size and lake-bottom settings here, so what an earlier test left would
        // change the defaults this one sees.
        open_settings()->clear();
        const auto depths = dir_ / "depths.gpx";
        write_text(depths, orvenil::testing::sonar_gpx_text(
                               {{56.0, 37.5, 3.0, std::nullopt}, {56.1, 37.6, 4.0, std::nullopt}}));
        choose({depths});
        dialogs.answer_save(QString());
        run_to_end();
        auto* toggle = child<ToggleSwitch>("use_temp");
        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(5, toggle->height() / 2));
    }
    void TearDown() override {
        open_settings()->clear();
        SonarPanelTest::TearDown();
    }

    // A new window is appended to the panel's list, so the last entry is the one just opened even
    // if earlier maps are still there.
    SonarMapWindow* open_map() {
        button("plot")->click();
        EXPECT_FALSE(panel->map_windows().empty());
        return panel->map_windows().empty() ? nullptr : panel->map_windows().back();
    }
};

TEST_F(SonarMapPlacementTest, TheMapOpensOverTheMainWindowAndEscapeClosesIt) {
    // The size has to be stored before the map opens, as it is read at opening.
    open_settings()->setValue(QStringLiteral("map_window/size"), QSize(400, 300));
    panel->setGeometry(300, 200, 450, 350);
    QPointer<SonarMapWindow> map = open_map();
    ASSERT_NE(map, nullptr);
    // The frame's position is dependable only once the window system has really shown the window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(map));
    EXPECT_EQ(map->size(), QSize(400, 300));
    // The tolerance leaves room for the title bar and borders, since the map's frame is compared
    // with the panel's area without one.
    EXPECT_LE((map->frameGeometry().center() - panel->geometry().center()).manhattanLength(), 20)
        << "the map stands over the middle of the main window";

    map->activateWindow();
    QTest::keyClick(map, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(map.isNull()) << "Escape closes the map";
}

// A map still open when the program ends (its panel goes with the main window) remembers as a closed one.
TEST_F(SonarMapPlacementTest, AMapOpenWhenThePanelGoesRemembersItsSize) {
    SonarMapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    map->resize(530, 420);
    // The map is destroyed here without a close() of its own, and its size must be stored all the
    // same.
    panel.reset();
    EXPECT_EQ(open_settings()->value(QStringLiteral("map_window/size")).toSize(), QSize(530, 420));
}

// Opens three maps in turn. The first gives the defaults and stores changed values on closing, the
// second must start with those values, and the third meets stored values it cannot use and must
// fall back to the defaults.
TEST_F(SonarMapPlacementTest, TheNextMapStartsWithTheSizeAndLakeBottomSettingsOfTheLastOneClosed) {
    SonarMapWindow* first = open_map();
    ASSERT_NE(first, nullptr);
    // Read before anything is changed; with the settings empty, these are the window's own
    // defaults, needed again for the third map.
    const int default_interval = first->bottom_toolbar()->interval_box()->currentIndex();
    const int default_gap = first->bottom_toolbar()->gap_box()->value();
    const double default_offset = first->depth_corrections()->offset_box()->value();
    first->resize(520, 410);
    first->bottom_toolbar()->interval_box()->setCurrentIndex(2);
    first->bottom_toolbar()->gap_box()->setValue(120);
    first->depth_corrections()->offset_box()->setValue(0.5);
    first->close();

    SonarMapWindow* second = open_map();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->size(), QSize(520, 410));
    EXPECT_EQ(second->bottom_toolbar()->interval_box()->currentIndex(), 2);
    EXPECT_EQ(second->bottom_toolbar()->gap_box()->value(), 120);
    EXPECT_EQ(second->depth_corrections()->offset_box()->value(), 0.5);
    // The restored value must reach the settings used for the calculation, not just the box that
    // shows it.
    EXPECT_EQ(second->bottom_settings().largest_gap_m, 120);
    // Closed before the settings are spoilt below, since closing stores this window's values and
    // would overwrite them.
    second->close();

    // Values that make no sense leave the window's own defaults.
    const std::unique_ptr<QSettings> settings = open_settings();
    settings->setValue(QStringLiteral("map_window/size"), QStringLiteral("banana"));
    // Covers different kinds of bad value: text in place of a size or number, a choice past the
    // end of the list, and an offset far out of range.
    settings->setValue(QStringLiteral("lake_bottom/interval_choice"), 99);
    settings->setValue(QStringLiteral("lake_bottom/largest_gap_m"), QStringLiteral("nan"));
    settings->setValue(QStringLiteral("lake_bottom/transducer_offset_m"), 1e9);
    // Writes the values out now, so that the separate QSettings object the map opens can see them.
    settings->sync();
    SonarMapWindow* third = open_map();
    ASSERT_NE(third, nullptr);
    // Without a usable stored size the window takes its size hint, cut down to the free area of
    // the screen if that is smaller.
    EXPECT_EQ(third->size(),
              third->sizeHint().boundedTo(QGuiApplication::primaryScreen()->availableGeometry().size()));
    EXPECT_EQ(third->bottom_toolbar()->interval_box()->currentIndex(), default_interval);
    EXPECT_EQ(third->bottom_toolbar()->gap_box()->value(), default_gap);
    EXPECT_EQ(third->depth_corrections()->offset_box()->value(), default_offset);
}

} // namespace
} // namespace orvenil
