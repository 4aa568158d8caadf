// The route editor panel: loading, reordering, deleting and saving, with its points and its lines in step.
#include "route/ui/route_editor_frame.h"
#include "route/ui/route_point_list.h"

#include "route_ui/route_editor_fixture.h"
#include "support/golden_file.h"
#include "ui/paths.h"

#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QStyledItemDelegate>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace orvenil {
namespace {

using Kind = DialogCall::Kind;
using orvenil::testing::drop;
using orvenil::testing::gpx_of;
using orvenil::testing::line_text;
using orvenil::testing::lower_half;
using orvenil::testing::read_binary;
using orvenil::testing::RouteEditorTest;
using orvenil::testing::selected_rows;
using orvenil::testing::TypedPoint;
using orvenil::testing::upper_half;
using orvenil::testing::wpt;

// Saved CSV files start with the UTF-8 byte order mark. They are compared byte for byte, so it is
// put before each expected text.
const std::string bom = "\xEF\xBB\xBF";

// Gives these tests a suite name of their own. GoogleTest builds a new fixture object for each
// test, so points, recorded dialogs and the undo history do not carry over from one test to the
// next.
class RouteEditorFrameTest : public RouteEditorTest {};

// Positions are checked as sums of margins rather than fixed numbers, since label and button
// heights depend on the font and the style.
TEST_F(RouteEditorFrameTest, WidgetsInTheirOrderAndPlaces) {
    auto* label = frame().findChild<QLabel*>(QStringLiteral("route_label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Точки маршрута:"));
    EXPECT_EQ(label->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(label->font().pointSize(), 10);
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->y(), 10);
    EXPECT_LE(std::abs(label->geometry().center().x() - frame().rect().center().x()), 1);

    RoutePointList& listbox = list();
    EXPECT_EQ(listbox.selectionMode(), QAbstractItemView::SingleSelection);
    // QRect::bottom() is the last pixel inside, so + 1 gives the first one below; then come the
    // label's lower margin and the list's upper one. A label ending at y = 24 puts the list at 24
    // + 1 + 5 + 5 = 35.
    EXPECT_EQ(listbox.y(), label->geometry().bottom() + 1 + 5 + 5);
    EXPECT_EQ(listbox.x(), 10);
    // right() is also the last pixel inside: in a frame 900 px wide the list ends at 889, which
    // leaves 10 px free.
    EXPECT_EQ(listbox.geometry().right(), frame().width() - 1 - 10);
    // sizeHintForRow() gives -1 for a row that does not exist, so a line is needed before the row
    // height can be measured.
    load_named({"A"});
    // The frame is drawn above and below the lines, so its width is taken off twice before
    // comparing with twelve rows.
    EXPECT_EQ(listbox.sizeHint().height() - 2 * listbox.frameWidth(), 12 * listbox.sizeHintForRow(0))
        << "room for twelve lines";

    // The first row: three buttons from the left edge, the two save buttons from the right edge.
    const int row_top = listbox.geometry().bottom() + 1 + 5 + 5;
    // `left` is where the next button's own 5 px margin begins. The first button stands at 15; if
    // it is 100 px wide, its right() is 114, `left` becomes 120 and the next button stands at 125.
    int left = 10;
    for (const char* name : {"load_gpx", "add_point_manually", "delete_point"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(button(name).x(), left + 5);
        EXPECT_EQ(button(name).y(), row_top);
        left = button(name).geometry().right() + 1 + 5;
    }
    // The same walk from the other side. In a 900 px frame it starts at 890, so save_route_gpx
    // ends at 885 and is the outermost button, with save_csv to its left.
    int right = frame().width() - 10;
    for (const char* name : {"save_route_gpx", "save_csv"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(button(name).geometry().right() + 1, right - 5);
        EXPECT_EQ(button(name).y(), row_top);
        right = button(name).x() - 5;
    }
    // The second row, from the left, ending 5 px above the panel's edge.
    const int second_top = button("load_gpx").geometry().bottom() + 1 + 5 + 5;
    EXPECT_EQ(button("move_up").geometry().topLeft(), QPoint(15, second_top));
    // The 10 px are the two 5 px margins of neighbouring buttons.
    EXPECT_EQ(button("move_down").x(), button("move_up").geometry().right() + 1 + 10);
    EXPECT_EQ(button("move_down").y(), second_top);
    EXPECT_EQ(button("move_up").geometry().bottom() + 1 + 5, frame().height());

    const struct {
        const char* name;
        const char* caption;
    } captions[] = {{"load_gpx", "Загрузить GPX"},
                    {"add_point_manually", "Добавить вручную"},
                    {"delete_point", "Удалить"},
                    {"save_csv", "Сохранить CSV"},
                    {"save_route_gpx", "Сохранить маршрут (GPX)"},
                    {"move_up", "↑ Вверх"},
                    {"move_down", "↓ Вниз"}};
    for (const auto& expected : captions) {
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(button(expected.name).text(), QString::fromUtf8(expected.caption));
        // property() returns an invalid QVariant for a name that was never set, so giving one of
        // these buttons a role would fail here.
        EXPECT_FALSE(button(expected.name).property("role").isValid()) << "the theme's default colour";
    }
}

// Four files cover the outcomes: three points, none, a file that does not exist, and one more
// point after the failure.
TEST_F(RouteEditorFrameTest, EachFileIsReportedAndAFailingOneDoesNotStopTheNext) {
    const QString three = write_file("three.gpx", gpx_of({wpt("A"), wpt("B"), wpt("C")}));
    const QString none = write_file("none.gpx", gpx_of({}));
    const QString missing = orvenil::testing::qpath(dir_ / "missing.gpx");
    const QString one = write_file("one.gpx", gpx_of({wpt("D")}));
    std::vector<int> lines_when_shown;
    // Counts the lines at the moment each message is shown, which tells whether a file's points
    // were already in the list when it was reported.
    scripted.while_message_open(
        [&](const DialogCall&) { lines_when_shown.push_back(list().model()->rowCount()); });
    scripted.answer_open_many({three, none, missing, one});

    button("load_gpx").click();

    ASSERT_EQ(scripted.calls_of(Kind::open_files).size(), 1u);
    EXPECT_EQ(scripted.calls()[0].filters, (QList<FileFilter>{{"GPX files", "*.gpx"}}));
    const std::vector<DialogCall> messages = scripted.messages();
    ASSERT_EQ(messages.size(), 4u);
    const struct {
        Kind kind;
        const char* title;
        const char* text;
    } expected[] = {{Kind::information, "Успех", "Загружено 3 точек"},
                    {Kind::information, "Успех", "Загружено 0 точек"},
                    {Kind::error, "Ошибка", nullptr},
                    {Kind::information, "Успех", "Загружено 1 точек"}};
    // A null text marks the failure, whose wording is not fixed here; only the file name is looked
    // for after the loop.
    for (std::size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(messages[i].kind, expected[i].kind);
        EXPECT_EQ(messages[i].title, QString::fromUtf8(expected[i].title));
        if (expected[i].text != nullptr) {
            EXPECT_EQ(messages[i].text, QString::fromUtf8(expected[i].text));
        }
    }
    EXPECT_TRUE(messages[2].text.contains(QStringLiteral("missing.gpx"))) << messages[2].text.toStdString();
    // The empty file and the missing one add no lines, so the count stays at 3 until the last file
    // brings it to 4.
    EXPECT_EQ(lines_when_shown, (std::vector<int>{3, 3, 3, 4})) << "each report follows its file's lines";
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "C", "D"}));
    expect_in_step();
}

