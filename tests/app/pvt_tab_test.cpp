/*
 * Drives a real, shown main window through its tab of text area and buttons: one test measures the
 * text viewport in character cells at two window sizes, the other clicks three buttons and reads
 * what each adds to the log. Both take a fresh window from the fixture, which waits until it is
 * exposed, so that sizes and clicks act on a window already laid out.
 */
#include "app/main_window.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "ui/shell.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace orvenil {
namespace {

class PvtTabTest : public testing::Test {
protected:
    void SetUp() override {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    MainWindow window;
};

TEST_F(PvtTabTest, TheTextAreaKeeps90CharactersBy20LinesWhateverTheWindowSize) {
    QPlainTextEdit* text = window.pvt_textbox();
    EXPECT_EQ(pvt_textbox(), text) << "not registered for the capture";
    const QFontMetrics metrics = text->fontMetrics();
    for (const QSize size : {QSize(950, 850), QSize(1600, 1200)}) {
        SCOPED_TRACE(size.width());
        window.resize(size);
        // Lets the event loop carry out the resize and the new layout before the viewport is
        // measured.
        QTest::qWait(20);
        EXPECT_GE(text->viewport()->width(), 90 * metrics.horizontalAdvance(QLatin1Char('0')));
        // With digits 10 px wide the viewport must be 900 to 919 px, so one that grows with the
        // window fails.
        EXPECT_LT(text->viewport()->width(), 92 * metrics.horizontalAdvance(QLatin1Char('0')));
        EXPECT_GE(text->viewport()->height(), 20 * metrics.lineSpacing());
        EXPECT_LT(text->viewport()->height(), 21 * metrics.lineSpacing());
    }
}

TEST_F(PvtTabTest, TheThreeButtonsRunTheCapture) {
    // With no port chosen and nothing captured, each shows its binding without a converter.
    ScriptedDialogs no_dialog_expected;
    const struct {
        const char* button;
        const char* logged;
    } cases[] = {{"start_pvt", "Выберите COM-порт!\n"},
                 {"stop_pvt", ""},
                 {"save_pvt_to_file", "Нет данных для сохранения.\n"}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.button);
        auto* button = window.findChild<QPushButton*>(QLatin1String(test.button));
        ASSERT_NE(button, nullptr);
        const QString before = window.log_text()->toPlainText();
        QTest::mouseClick(button, Qt::LeftButton);
        const QString added = window.log_text()->toPlainText().mid(before.size());
        // Text up to the first "] " is cut off; with nothing added the section is empty, as the
        // stop_pvt case expects.
        EXPECT_EQ(added.section(QStringLiteral("] "), 1), QString::fromUtf8(test.logged));
    }
    EXPECT_TRUE(no_dialog_expected.calls().empty());
}

} // namespace
} // namespace orvenil
