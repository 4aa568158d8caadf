#pragma once

#include "device/converter_runner.h"

#include <QString>

namespace orvenil {

// What a finished converter run means for the operation that started it.
struct RunOutcome {
    // The program is ending: the operation stops without a word.
    bool abandoned = false;
    bool succeeded = false;
    // A failure's text to put after the operation's failure prefix: a Russian line naming the cause when it
    // is known, then the converter's own error text as it came.
    QString failure;
    // The packet resends the converter reported in a run that succeeded; logged after the success line.
    QString retry_note;
};

// How an error text made only of white space counts: the waypoint download takes it for success, the other
// operations for failure.
enum class BlankErrorText { fails, succeeds };

// Judges a run by its standard error decoded in the operation's encoding (progress frames removed): any
// text there fails, except resent-packet lines in a run that exited with status 0. A run the runner stopped,
// or that ended by a signal or crash, fails whatever its error text.
RunOutcome judge_run(const ConverterResult& result, const char* error_encoding, BlankErrorText blank);

// The Russian line that names the cause of a failure the converter reported, or an empty text when its error
// text shows none of the causes it really gives: the port does not exist, the port is busy or access is
// denied, the port cannot be opened otherwise, the unit does not answer, the command line is refused.
QString failure_cause(const QString& error_text, const QString& port);

// The error text's lines when all of them (blank lines aside) say that a packet had to be resent; else an
// empty text.
QString packet_retry_lines(const QString& error_text);

} // namespace orvenil
