// "Карта для прибора…" in the map window: the dialog of the two ways, mkgmap off the UI thread with a busy
// bar, and the refusals that come before it runs.
#include "chart/chart_messages.h"
#include "chart/depth_chart.h"
#include "chart/img_file.h"
#include "contours/bowl_lake.h"
#include "gpx/file_io.h"
#include "sonar/ui/bottom_toolbar.h"
#include "sonar/ui/chart_dialog.h"
#include "sonar/ui/chart_export.h"
#include "sonar/ui/sonar_analyzer_frame.h"
#include "sonar/ui/sonar_map_window.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "ui/paths.h"
#include "ui/toggle_switch.h"
#include "ui/worker_pool.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvenil {
namespace {

namespace fs = std::filesystem;
using Kind = DialogCall::Kind;
using ::testing::HasSubstr;

// Upper limit for each wait, two minutes. The waits end as soon as their condition holds, so only
// a failing run takes this long.
constexpr int patience_ms = 120'000;

// A single file with the points of a bowl-shaped lake of 300 m radius. Its name matters: the
// suggested file name and the series name checked below both come from "ozero".
std::shared_ptr<const SonarTable> lake_table() {
    testing::BowlLake lake;
    lake.radius_m = 300.0;
    SonarTable table;
    table.files.push_back({"ozero.gpx", lake.points()});
    return std::make_shared<const SonarTable>(std::move(table));
}

// Chooses one of the two ways and presses OK, as a user would.
std::function<void(QDialog&)> choose(const char* way) {
    // The lambda keeps only the pointer, so the name must outlive it, as a string literal does.
    // The button is looked up by its Qt object name, not by its visible text.
    return [way](QDialog& dialog) {
        dialog.findChild<QRadioButton*>(way)->click();
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    };
}

// Opens the map window on the lake's depths and brings it to the state where a chart can be made:
// isobaths switched on, their computation finished and the chart action enabled.
class ChartWindowTest : public orvenil::testing::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        window.reset(SonarAnalyzerFrame::make_map_window(lake_table(), SonarMapValue::depth));
        // The unique_ptr owns the window; if closing it deleted it as well, it would be destroyed
        // twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->bottom_toolbar()->isobaths_switch()->click();
        // The wait keeps the event loop turning, so that results from the worker threads can reach
        // the window.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window->bottom_busy(); }, patience_ms));
        ASSERT_TRUE(window->bottom_toolbar()->chart_action()->isEnabled());
    }
    void TearDown() override {
        // The window goes first, then the pool is drained, and only then does the base class tear
        // down the temporary directory, so no job is left working in it.
        window.reset();
        EXPECT_TRUE(worker_pool().waitForDone(patience_ms));
        TempDirTest::TearDown();
    }

    std::unique_ptr<SonarMapWindow> window;
};

TEST_F(ChartWindowTest, ASeparateChartIsMadeInTheBackgroundWithABusyBar) {
    ScriptedDialogs dialogs;
    QStringList ways;
    // All answers are set before the action is triggered, because the dialogs open while trigger()
    // is still running.
    dialogs.answer_exec([&ways](QDialog& dialog) {
        for (const QRadioButton* button : dialog.findChildren<QRadioButton*>()) {
            ways << button->text();
        }
        choose("chart_separate")(dialog);
    });
    const fs::path out = dir_ / "озеро.img";
    dialogs.answer_save(qstring_from_path(out));
    // The spy has to be connected before the start, or it could miss the signal.
    QSignalSpy finished(window->chart_export(), &ChartExport::finished);

    window->bottom_toolbar()->chart_action()->trigger();

    // Checked before finished.wait() turns the event loop, while the job still counts as running.
    EXPECT_TRUE(window->chart_export()->busy());
    EXPECT_TRUE(window->chart_export()->progress()->isVisibleTo(window.get()));
    ASSERT_TRUE(finished.wait(patience_ms));
    EXPECT_FALSE(window->chart_export()->progress()->isVisibleTo(window.get()));
    EXPECT_EQ(ways, (QStringList{QStringLiteral("Отдельный файл карты"),
                                 QStringLiteral("Добавить к карте прибора (gmapsupp.img)")}));
    ASSERT_EQ(dialogs.calls_of(Kind::save_file).size(), 1u);
    EXPECT_EQ(dialogs.calls_of(Kind::save_file)[0].default_extension, QStringLiteral(".img"));
    // The suggestion is the input's name with the extension changed, ozero.gpx to ozero.img; the
    // scripted user saves under another name.
    EXPECT_EQ(dialogs.suggested_names(), std::vector<QString>{QStringLiteral("ozero.img")});
    const std::vector<DialogCall> messages = dialogs.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, Kind::information) << messages[0].text.toStdString();
    EXPECT_THAT(messages[0].text.toStdString(), HasSubstr("Карта для прибора записана"));

    // Reading the chart back shows that it is a real archive. Its series stays "ozero" although
    // the file is called озеро.img, so the name comes from the input and not from the target.
    const ImgArchive chart = read_img_file(out);
    const std::vector<MpsMap> maps = read_mps(chart.find("MAKEGMAP.MPS")->bytes).maps;
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0].family, depth_chart_family);
    EXPECT_EQ(maps[0].series, "ozero") << "named after the first input file";
}

TEST_F(ChartWindowTest, AFileThatCannotBeMergedOrAMissingMkgmapIsSaidBeforeAnythingRuns) {
    ScriptedDialogs dialogs;
    const fs::path empty = dir_ / "gmapsupp.img";
    // The device map to merge into exists but has no bytes, which has to be noticed before mkgmap
    // starts.
    write_file_atomically(empty, "");
    dialogs.answer_exec(choose("chart_merge"));
    dialogs.answer_open(qstring_from_path(empty));
    window->bottom_toolbar()->chart_action()->trigger();

    // PATH belongs to the whole process, so it is put back right after the second try. An ASSERT
    // between the two changes could leave the test early and keep the wrong PATH for the tests
    // after it.
    const QByteArray path = qgetenv("PATH");
    // The directory holds nothing but gmapsupp.img, so mkgmap can't be found there.
    qputenv("PATH", dir_.string().c_str());
    window->bottom_toolbar()->chart_action()->trigger();
    qputenv("PATH", path);

    EXPECT_FALSE(window->chart_export()->busy());
    EXPECT_TRUE(dialogs.calls_of(Kind::save_file).empty());
    EXPECT_EQ(dialogs.calls_of(Kind::exec).size(), 1u) << "without mkgmap the dialog is not even shown";
    const std::vector<DialogCall> messages = dialogs.messages();
    // One message per try, in order: a warning about the empty file, then an error about the
    // missing program.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].kind, Kind::warning);
    EXPECT_EQ(messages[0].text.toStdString(), chart_empty_file_text(empty.string()));
    EXPECT_EQ(messages[1].kind, Kind::error);
    EXPECT_EQ(messages[1].text.toStdString(), mkgmap_missing_text());
    // The one entry is gmapsupp.img itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "nothing written";
    EXPECT_EQ(read_file_bytes(empty), "");
}

} // namespace
} // namespace orvenil
