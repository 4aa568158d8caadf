// The manual point dialog, opened from the route editor as the user opens it.
#include "route/ui/add_point_dialog.h"

#include "route_ui/route_editor_fixture.h"
#include "support/golden_file.h"
#include "ui/paths.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace orvenil {
namespace {

using Kind = DialogCall::Kind;
using orvenil::testing::dialog_button;
using orvenil::testing::entry;
using orvenil::testing::focused;
using orvenil::testing::read_binary;
using orvenil::testing::RouteEditorTest;
using orvenil::testing::type_point;
using orvenil::testing::TypedPoint;

// Each test queues a script for the dialog first and triggers the dialog afterwards; the script
// runs inside that dialog, and the frame's points and the recorded messages are checked once it
// has closed.
class AddPointDialogTest : public RouteEditorTest {
protected:
    // Opens the dialog from "Добавить вручную" and hands it to `script`, which must close it.
    void open_dialog(std::function<void(QDialog&)> script) {
        // Queued before the click, because the click returns only after the dialog is closed. For
        // the same reason scripts may capture a test's locals by reference.
        scripted.answer_exec(std::move(script));
        button("add_point_manually").click();
    }
};

// The format has a fixed width and runs from year to second, so comparing two results as strings
// orders them in time: "2026-05-01T06:30:00Z" sorts before "2026-05-01T06:30:01Z". The range check
// on e_time relies on this.
QString utc_now() {
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

TEST_F(AddPointDialogTest, OpensCentredOverThePanelReadyForTyping) {
    // The panel with a strip below it, as in the main window: the dialog centres on the panel, not the
    // window.
    QWidget window;
    // The layout makes the window the parent of the panel and the strip, so both are destroyed
    // with the window at the end of the test.
    auto* layout = new QVBoxLayout(&window);
    auto* panel = new RouteEditorFrame;
    layout->addWidget(panel, 1);
    auto* strip = new QLabel(QStringLiteral("log"));
    // The strip moves the panel's centre about 75 px above the window's, so a dialog centred on
    // the window would miss the 1 px tolerance below by far.
    strip->setFixedHeight(150);
    layout->addWidget(strip);
    window.setGeometry(30, 20, 700, 560);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // One time is taken before opening and one inside the dialog. The prefilled time must lie
    // between them, so the check holds even if the second changes while the dialog opens.
    const QString before_open = utc_now();
    QString after_open;
    scripted.answer_exec([&](QDialog& dialog) {
        after_open = utc_now();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Добавить точку вручную"));
        EXPECT_TRUE(dialog.isModal());
        const QPoint panel_centre = QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size()).center();
        // Centres are whole pixels, so odd and even sizes may leave them one pixel apart.
        EXPECT_LE((dialog.frameGeometry().center() - panel_centre).manhattanLength(), 1);

        auto* grid = dialog.findChild<QGridLayout*>();
        ASSERT_NE(grid, nullptr);
        const struct {
            const char* label;
            const char* entry;
        } rows[] = {{"Имя точки:", "e_name"},
                    {"Широта:", "e_lat"},
                    {"Долгота:", "e_lon"},
                    {"Время (ISO, опц.):", "e_time"},
                    {"Глубина (опц.):", "e_depth"}};
        // Comparing the widget in column 1 with the one found by object name ties each caption to
        // the field that the other tests type into.
        for (int row = 0; row < 5; ++row) {
            SCOPED_TRACE(row);
            auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget());
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), QString::fromUtf8(rows[row].label));
            EXPECT_EQ(grid->itemAtPosition(row, 0)->alignment(), Qt::AlignLeft);
            EXPECT_EQ(grid->itemAtPosition(row, 1)->widget(), entry(dialog, rows[row].entry));
        }
        const QString time = entry(dialog, "e_time")->text();
        EXPECT_TRUE(before_open <= time && time <= after_open) << time.toStdString();
        for (const char* empty : {"e_name", "e_lat", "e_lon", "e_depth"}) {
            EXPECT_TRUE(entry(dialog, empty)->text().isEmpty()) << empty;
        }
        EXPECT_EQ(focused(dialog), QStringLiteral("e_name"));
        QPushButton* ok = dialog_button(dialog, QDialogButtonBox::Ok);
        QPushButton* cancel = dialog_button(dialog, QDialogButtonBox::Cancel);
        EXPECT_EQ(ok->text(), QStringLiteral("OK"));
        EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
        EXPECT_TRUE(ok->isDefault());

