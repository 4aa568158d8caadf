// The corrections table's estimates of the files' levels where their tracks cross: what it shows, what it
// warns of and what "Подобрать уровни" does; and the estimates of a sonar table's files by name.
#include "sonar/ui/depth_corrections_panel.h"

#include "contours/bowl_lake.h"
#include "sonar/ui/table_levels.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace orvenil {
namespace {

using testing::BowlLake;

// The second column of the panel and the warnings name files by these strings. Two of them end in
// the same Current.gpx, so a text that dropped the folder could not tell them apart. A position
// here is also the row in the panel and the index into CrossoverLevels.files.
const std::vector<std::string> three_files = {"2023/Current.gpx", "2024/Current.gpx", "пруд.gpx"};

TEST(DepthCorrectionsPanel, ShowsEachFilesEstimateWarnsOfDisagreementsAndFitsTheLevels) {
    const struct {
        const char* name;
        CrossoverLevels levels;
        std::vector<QString> shown;
        QString warning; // empty: none shown
        bool can_fit;
        std::vector<double> fitted; // the boxes after "Подобрать уровни", from 0.5, 0 and -0.25
    } cases[] = {
        {"two files 1.5 m apart, one meeting neither",
         {{{0.75, 12}, {-0.75, 12}, {0.0, 0}}, {{0, 1, 1.5, 12}}, {}},
         {QStringLiteral("0,75 м (12)"), QStringLiteral("-0,75 м (12)"), QStringLiteral("—")},
         QStringLiteral("Уровни файлов «2023/Current.gpx» и «2024/Current.gpx» расходятся на 1,5 м (по 12 "
                        "пересечениям), глубже в «2024/Current.gpx»"),
         true,
         {1.25, -0.75, -0.25}},
        {"three at one level",
         {{{0.001, 40}, {-0.004, 30}, {0.003, 10}}, {}, {}},
         {QStringLiteral("0 м (40)"), QStringLiteral("0 м (30)"), QStringLiteral("0 м (10)")},
         QString(),
         true,
         {0.5, 0.0, -0.25}},
        {"files that never meet",
         {{{0.0, 0}, {0.0, 0}, {0.0, 0}}, {}, {}},
         {QStringLiteral("—"), QStringLiteral("—"), QStringLiteral("—")},
         QString(),
         false,
         {0.5, 0.0, -0.25}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        DepthCorrectionsPanel panel(three_files);
        const std::vector<double> before = {0.5, 0.0, -0.25};
        for (int row = 0; row < 3; ++row) {
            panel.level_box(row)->setValue(before[std::size_t(row)]);
        }
        // The spy is made after the starting levels are set, so the signals of those setValue
        // calls are not counted below.
        QSignalSpy changes(&panel, &DepthCorrectionsPanel::changed);

        panel.show_level_estimates(test.levels);

        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(panel.level_table()->item(row, 2)->text(), test.shown[std::size_t(row)]) << row;
        }
        // The panel itself is never shown, so isVisible() would be false for the label in all
        // cases. isVisibleTo asks whether it would show along with the panel.
        EXPECT_EQ(panel.level_warning()->isVisibleTo(&panel), !test.warning.isEmpty());
        EXPECT_EQ(panel.level_warning()->text(), test.warning);
        ASSERT_EQ(panel.fit_levels_button()->isEnabled(), test.can_fit);
        if (!test.can_fit) {
            continue;
        }
        panel.fit_levels_button()->click();
        for (int row = 0; row < 3; ++row) {
            EXPECT_DOUBLE_EQ(panel.level_box(row)->value(), test.fitted[std::size_t(row)]) << row;
        }
        // Also expected in the case where fitting leaves the values unchanged.
        EXPECT_EQ(changes.count(), 1) << "all the boxes are one change";
        EXPECT_FALSE(panel.fit_levels_button()->isEnabled()) << "the estimates shown are of the old levels";
    }
}

TEST(DepthCorrectionsPanel, AnEstimateNamesItsFileAndCrossingsOnHover) {
    DepthCorrectionsPanel panel(three_files);

    // With 21 crossings the tooltip needs the singular пересечению, unlike the 12 of the test
    // above, which takes пересечениям.
    panel.show_level_estimates({{{0.75, 21}, {-0.75, 21}, {0.0, 0}}, {}, {}});

    EXPECT_EQ(panel.level_table()->horizontalHeaderItem(2)->text(), QStringLiteral("По пересечениям"));
    EXPECT_EQ(panel.level_table()->item(1, 2)->toolTip(),
              QStringLiteral(
                  "Поправка уровня для «2024/Current.gpx» по пересечениям: -0,75 м (по 21 пересечению)"));
    EXPECT_EQ(panel.level_table()->item(2, 2)->toolTip(),
              QStringLiteral("Дорожки файла не пересекаются с дорожками других файлов"));
}

// The names are given in another order than the table's blocks, and the results follow the names:
// index 0 is b.gpx, 1 is a.gpx, 2 is c.gpx. The 1.5 m between the two crossing files is shared
// equally, so b.gpx is corrected by -0.75 and a.gpx by +0.75.
TEST(TableLevels, TheBlocksOfOneNameAreOneFile) {
    BowlLake lake;
    lake.radius_m = 200.0;
    const std::vector<PointRecord> south = lake.points([](double y) { return y < 0.0; });
    const std::vector<PointRecord> north = lake.points([](double y) { return y > 0.0; });
    const std::vector<PointRecord> across = lake.north_south_points(1.5);
    SonarTable table;
    // The two halves of a.gpx are kept apart by b.gpx, so they can be joined by name but not by
    // being neighbours.
    table.files.push_back({"a.gpx", south});
    table.files.push_back({"b.gpx", across});
    table.files.push_back({"a.gpx", north});
    table.files.push_back({"c.gpx", {}});

    const CrossoverLevels levels = table_levels(table, {"b.gpx", "a.gpx", "c.gpx"}, BottomSettings{});

    ASSERT_EQ(levels.files.size(), 3u);
    EXPECT_NEAR(levels.files[0].correction_m, -0.75, 0.05);
    EXPECT_NEAR(levels.files[1].correction_m, 0.75, 0.05);
    EXPECT_EQ(levels.files[2].crossings, 0u);
    // A crossing between two files counts once for each of them, and c.gpx has no points to add
    // any.
    EXPECT_EQ(levels.files[0].crossings, levels.files[1].crossings);
    ASSERT_EQ(levels.disagreements.size(), 1u) << "b.gpx against both blocks of a.gpx is one pair";
    EXPECT_EQ(levels.disagreements[0].first_file, 0u);
    EXPECT_EQ(levels.disagreements[0].second_file, 1u);
    // The difference is the second file's reading less the first's, so it is negative when the
    // second, here a.gpx, is the shallower.
    EXPECT_NEAR(levels.disagreements[0].difference_m, -1.5, 0.05) << "a.gpx reads shallower than b.gpx";
}

} // namespace
} // namespace orvenil
