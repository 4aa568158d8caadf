// The small pieces of the ui library that the panels build on: posting to the UI thread and the custom
// widgets.
#include "ui/paths.h"
#include "ui/post_to_ui.h"
#include "ui/shortened_lines.h"
#include "ui/striped_progress_bar.h"
#include "ui/theme.h"
#include "ui/toggle_switch.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace orvenil {
namespace {

// Checks line shortening, posting to the UI thread, path conversion and two custom widgets, each
// in its own test with no shared state. The posting tests fill the queue from a worker, join it
// and only then run the event loop, so one thread at a time touches the captured vectors. The
// widget tests judge by outcome: simulated clicks for the switch, and pixels of a grabbed image
// for the bar.
TEST(ShortenedLines, LongTextIsShownShortAndKeptWhole) {
    // Each line is 99 characters plus a newline, so the text is 200000 characters long, about
    // twice what the document may show for it.
    const QString many_lines = QStringLiteral("%1\n").arg(QString(99, u'x')).repeated(2000);
    const QString long_line = QString(5000, u'y');
    const struct {
        QString appended;
        qsizetype longest_shown; // the longest text the document shows for it
        QString whole;           // whole_text afterwards
    } cases[] = {
        {QStringLiteral("a\r\nb\rc\u2029d\n"), 8, QStringLiteral("a\nb\nc\nd\n")},
        {long_line + u'\n', 2000 + 40, long_line + u'\n'},
        {many_lines, 100000 + 40, many_lines},
    };
    for (const auto& c : cases) {
        QTextDocument document;
        // This first append leaves the document in mid-line, so the next one has to continue a
        // line. Its 6 characters are the 6 added to the limit below.
        append_shortening_long_lines(document, QStringLiteral("typed "));
        append_shortening_long_lines(document, c.appended);
        EXPECT_LE(document.toPlainText().size(), 6 + c.longest_shown);
        EXPECT_EQ(whole_text(document), QStringLiteral("typed ") + c.whole);

        QTextCursor selection(&document);
        // A new cursor stands at position 0 and the anchor stays there, so the whole document is
        // selected.
        selection.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        EXPECT_EQ(whole_selected_text(selection), QStringLiteral("typed ") + c.whole);
    }
}

TEST(PostToUi, CallbacksFromAWorkerRunOnTheUiThreadInPostingOrder) {
    std::vector<int> order;
    std::vector<bool> on_ui_thread;
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) {
            // The loop variable is copied because the callback runs after the loop has ended; the
            // vectors outlive the event loop call and can be captured by reference.
            post_to_ui([&, i] {
                order.push_back(i);
                on_ui_thread.push_back(QThread::currentThread() == qApp->thread());
            });
        }
    });
    worker.join();
    EXPECT_TRUE(order.empty()) << "posted callbacks wait for the event loop";
    QCoreApplication::processEvents();

    // Stops the test here on a wrong count, since the loop below indexes up to 49.
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(order[i], i);
        EXPECT_TRUE(on_ui_thread[i]);
    }
}

TEST(PostToUi, ACallbackBoundToAnObjectRunsOnlyWhileTheObjectLives) {
    auto* kept = new QObject;
    auto* destroyed = new QObject;
    // The guards are made while both objects live and are copied into the worker, which never
    // touches a raw pointer.
    const QPointer<QObject> kept_guard(kept);
    const QPointer<QObject> destroyed_guard(destroyed);
    std::vector<std::string> ran;
    std::thread worker([&, kept_guard, destroyed_guard] {
        post_to_ui(kept_guard, [&] { ran.push_back("kept"); });
        post_to_ui(destroyed_guard, [&] { ran.push_back("destroyed"); });
    });
    worker.join();
    // Deleted after posting but before the event loop runs, so its callback is already waiting
    // when the object goes.
    delete destroyed;
    QCoreApplication::processEvents();

    EXPECT_EQ(ran, std::vector<std::string>{"kept"});
    delete kept;
}

