/*
 * Feeds bytes to an output line splitter in pieces and compares the lines it gives. split() makes
 * a new splitter per call, gathers finished lines from add() and asks finish() for the rest. Each
 * table case runs whole, cut in two and byte by byte, with the same lines expected each time.
 */
#include "device/output_lines.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvenil {
namespace {

// Every line the splitter gives for the chunks, the unfinished last one marked with a trailing "|end".
QStringList split(const std::vector<std::string>& chunks, std::size_t longest_line) {
    OutputLineSplitter splitter(longest_line);
    std::deque<QString> lines;
    for (const std::string& chunk : chunks) {
        splitter.add(chunk, lines);
    }
    QStringList result(lines.begin(), lines.end());
    // Nothing comes back when the bytes ended in a break; the mark tells an unfinished d from a
    // finished one.
    if (const std::optional<QString> last = splitter.finish()) {
        result << *last + QStringLiteral("|end");
    }
    return result;
}

struct SplitCase {
    const char* name;
    std::string bytes;
    QStringList lines;
    std::size_t longest_line = OutputLineSplitter::default_longest_line;
};

// In "CR, CR LF, LF" the four bytes are three breaks, hence three empty lines. With a limit of 4,
// abcdefg gives abcd and the rest is dropped up to the break.
const SplitCase split_cases[] = {
    {"three breaks and an unfinished line", "a\nb\r\nc\rd", {"a", "b", "c", "d|end"}},
    {"empty lines", "\r\n\r\n\n\r\r\n", {"", "", "", "", ""}},
    {"CR, CR LF, LF", "\r\r\n\n", {"", "", ""}},
    {"a final CR ends the line", "x\r", {"x"}},
    {"nothing", "", {}},
    {"two-byte and four-byte characters", "\xd0\x96 \xf0\x9f\x90\x9f\n", {QStringLiteral("Ж 🐟")}},
    {"bytes that are no UTF-8",
     "\xff a\xd0\nb\xe2\x82\r",
     {QStringLiteral("\uFFFD a\uFFFD"), QStringLiteral("b\uFFFD")}},
    {"a line longer than the limit keeps its start", "abcdefg\nhi\r\nxyzuvw", {"abcd", "hi", "xyzu|end"}, 4},
};

TEST(OutputLineSplitterTest, BreaksAtLfCrLfAndLoneCrWhereverTheReadsEnd) {
    for (const SplitCase& test : split_cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(split({test.bytes}, test.longest_line), test.lines);
        // A CR LF or a character cut between two reads, at every place.
        for (std::size_t cut = 0; cut <= test.bytes.size(); ++cut) {
            // The cuts at 0 and at the full size also give an empty read.
            EXPECT_EQ(split({test.bytes.substr(0, cut), test.bytes.substr(cut)}, test.longest_line),
                      test.lines)
                << "cut at " << cut;
        }
        std::vector<std::string> bytes;
        for (const char byte : test.bytes) {
            bytes.emplace_back(1, byte);
        }
        EXPECT_EQ(split(bytes, test.longest_line), test.lines) << "one byte per read";
    }
}

TEST(OutputLineSplitterTest, AnEmptyReadAfterACarriageReturnKeepsTheLfPending) {
    // Were the CR forgotten at the empty read, the LF would end a second, empty line between a and
    // b.
    EXPECT_EQ(split({"a\r", "", "\nb\n"}, OutputLineSplitter::default_longest_line), (QStringList{"a", "b"}));
}

} // namespace
} // namespace orvenil