TEST_F(RouteEditorFrameTest, ACancelledOpenDialogChangesNothing) {
    load_named({"A"});
    // Taken after load_named(), which records an open dialog and a report of its own.
    const std::size_t calls = scripted.calls().size();
    // An empty list of files stands for a cancelled dialog.
    scripted.answer_open_many({});
    frame().load_gpx();
    EXPECT_EQ(scripted.calls().size(), calls + 1) << "no report after the dialog";
    EXPECT_EQ(names(), std::vector<std::string>{"A"});
}

// A move at either end changes nothing and keeps the selection. Otherwise the selection follows
// the point: B at row 1 moved down swaps with C and is selected at row 2.
TEST_F(RouteEditorFrameTest, MovesSwapNeighboursAndSelectOnlyTheMovedLine) {
    const struct {
        const char* what;
        std::optional<int> selected;
        const char* operation;
        std::vector<std::string> order;
        std::vector<int> selected_after;
    } cases[] = {
        {"first up", 0, "move_up", {"A", "B", "C", "D"}, {0}},
        {"last down", 3, "move_down", {"A", "B", "C", "D"}, {3}},
        {"second up", 1, "move_up", {"B", "A", "C", "D"}, {0}},
        {"second down", 1, "move_down", {"A", "C", "B", "D"}, {2}},
        {"third up", 2, "move_up", {"A", "C", "B", "D"}, {1}},
        {"up without a selection", std::nullopt, "move_up", {"A", "B", "C", "D"}, {}},
        {"down without a selection", std::nullopt, "move_down", {"A", "B", "C", "D"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_frame();
        load_named({"A", "B", "C", "D"});
        // Without a value no line is chosen, and loading alone must not select one, so the move
        // buttons have nothing to act on.
        if (c.selected) {
            select(*c.selected);
        }
        button(c.operation).click();
        EXPECT_EQ(names(), c.order);
        // The whole list of selected rows is compared, so a line left selected at the old place
        // would fail as well.
        EXPECT_EQ(selected_rows(list()), c.selected_after);
        expect_in_step();
    }
}

TEST_F(RouteEditorFrameTest, DeleteRemovesTheSelectedPointAndLeavesNoLineSelected) {
    load_named({"A", "B", "C"});
    select(1);
    // B goes from row 1 and C takes its place. C becomes the list's current line without being
    // selected, and the next click acts on it.
    button("delete_point").click();
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "C"}));
    EXPECT_TRUE(selected_rows(list()).empty());
    expect_in_step();

    // The line that followed the deleted one is the one the buttons act on next, as the arrow keys go on
    // from there.
    button("move_up").click();
    EXPECT_EQ(names(), (std::vector<std::string>{"C", "A"}));
    EXPECT_EQ(selected_rows(list()), std::vector<int>{0});
    // C is at row 0. Deleting it makes A the current line, so the second click removes A without a
    // new selection.
    button("delete_point").click();
    button("delete_point").click();
    EXPECT_EQ(names(), std::vector<std::string>{}) << "\"Удалить\" goes on after a deletion";
    expect_in_step();

    // A newly loaded list has no current line, unlike a list after a deletion, so the button must
    // leave both points alone.
    fresh_frame();
    load_named({"A", "B"});
    button("delete_point").click();
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B"})) << "without a line chosen nothing happens";
}

