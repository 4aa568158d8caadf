/*
 * Pins down which text counts as a tqdm progress frame, and what remains of an error text once
 * such frames are removed. The frame tests judge one whole string at a time. The removal tests mix
 * frames with messages, separated by carriage returns and line feeds, and compare the remainder
 * exactly, line ends included. Both groups share one finished bar drawn with real block
 * characters.
 */
#include "device/progress_output.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace orvenil {
namespace {

const QString bar_utf8 = QStringLiteral("100%|██████████| 2/2 [00:00<00:00, 844.94it/s]");

// The bar appears as blocks, hashes, blanks, escapes and misread bytes, so recognition can't
// depend on its characters, only on what stands around the pipes.
TEST(ProgressFrame, RecognisesTqdmFramesWithTheBarInAnyCharacters) {
    const QString frames[] = {
        QStringLiteral("0it [00:00, ?it/s]"),
        QStringLiteral("12it [00:03,  3.95it/s]"),
        bar_utf8,
        QStringLiteral("  0%|          | 0/2 [00:00<?, ?it/s]"),
        QStringLiteral(" 50%|#####     | 1/2 [00:01<00:01,  1.23s/it]")
            .replace(QStringLiteral(",  "), QStringLiteral(", ")),
        QStringLiteral(R"(100%|\u2588\u2588\u2588\u2588| 2/2 [00:00<00:00, 844.94it/s])"),
        QStringLiteral("100%|тЦИтЦИтЦИтЦИ| 2/2 [00:00<00:00, 844.94it/s]"), // UTF-8 bar read as code page 866
        QStringLiteral("100%|в–€в–€в–€в–€| 2/2 [1:02:03<00:00, 2.00kit/s]"), // ... as code page 1251
        QStringLiteral(
            "100%|\uFFFD\uFFFD| 1.00k/1.00k [00:00<00:00, 844.94it/s]   "), // padded over a longer frame
    };
    for (const QString& frame : frames) {
        EXPECT_TRUE(is_progress_frame(frame)) << frame.toStdString();
    }
}

// A frame must fill the whole string: a message before or after it, or even a final line feed,
// disqualifies it. So do a third pipe and a missing time bracket.
TEST(ProgressFrame, LeavesEveryOtherTextAlone) {
    const QString texts[] = {
        QStringLiteral("'Packet was not received correctly'"),
        QStringLiteral("could not open port COM9: [Errno 2] No such file or directory: 'COM9'"),
        QStringLiteral("Output format garmin is not supported"),
        QStringLiteral("Error: 100%|██| 2/2 [00:00<00:00, 844.94it/s]"),
        QStringLiteral("100%|██| 2/2 [00:00<00:00, 844.94it/s] and then it failed"),
        QStringLiteral("0it"),
        QStringLiteral("100%|██| 2/2"),
        QStringLiteral("100%|a|b| 2/2 [00:00<00:00, 844.94it/s]"),
        QStringLiteral("0it [00:00, ?it/s]\n"),
        QString(),
    };
    for (const QString& text : texts) {
        EXPECT_FALSE(is_progress_frame(text)) << text.toStdString();
    }
}

// A line feed goes only when its line held nothing but frames. After "Error" it stays, since it
// ends the line the message began. Text without a frame comes back unchanged, its lone carriage
// returns and blank lines included.
TEST(RemoveProgressFrames, KeepsWhatIsNotABar) {
    const QString progress = QStringLiteral("\r0it [00:00, ?it/s]\r") + bar_utf8 + QStringLiteral("\n");
    const struct {
        QString error_text;
        QString remains;
    } cases[] = {
        {progress, QString()},
        {progress + progress, QString()},
        {QStringLiteral("\r0it [00:00, ?it/s]\r") + bar_utf8 + QStringLiteral("\r\n"), QString()},
        {QStringLiteral("\r0it [00:00, ?it/s]"), QString()},
        {QStringLiteral("'Packet was not received correctly'\n") + progress,
         QStringLiteral("'Packet was not received correctly'\n")},
        {progress + QStringLiteral("Traceback (most recent call last):\r\n  File \"x\"\r\n"),
         QStringLiteral("Traceback (most recent call last):\r\n  File \"x\"\r\n")},
        {QStringLiteral("Error\r0it [00:00, ?it/s]\r") + bar_utf8 + QStringLiteral("\n"),
         QStringLiteral("Error\n")},
        {QStringLiteral("\r0it [00:00, ?it/s]\rtimeout\r") + bar_utf8, QStringLiteral("timeout")},
        {QStringLiteral("a\rb\n\n  \n"), QStringLiteral("a\rb\n\n  \n")},
        {QStringLiteral(" \t\n"), QStringLiteral(" \t\n")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(remove_progress_frames(c.error_text), c.remains) << c.error_text.toStdString();
    }
}

// A million characters precede the only carriage return: the length must neither cut the text nor
// hide the frame behind it.
TEST(RemoveProgressFrames, KeepsLongTextWithoutLineBreaks) {
    const QString long_text = QStringLiteral("0123456789").repeated(100000) + QStringLiteral("\r") + bar_utf8;
    EXPECT_EQ(remove_progress_frames(long_text), QStringLiteral("0123456789").repeated(100000));
}

} // namespace
} // namespace orvenil
