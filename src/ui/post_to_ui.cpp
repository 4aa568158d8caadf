#include "ui/post_to_ui.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <mutex>

namespace orvenil {
namespace {

// Never destroyed: a worker may still post while the program's static objects are being torn down.
struct PostingState {
    std::mutex mutex;
    bool closed = false;
    bool routine_added = false;
};

PostingState& posting_state() {
    static auto* state = new PostingState;
    return *state;
}

void close_on_application_end() {
    close_ui_posting();
}

} // namespace

void post_to_ui(std::function<void()> callback) {
    PostingState& state = posting_state();
    // Held while posting, so the application object cannot be torn down half-way through a post.
    std::lock_guard lock(state.mutex);
    QCoreApplication* application = QCoreApplication::instance();
    if (state.closed || application == nullptr) {
        return;
    }
    if (!state.routine_added) {
        qAddPostRoutine(close_on_application_end);
        state.routine_added = true;
    }
    // A queued call on the application object runs in the UI thread's event loop, in posting order.
    QMetaObject::invokeMethod(application, std::move(callback), Qt::QueuedConnection);
}

void post_to_ui(QPointer<QObject> context, std::function<void()> callback) {
    // The guard is only read on the UI thread, where the object is destroyed, so the test cannot race it.
    post_to_ui([context = std::move(context), callback = std::move(callback)] {
        if (!context.isNull()) {
            callback();
        }
    });
}

void close_ui_posting() {
    PostingState& state = posting_state();
    std::lock_guard lock(state.mutex);
    state.closed = true;
}

} // namespace orvenil