// Presses a key combination in the list, where the user edits the route.
void press(QAbstractItemView& listbox, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // Key shortcuts depend on which widget has the focus, so it is put in the list whatever the
    // preceding change left it on.
    listbox.setFocus();
    QTest::keyClick(&listbox, key, modifiers);
}

// Each kind of change must be exactly one step: a single undo gives back the four loaded points,
// and a single redo gives the changed order again. The drag is made by calling move_point(3, 0),
// which takes D from the last row to the first.
TEST_F(RouteEditorFrameTest, EachChangeIsUndoneAndRedoneWithTheKeys) {
    const QString file = write_file("more.gpx", gpx_of({wpt("E"), wpt("F")}));
    const QString other = write_file("other.gpx", gpx_of({wpt("H")}));
    const struct {
        const char* what;
        // The lambdas ask for frame() when they run, so each acts on the frame made for its case
        // and not on the one that existed when the table was built.
        std::function<void()> change;
        std::vector<std::string> after;
    } cases[] = {
        {"a deletion", [this] { select(1), button("delete_point").click(); }, {"A", "C", "D"}},
        {"a move with the button", [this] { select(0), button("move_down").click(); }, {"B", "A", "C", "D"}},
        {"a drag to another place", [this] { frame().move_point(3, 0); }, {"D", "A", "B", "C"}},
        {"dropped files",
         [this, &file, &other] {
             // Two files loaded in one call form one step, so one Ctrl+Z must take back E, F and H
             // together.
             frame().load_gpx_files({file, other});
         },
         {"A", "B", "C", "D", "E", "F", "H"}},
        {"a point typed in",
         [this] {
             add_manual({"G", "55,5", "37", ""});
         },
         {"A", "B", "C", "D", "G"}},
    };
    const std::vector<std::string> before = {"A", "B", "C", "D"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_frame();
        load_named({"A", "B", "C", "D"});
        c.change();
        ASSERT_EQ(names(), c.after);

        press(list(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(names(), before);
        expect_in_step();
        press(list(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(names(), c.after);
        expect_in_step();
        // This second undo gives Ctrl+Y something to redo. Without it the names would already
        // match and the check would prove nothing.
        press(list(), Qt::Key_Z, Qt::ControlModifier);
        press(list(), Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(names(), c.after) << "Ctrl+Y redoes too";
        expect_in_step();
    }
}

// Three steps are recorded: the load, the move that gives B, A, C, and the deletion of A, which
// the move left selected at row 1.
TEST_F(RouteEditorFrameTest, UndoGoesBackStepByStepAndADeletedPointReturnsSelected) {
    load_named({"A", "B", "C"});
    select(0);
    button("move_down").click();
    button("delete_point").click();
    ASSERT_EQ(names(), (std::vector<std::string>{"B", "C"}));

    // Undoing the deletion puts A back at row 1, where it was taken from, and not at the end.
    press(list(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(selected_rows(list()), std::vector<int>{1}) << "the point is back, selected";
    press(list(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "C"}));
    press(list(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(names(), std::vector<std::string>{}) << "the loaded file too";
    // The load was the first step, so one more undo finds nothing and must leave the empty route
    // as it is.
    press(list(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(names(), std::vector<std::string>{}) << "nothing more to undo";
    expect_in_step();

    // Three redos replay the load, the move and the deletion in that order, from an empty route to
    // B, C.
    for (int i = 0; i < 3; ++i) {
        press(list(), Qt::Key_Y, Qt::ControlModifier);
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "C"}));
    expect_in_step();
}

// The moves add up: Alt+Down takes B from row 1 to row 2, and two Alt+Up bring it to row 0,
// because the selection goes with the point and the next key finds it.
TEST_F(RouteEditorFrameTest, KeysActAsTheButtons) {
    load_named({"A", "B", "C", "D"});
    select(1);
    QTest::keyClick(&list(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "C", "B", "D"}));
    EXPECT_EQ(selected_rows(list()), std::vector<int>{2});
    QTest::keyClick(&list(), Qt::Key_Up, Qt::AltModifier);
    QTest::keyClick(&list(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "A", "C", "D"}));
    EXPECT_EQ(selected_rows(list()), std::vector<int>{0});
    expect_in_step();

    // Without Alt the arrow goes from B at row 0 to A at row 1, so A is the point that Delete
    // removes next.
    QTest::keyClick(&list(), Qt::Key_Down);
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "A", "C", "D"})) << "a plain arrow only selects";
    EXPECT_EQ(selected_rows(list()), std::vector<int>{1});
    QTest::keyClick(&list(), Qt::Key_Delete);
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "C", "D"}));
    EXPECT_TRUE(selected_rows(list()).empty());
    expect_in_step();
}

