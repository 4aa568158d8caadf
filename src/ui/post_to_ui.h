#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

namespace orvenil {

// Runs the callback on the UI thread at the event loop's next pass, in the order posted. Safe from any
// thread. Once the application has begun to end (see close_ui_posting), callbacks are dropped, so a worker
// that outlives the window never reaches a destroyed application.
void post_to_ui(std::function<void()> callback);

// The same, bound to a widget or other object of the UI thread: the callback does not run when the object
// is gone by then. Make the guard on the UI thread (a QPointer made there, then copied to the worker): a
// worker must not build one from a raw pointer whose object may already be gone.
void post_to_ui(QPointer<QObject> context, std::function<void()> callback);

// Ends posting for good: later posts are dropped and never touch the application object. The program calls
// it when its event loop has ended; it also runs when the application object is destroyed.
void close_ui_posting();

} // namespace orvenil
