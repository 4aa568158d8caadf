#pragma once

#include <QString>
#include <QStringView>

namespace orvenil {

// True when the text is one frame of the converter's progress bar, as "0it [00:00, ?it/s]" or
// "100%|██████████| 2/2 [00:00<00:00, 844.94it/s]" (the bar itself in any characters but '|').
bool is_progress_frame(QStringView text);

// The converter's error output without its progress bar. The bar is written as frames between carriage
// returns, up to a line feed; a line holding only frames (and blanks) goes with its line feed, the other
// parts of a line that held a frame stay, one to a line. Lines without a frame are kept byte for byte.
QString remove_progress_frames(const QString& error_text);

} // namespace orvenil