TEST_F(RouteEditorFrameTest, DroppedGpxFilesLoadInTheOrderDropped) {
    load_named({"A"});
    // The extension in capitals must be recognised as GPX too.
    const QString second = write_file("second.GPX", gpx_of({wpt("B1"), wpt("B2")}));
    const QString first = write_file("first.gpx", gpx_of({wpt("C")}));
    const QString notes = write_file("notes.txt", "not a route");
    // load_named() has already produced a report, so the new ones are counted from here.
    const std::size_t reports_before = scripted.messages().size();

    // A drop that holds no GPX file at all is refused. In the mixed drop further down, the same
    // text file is only passed over.
    QMimeData text_only;
    text_only.setUrls({QUrl::fromLocalFile(notes)});
    EXPECT_FALSE(drop(list(), text_only, lower_half(list(), 0))) << "nothing to load";

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(notes), QUrl::fromLocalFile(second)});
    // The drop lands on the upper half of the first line, yet the points go to the end: the
    // position does not matter for files.
    EXPECT_TRUE(drop(list(), files, upper_half(list(), 0)));
    QCoreApplication::processEvents(); // the files load once the drop is over

    EXPECT_EQ(names(), (std::vector<std::string>{"A", "C", "B1", "B2"})) << "appended, in dropped order";
    const std::vector<DialogCall> messages = scripted.messages();
    // Two reports for three dropped files, as the text file is skipped without a message.
    ASSERT_EQ(messages.size(), reports_before + 2);
    EXPECT_EQ(messages[reports_before].text, QStringLiteral("Загружено 1 точек"));
    EXPECT_EQ(messages[reports_before + 1].text, QStringLiteral("Загружено 2 точек"));
    expect_in_step();
}