        // The order is name, lat, lon, depth, time. The blanks around each value must be dropped:
        // "  Яма " becomes "Яма" and " 7 " becomes 7.0 in the record expected below.
        type_point(dialog, {QStringLiteral("  Яма "), QStringLiteral(" 55.5"), QStringLiteral("37.25 "),
                            QStringLiteral(" 7 "), QStringLiteral(" 2026-05-01T06:30:00Z ")});
        // Return in a line edit presses the default button, which was just checked to be OK, so
        // the script closes the dialog without a click.
        QTest::keyClick(entry(dialog, "e_depth"), Qt::Key_Return);
    });
    // Called on the panel itself: open_dialog() would click the button of the fixture's own frame,
    // which is a different editor.
    panel->add_point_manually();

    ASSERT_EQ(panel->all_points().size(), 1u);
    EXPECT_EQ(panel->all_points()[0], PointRecord::manual("Яма", 55.5, 37.25, "2026-05-01T06:30:00Z", 7.0));
    EXPECT_EQ(orvenil::testing::line_text(*panel->findChild<RoutePointList*>(), 0),
              QString::fromStdString(format_point_display(panel->all_points()[0])));
}

// Fields are checked in the order name, latitude, longitude, and the first failure ends the check.
// The limits themselves are accepted: 90 and -180 pass, while 90,5 and -180,01 do not. No case
// gives a time, so the dialog's own stays in place.
TEST_F(AddPointDialogTest, RefusesTheFirstBadFieldAndKeepsTheDialogOpen) {
    const struct {
        const char* what;
        TypedPoint typed;
        const char* refusal; // nullptr: accepted
    } cases[] = {
        {"a blank name comes first", {" \t ", "95", "x", ""}, "Имя точки не задано!"},
        {"decimal commas in both", {"P", "55,75", " -37,5 ", ""}, nullptr},
        {"two commas in the latitude", {"P", "55,7,5", "37", ""}, "Некорректная широта!"},
        {"latitude 90,5", {"P", "90,5", "37", ""}, "Некорректная широта!"},
        {"a comma alone", {"P", "55", ",", ""}, "Некорректная долгота!"},
        {"latitude 91", {"P", "91", "37", ""}, "Некорректная широта!"},
        {"latitude nan", {"P", "nan", "37", ""}, "Некорректная широта!"},
        {"empty latitude", {"P", "", "37", ""}, "Некорректная широта!"},
        {"longitude 180.5", {"P", "55", "180.5", ""}, "Некорректная долгота!"},
        {"longitude -180,01", {"P", "55", "-180,01", ""}, "Некорректная долгота!"},
        {"latitude 90, longitude -180", {"P", "90", "-180", ""}, nullptr},
        {"latitude -90, longitude 180", {"P", " -90 ", "180", ""}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new frame lets an accepted case expect exactly one point. The recorded messages belong
        // to the fixture and pile up over the cases, hence the count taken next.
        fresh_frame();
        const std::size_t before = scripted.messages().size();
        open_dialog([&](QDialog& dialog) {
            type_point(dialog, c.typed);
            // The focus is moved away from e_name, where it starts, so finding it there after a
            // refusal shows that the dialog put it back.
            entry(dialog, "e_lon")->setFocus();
            QTest::keyClick(entry(dialog, "e_lon"), Qt::Key_Return);
            // An accepted point has already closed the dialog, so there is nothing left for the
            // script to do.
            if (c.refusal == nullptr) {
                EXPECT_FALSE(dialog.isVisible());
                return;
            }
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(focused(dialog), QStringLiteral("e_name"));
            EXPECT_EQ(entry(dialog, "e_name")->text(), c.typed.name) << "the texts stay as typed";
            EXPECT_EQ(entry(dialog, "e_lat")->text(), c.typed.lat);
            EXPECT_EQ(entry(dialog, "e_lon")->text(), c.typed.lon);
            // A refused dialog is still open and has to be closed here for the click in
            // open_dialog() to return.
            dialog_button(dialog, QDialogButtonBox::Cancel)->click();
        });
        const std::vector<DialogCall> messages = scripted.messages();
        if (c.refusal == nullptr) {
            EXPECT_EQ(messages.size(), before);
            ASSERT_EQ(frame().all_points().size(), 1u);
            const auto typed_number = [](QString text) {
                return text.trimmed().replace(u',', u'.').toDouble();
            };
            EXPECT_EQ(frame().all_points()[0].lat, typed_number(c.typed.lat));
            EXPECT_EQ(frame().all_points()[0].lon, typed_number(c.typed.lon));
            continue;
        }
        // The blank name case also has latitude 95 and longitude "x", yet it may add only one
        // message.
        ASSERT_EQ(messages.size(), before + 1) << "only the first failure is shown";
        EXPECT_EQ(messages.back().kind, Kind::warning);
        EXPECT_EQ(messages.back().title, QStringLiteral("Ошибка"));
        EXPECT_EQ(messages.back().text, QString::fromUtf8(c.refusal));
        EXPECT_TRUE(frame().all_points().empty());
    }
}

// Neither optional field can cause a refusal. A depth that is no number is stored as no depth, and
// the time is kept as typed even when it is no date.
TEST_F(AddPointDialogTest, DepthAndTimeAsTyped) {
    const struct {
        const char* what;
        QString depth;
        QString time;
        std::optional<double> expected_depth;
    } cases[] = {
        {"decimal comma", QStringLiteral("4,5"), QStringLiteral("2026-05-01T06:30:00Z"), 4.5},
        {"no number", QStringLiteral("abc"), QStringLiteral("вчера"), std::nullopt},
        {"empty", QString(), QStringLiteral("2026-05-02"), std::nullopt},
        {"time emptied", QStringLiteral("-2"), QString(), -2.0},
    };
    // All cases go into one frame, so point i belongs to case i. The case's description doubles as
    // the point's name and is searched for in the GPX below.
    for (const auto& c : cases) {
        add_manual({c.what, "55", "37", c.depth, c.time});
    }
    ASSERT_EQ(frame().all_points().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(frame().all_points()[i].depth, cases[i].expected_depth);
        EXPECT_EQ(frame().all_points()[i].time, cases[i].time.toStdString());
    }

    // The file is created empty only to get a path in the test's directory; the save fills it.
    const QString gpx = write_file("route.gpx", "");
    scripted.answer_save(gpx);
    button("save_route_gpx").click();
    const std::string route = read_binary(path_from_qstring(gpx));
    // The searched text spans neighbouring elements, so it also fixes their order and shows what
    // is absent: "no number" has no depth element between its time and its extensions.
    EXPECT_NE(route.find("<name>decimal comma</name><time>2026-05-01T06:30:00Z</time><depth>4.5</depth>"),
              std::string::npos);
    EXPECT_NE(route.find("<name>no number</name><time>вчера</time><extensions>"), std::string::npos);
    EXPECT_NE(route.find("<name>time emptied</name><depth>-2.0</depth><extensions>"), std::string::npos)
        << "no time element";
}

// The typed point is valid each time, so only the way of closing can keep it out of the route.
TEST_F(AddPointDialogTest, CancellingInAnyWayAddsNothing) {
    const TypedPoint valid{"P", "55", "37", "3"};
    const struct {
        const char* what;
        std::function<void(QDialog&)> close;
    } ways[] = {
        {"Cancel", [](QDialog& dialog) { dialog_button(dialog, QDialogButtonBox::Cancel)->click(); }},
        {"Escape", [](QDialog& dialog) { QTest::keyClick(entry(dialog, "e_lat"), Qt::Key_Escape); }},
        {"the close box", [](QDialog& dialog) { dialog.close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        open_dialog([&](QDialog& dialog) {
            type_point(dialog, valid);
            way.close(dialog);
            EXPECT_FALSE(dialog.isVisible());
        });
    }
    EXPECT_TRUE(frame().all_points().empty());
    EXPECT_EQ(list().model()->rowCount(), 0);
    EXPECT_TRUE(scripted.messages().empty());

    // The same point in the same, still empty frame: Return confirms it even when sent to the
    // Cancel button, so the one point counted below comes from this dialog.
    open_dialog([&](QDialog& dialog) {
        type_point(dialog, valid);
        QTest::keyClick(dialog_button(dialog, QDialogButtonBox::Cancel), Qt::Key_Return);
    });
    EXPECT_EQ(frame().all_points().size(), 1u) << "Return confirms wherever the focus is";
}

} // namespace
} // namespace orvenil
