#pragma once

#include <functional>

namespace orvenil {

// Runs the callback on the UI thread at the event loop's next pass, in the order posted. Safe from any
// thread.
void post_to_ui(std::function<void()> callback);

} // namespace orvenil