TEST_F(RouteEditorFrameTest, LineBreaksInNamesShowAsOneLine) {
    // Character references are used because an XML reader keeps them as they are, while it would
    // turn a raw carriage return into a line feed.
    load_named({"first&#10;second&#13;third"});
    const QString line = line_text(list(), 0);
    EXPECT_TRUE(line.startsWith(QStringLiteral("first\nsecond\rthird"))) << "the line keeps the name";
    // The model keeps the real line breaks and the delegate replaces them only for display, so the
    // point's name is not altered.
    const QString shown =
        static_cast<QStyledItemDelegate*>(list().itemDelegate())->displayText(line, QLocale());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("first↵second↵third ("))) << shown.toStdString();
    EXPECT_EQ(orvenil::testing::line_rect(list(), 0).height(), list().sizeHintForRow(0));
}

// Only two calls are recorded for the two clicks, both warnings, so no save dialog was opened.
TEST_F(RouteEditorFrameTest, EmptyRouteWarnsBeforeAnyDialog) {
    button("save_csv").click();
    button("save_route_gpx").click();
    ASSERT_EQ(scripted.calls().size(), 2u);
    EXPECT_EQ(scripted.calls()[0].kind, Kind::warning);
    EXPECT_EQ(scripted.calls()[0].title, QStringLiteral("Ошибка"));
    EXPECT_EQ(scripted.calls()[0].text, QStringLiteral("Нет точек!"));
    EXPECT_EQ(scripted.calls()[1].kind, Kind::warning);
    EXPECT_EQ(scripted.calls()[1].title, QStringLiteral("Ошибка"));
    EXPECT_EQ(scripted.calls()[1].text, QStringLiteral("Нет точек для маршрута!"));
}

