// Dragging lines of the route editor's list with the mouse, through Qt's own drag and drop. It runs on Qt's
// "minimal" platform (tests/CMakeLists.txt): the offscreen one ends every drag at once, before any drop.
#include "route/ui/route_point_list.h"
#include "route/ui/route_point_model.h"

#include "route_ui/route_editor_fixture.h"

#include <QDrag>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>

namespace orvenil {
namespace {

using orvenil::testing::line_rect;
using orvenil::testing::lower_half;
using orvenil::testing::RouteEditorTest;
using orvenil::testing::selected_rows;
using orvenil::testing::upper_half;

void send_mouse(QWidget& widget, QEvent::Type type, QPoint position, Qt::MouseButton button,
                Qt::MouseButtons buttons) {
    QMouseEvent event(type, position, widget.mapToGlobal(position), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// Presses the mouse on line `row` of `source`, moves it until Qt starts the drag, and lets go at `position`
// of `target`'s viewport. Gives the action the target last answered: Qt::IgnoreAction when it refused.
Qt::DropAction drag_line(QAbstractItemView& source, int row, QAbstractItemView& target, QPoint position) {
    Qt::DropAction answered = Qt::IgnoreAction;
    bool dragging = false;
    // Fires inside the drag's own event loop, which takes the pointer's moves and its release.
    QTimer during_drag;
    during_drag.setSingleShot(true);
    QObject::connect(&during_drag, &QTimer::timeout, [&] {
        auto* drag = source.findChild<QDrag*>();
        dragging = drag != nullptr;
        if (!dragging) {
            return;
        }
        QObject::connect(drag, &QDrag::actionChanged, [&](Qt::DropAction action) { answered = action; });
        send_mouse(*target.viewport(), QEvent::MouseMove, position, Qt::NoButton, Qt::LeftButton);
        send_mouse(*target.viewport(), QEvent::MouseButtonRelease, position, Qt::LeftButton, Qt::NoButton);
    });
    during_drag.start(0);
    const QPoint start = line_rect(source, row).center();
    const QPoint beyond_start(QGuiApplication::styleHints()->startDragDistance() + 5, 0);
    QWidget& viewport = *source.viewport();
    send_mouse(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send_mouse(viewport, QEvent::MouseMove, start + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
    send_mouse(viewport, QEvent::MouseMove, start + beyond_start, Qt::NoButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dragging) << "Qt started no drag";
    // The finished drag goes now, so that the next one is the only drag of its list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return answered;
}

class RoutePointDragTest : public RouteEditorTest {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("minimal"))
            << "drags need QT_QPA_PLATFORM=minimal:enable_fonts, as ctest sets it";
        RouteEditorTest::SetUp();
    }
};

TEST_F(RoutePointDragTest, DraggingALineMovesItsPointThere) {
    load_named({"A", "B", "C", "D"});
    RoutePointList& listbox = list();
    const struct {
        const char* what;
        int from;
        std::function<QPoint()> where;
        std::vector<std::string> order;
        int selected;
    } cases[] = {
        {"first below the third", 0, [&] { return lower_half(listbox, 2); }, {"B", "C", "A", "D"}, 2},
        {"last above the first", 3, [&] { return upper_half(listbox, 0); }, {"D", "B", "C", "A"}, 0},
        {"second below all lines",
         1,
         [&] { return QPoint(5, listbox.viewport()->height() - 2); },
         {"D", "C", "A", "B"},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(drag_line(listbox, c.from, listbox, c.where()), Qt::MoveAction);
        EXPECT_EQ(names(), c.order);
        EXPECT_EQ(selected_rows(listbox), std::vector<int>{c.selected});
        expect_in_step();
    }

    // Let go over its own line, the line stays where it was, selected.
    drag_line(listbox, 2, listbox, upper_half(listbox, 2));
    EXPECT_EQ(names(), (std::vector<std::string>{"D", "C", "A", "B"}));
    EXPECT_EQ(selected_rows(listbox), std::vector<int>{2});
    expect_in_step();

    frame().undo_stack()->undo();
    EXPECT_EQ(names(), (std::vector<std::string>{"D", "B", "C", "A"})) << "a drag is one step of the history";
}

TEST_F(RoutePointDragTest, ALineOfAnotherListIsRefused) {
    load_named({"A", "B", "C", "D"});
    RoutePointModel other_points;
    other_points.insert_points(0, {PointRecord::manual("x", 1, 2, "", std::nullopt),
                                   PointRecord::manual("y", 3, 4, "", std::nullopt)});
    RoutePointList other;
    other.setModel(&other_points);
    other.resize(300, 200);
    other.move(frame().geometry().bottomLeft() + QPoint(0, 50));
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));

    EXPECT_EQ(drag_line(other, 0, list(), lower_half(list(), 3)), Qt::IgnoreAction);
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(other_points.points().size(), 2u) << "nor does the other list lose it";
}

} // namespace
} // namespace orvenil
