#pragma once

// A cursor over the program's windows for as long as the UI thread is kept busy.

#include <Qt>

namespace orvenil {

// Shows the cursor while alive. Off the UI thread, or with no GUI application, it shows nothing: only the UI
// thread may touch the cursor.
class BusyCursor {
public:
    explicit BusyCursor(Qt::CursorShape shape = Qt::BusyCursor);
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool shown_ = false;
};

} // namespace orvenil