// The header collects columns in the order in which the points first bring them. A read point
// brings name, lat, lon, depth, temperature, type; a manual one brings name, lat, lon, time,
// depth. So time comes last when a read point leads, and temperature and type come last when a
// manual one does.
TEST_F(RouteEditorFrameTest, CsvColumnsFollowThePointsInRouteOrder) {
    const QString read_file = write_file("read.gpx", gpx_of({wpt("R", "55.5", "37.25", "<depth>3</depth>")}));
    // The time is fixed because the dialog's own would differ on each run and the CSV is compared
    // exactly.
    const TypedPoint manual{"M", "60", "30", "", QStringLiteral("2026-05-01T06:30:00Z")};
    const struct {
        const char* what;
        std::function<void()> build;
        std::string csv;
    } cases[] = {
        {"read points only",
         [&] {
             // The same file twice gives two equal rows: duplicates are kept.
             load({read_file, read_file});
         },
         "name,lat,lon,depth,temperature,type\r\nR,55.5,37.25,3.0,,wpt\r\nR,55.5,37.25,3.0,,wpt\r\n"},
        {"a read point, then a manual one",
         [&] {
             load({read_file});
             add_manual(manual);
         },
         "name,lat,lon,depth,temperature,type,time\r\nR,55.5,37.25,3.0,,wpt,\r\nM,60.0,30.0,,,,"
         "2026-05-01T06:30:00Z\r\n"},
        {"a manual point first",
         [&] {
             add_manual(manual);
             load({read_file});
         },
         "name,lat,lon,time,depth,temperature,type\r\nM,60.0,30.0,2026-05-01T06:30:00Z,,,\r\n"
         "R,55.5,37.25,,3.0,,wpt\r\n"},
        {"one manual point without depth", [&] { add_manual(manual); },
         "name,lat,lon,time,depth\r\nM,60.0,30.0,2026-05-01T06:30:00Z,\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_frame();
        c.build();
        // Writing the file empty for each case makes sure that the text read back is not left over
        // from the case before.
        const QString out = write_file("route.csv", "");
        scripted.answer_save(out);
        button("save_csv").click();
        EXPECT_EQ(read_binary(path_from_qstring(out)), bom + c.csv);
        // The recorded calls pile up over the cases, so the last save is the one just made.
        const DialogCall save = scripted.calls_of(Kind::save_file).back();
        EXPECT_EQ(save.filters, (QList<FileFilter>{{"CSV", "*.csv"}}));
        EXPECT_EQ(save.default_extension, QStringLiteral(".csv"));
        EXPECT_EQ(scripted.messages().back().title, QStringLiteral("Успех"));
        EXPECT_EQ(scripted.messages().back().text, QStringLiteral("Сохранено!"));
    }
}

// The names, in order, of the rtept elements of a route file.
std::vector<std::string> route_names(const std::string& gpx) {
    // For each rtept it takes the first name element after it; + 6 steps over "<name>" itself.
    // Each rtept must therefore have a name, or the next point's name would be read in its place.
    std::vector<std::string> names;
    for (std::size_t at = gpx.find("<rtept"); at != std::string::npos; at = gpx.find("<rtept", at + 1)) {
        const std::size_t start = gpx.find("<name>", at) + 6;
        names.push_back(gpx.substr(start, gpx.find("</name>", start) - start));
    }
    return names;
}

// A depth of nan is an empty cell in the CSV, the same as no depth, but stays "nan" in the GPX.
// Moving C up makes the route order A, C, B, which differs from the order in the file.
TEST_F(RouteEditorFrameTest, CsvAndGpxKeepTheRouteOrderAndNotANumberDepth) {
    load({write_file("points.gpx", gpx_of({wpt("A", "1", "2", "<depth>nan</depth>"), wpt("B", "3", "4"),
                                           wpt("C", "5", "6", "<depth>2.5</depth>")}))});
    select(2);
    button("move_up").click();
    const QString csv = write_file("route.csv", "");
    const QString gpx = write_file("route.gpx", "");
    // The answers are used in the order given, so they must match the order of the two clicks: CSV
    // first, then GPX.
    scripted.answer_save(csv);
    scripted.answer_save(gpx);
    button("save_csv").click();
    button("save_route_gpx").click();

    EXPECT_EQ(read_binary(path_from_qstring(csv)),
              bom + "name,lat,lon,depth,temperature,type\r\n"
                    "A,1.0,2.0,,,wpt\r\nC,5.0,6.0,2.5,,wpt\r\nB,3.0,4.0,,,wpt\r\n");
    const std::string route = read_binary(path_from_qstring(gpx));
    EXPECT_EQ(route_names(route), (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_NE(route.find("<name>A</name><depth>nan</depth>"), std::string::npos);
    const DialogCall save = scripted.calls_of(Kind::save_file).back();
    EXPECT_EQ(save.filters, (QList<FileFilter>{{"GPX", "*.gpx"}}));
    EXPECT_EQ(save.default_extension, QStringLiteral(".gpx"));
    EXPECT_EQ(scripted.messages().back().title, QStringLiteral("Успех"));
    EXPECT_EQ(scripted.messages().back().text, QStringLiteral("Маршрут сохранён: ") + gpx);
}

TEST_F(RouteEditorFrameTest, FailedOrCancelledSaves) {
    load_named({"A"});
    const std::size_t reports = scripted.messages().size();
    // A null path stands for a cancelled save dialog; one is needed for each of the two buttons.
    scripted.answer_save(QString());
    scripted.answer_save(QString());
    button("save_csv").click();
    button("save_route_gpx").click();
    EXPECT_EQ(scripted.messages().size(), reports) << "a cancelled save says nothing";

    // The directory "missing" is not created, so neither file can be opened for writing.
    const QString csv = orvenil::testing::qpath(dir_ / "missing" / "route.csv");
    const QString gpx = orvenil::testing::qpath(dir_ / "missing" / "route.gpx");
    scripted.answer_save(csv);
    scripted.answer_save(gpx);
    button("save_csv").click();
    button("save_route_gpx").click();
    const std::vector<DialogCall> messages = scripted.messages();
    // Each button reports its own failure once, with the CSV first as in the order of the clicks.
    ASSERT_EQ(messages.size(), reports + 2);
    EXPECT_EQ(messages[reports].kind, Kind::error);
    EXPECT_EQ(messages[reports].title, QStringLiteral("Ошибка"));
    EXPECT_TRUE(messages[reports].text.contains(QStringLiteral("route.csv")))
        << messages[reports].text.toStdString();
    EXPECT_EQ(messages[reports + 1].kind, Kind::error);
    EXPECT_EQ(messages[reports + 1].title, QStringLiteral("Ошибка"));
    // The GPX failure begins with a fixed line, and the detail that names the file follows it.
    EXPECT_TRUE(messages[reports + 1].text.startsWith(QStringLiteral("Не удалось сохранить маршрут:\n")));
    EXPECT_TRUE(messages[reports + 1].text.contains(QStringLiteral("route.gpx")))
        << messages[reports + 1].text.toStdString();
}

TEST_F(RouteEditorFrameTest, NamesAndDepthsSurviveASaveAndALoad) {
    // As XML text: a line feed, quotes and a comma, & and <, a carriage return (a character reference, so
    // that the reader keeps it).
    load({write_file("odd.gpx", gpx_of({wpt("line one&#10;line two", "55.5", "37.25", "<depth>3.5</depth>"),
                                        wpt("say &quot;hi&quot;, then go", "-12.125", "0"),
                                        wpt("A &amp; B &lt;C&gt;", "1e-05", "179.999999"),
                                        wpt("cr&#13;lf", "0", "-180")}))});
    // The last field is a null string and not an absent value, so type_point() clears the
    // prefilled time. The time cell in the CSV is then empty and the expected text does not depend
    // on the clock.
    add_manual({"Ручная, \"точка\" & <1>", "55.75", "37.61", "4,5", QString()});
    ASSERT_EQ(frame().all_points().size(), 5u);

    const QString csv = write_file("route.csv", "");
    const QString gpx = write_file("route.gpx", "");
    scripted.answer_save(csv);
    scripted.answer_save(gpx);
    button("save_csv").click();
    button("save_route_gpx").click();

    // Cells with a comma, a quote or a line break are quoted, and quotes inside them are doubled.
    // "A & B <C>" needs no quoting, since & and < mean nothing in CSV. The small latitude stays in
    // exponent form, 1e-05.
    EXPECT_EQ(read_binary(path_from_qstring(csv)),
              bom + "name,lat,lon,depth,temperature,type,time\r\n"
                    "\"line one\nline two\",55.5,37.25,3.5,,wpt,\r\n"
                    "\"say \"\"hi\"\", then go\",-12.125,0.0,,,wpt,\r\n"
                    "A & B <C>,1e-05,179.999999,,,wpt,\r\n"
                    "\"cr\rlf\",0.0,-180.0,,,wpt,\r\n"
                    "\"Ручная, \"\"точка\"\" & <1>\",55.75,37.61,4.5,,,\r\n");

    // A copy, because fresh_frame() destroys the frame that holds these points.
    const std::vector<PointRecord> saved = frame().all_points();
    fresh_frame();
    load({gpx});
    const std::vector<PointRecord>& loaded = frame().all_points();
    ASSERT_EQ(loaded.size(), saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE(i);
        std::string name = saved[i].name;
        // Only the fourth point is affected: "cr\rlf" is expected back as "cr\nlf".
        std::replace(name.begin(), name.end(), '\r', '\n'); // as every XML reader reads a raw CR
        EXPECT_EQ(loaded[i].name, name);
        // Compared exactly, so numbers such as 1e-05 and 179.999999 must be written with enough
        // digits to read back as the same double.
        EXPECT_EQ(loaded[i].lat, saved[i].lat);
        EXPECT_EQ(loaded[i].lon, saved[i].lon);
        // The depths are optional values, so a point saved without a depth must come back without
        // one and not as zero.
        EXPECT_EQ(loaded[i].depth, saved[i].depth);
    }
    expect_in_step();
}

} // namespace
} // namespace orvenil