TEST(Paths, ANonAsciiNameFromADialogReachesTheSameFileAndComesBack) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("Озеро Сенеж №1 — ä ✓.gpx"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const std::filesystem::path path = path_from_qstring(name);
    // Qt created the file under this name, so finding it through std::filesystem shows that the
    // conversion kept every character.
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(qstring_from_path(path), name);
    EXPECT_EQ(qstring_from_path(path.filename()), QStringLiteral("Озеро Сенеж №1 — ä ✓.gpx"));
}

TEST(ToggleSwitch, AClickAnywhereTogglesUnlessDisabled) {
    ToggleSwitch toggle(QStringLiteral("Цвет: температура (иначе — глубина)"));
    toggle.resize(toggle.sizeHint());
    QSignalSpy toggled(&toggle, &ToggleSwitch::toggled);
    EXPECT_TRUE(toggle.isCheckable());
    EXPECT_GT(toggle.sizeHint().width(), toggle.fontMetrics().horizontalAdvance(toggle.text()));

    // One click lands 3 pixels from the right edge and the next 5 pixels from the left, so both
    // ends must respond.
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(toggle.width() - 3, toggle.height() / 2));
    EXPECT_TRUE(toggle.isChecked());
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(5, toggle.height() / 2));
    EXPECT_FALSE(toggle.isChecked());
    ASSERT_EQ(toggled.count(), 2);

    toggle.setEnabled(false);
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(5, toggle.height() / 2));
    // The switch was off before it was disabled, so a click that got through would show as on.
    EXPECT_FALSE(toggle.isChecked());
}

// How far a pixel is from a colour, summed over the channels.
int distance(QRgb pixel, const QColor& colour) {
    // Runs from 0 for equal colours to 765 for black against white; alpha is ignored.
    return std::abs(qRed(pixel) - colour.red()) + std::abs(qGreen(pixel) - colour.green()) +
           std::abs(qBlue(pixel) - colour.blue());
}

TEST(StripedProgressBar, FillsItsShareInTheSuccessColour) {
    StripedProgressBar bar;
    bar.setTextVisible(false);
    bar.setRange(0, 4);
    bar.resize(400, 20);
    const struct {
        // With 4 steps over 400 pixels each step fills 100. The value -1 lies below the range and
        // must leave the bar as empty as 0 does.
        int value;
        int filled_up_to; // x below which the bar is filled
    } cases[] = {{-1, 0}, {0, 0}, {1, 100}, {2, 200}, {4, 400}};
    for (const auto& step : cases) {
        SCOPED_TRACE(step.value);
        bar.setValue(step.value);
        const QImage image = bar.grab().toImage();
        const int row = image.height() / 2;
        for (int x = 10; x < 390; x += 5) {
            // The grabbed image can be larger than the widget on a scaled screen: at 800 pixels
            // wide, x 100 is read at 200.
            const QRgb pixel = image.pixel(x * image.width() / 400, row);
            const bool green = qGreen(pixel) > qRed(pixel) + 40;
            // Samples within 5 pixels of the boundary are not judged. For value 1, x up to 90 must
            // be green and x from 110 must be the empty field.
            if (x < step.filled_up_to - 5) {
                EXPECT_TRUE(green) << "x " << x;
            } else if (x > step.filled_up_to + 5) {
                EXPECT_LT(distance(pixel, theme::field), 10) << "x " << x;
            }
        }
    }

    bar.setValue(4);
    const QImage full = bar.grab().toImage();
    int plain = 0;
    int stripe = 0;
    for (int x = 0; x < full.width(); ++x) {
        const QRgb pixel = full.pixel(x, full.height() / 2);
        plain += distance(pixel, theme::success) < 10 ? 1 : 0;
        stripe += distance(pixel, theme::success.lighter(125)) < 10 ? 1 : 0;
    }
    // On a 400 pixel row each shade must cover more than 80 pixels; blended pixels at stripe edges
    // may count for neither.
    EXPECT_GT(plain, full.width() / 5);
    EXPECT_GT(stripe, full.width() / 5) << "diagonal stripes cross the filled part";
}

} // namespace
} // namespace orvenil
