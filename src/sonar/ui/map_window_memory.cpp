// What map windows remember between runs: the last size and the lake-bottom settings.

#include "sonar/ui/map_window_memory.h"

#include "sonar/ui/bottom_toolbar.h"
#include "sonar/ui/depth_corrections_panel.h"
#include "sonar/ui/sonar_map_window.h"
#include "ui/settings.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>

#include <cmath>
#include <memory>

namespace orvenil {
namespace {

// Carries a map window's size and three lake-bottom settings from one run to the next through
// QSettings. When the window closes, an event filter writes what its boxes hold;
// remembered_map_size and restore_bottom_choices read it back. Each value is checked by itself, so
// a bad entry does not spoil the others. Both directions share these keys, so a renamed key loses
// the value stored under the old one.
const QString size_key = QStringLiteral("map_window/size");
const QString interval_key = QStringLiteral("lake_bottom/interval_choice");
const QString gap_key = QStringLiteral("lake_bottom/largest_gap_m");
const QString offset_key = QStringLiteral("lake_bottom/transducer_offset_m");

// A stored number, when it is one.
std::optional<double> stored_number(const QSettings& settings, const QString& key) {
    bool ok = false;
    const double value = settings.value(key).toDouble(&ok);
    // A missing key fails the conversion; the finite check also turns away a stored "nan" or
    // "inf", which converts without error.
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

void remember(const SonarMapWindow& window) {
    const std::unique_ptr<QSettings> settings = open_settings();
    settings->setValue(size_key, window.size());
    const BottomToolBar& bar = *window.bottom_toolbar();
    // The position is stored, not the text, so reordering the choices changes what a stored value
    // means.
    settings->setValue(interval_key, bar.interval_box()->currentIndex());
    settings->setValue(gap_key, bar.gap_box()->value());
    settings->setValue(offset_key, window.depth_corrections()->offset_box()->value());
}

class CloseWatcher : public QObject {
public:
    // Being a child of the window, the watcher is deleted with it and needs no other owner.
    explicit CloseWatcher(SonarMapWindow& window) : QObject(&window), window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Close) {
            remember(window_);
        }
        // Lets the event go on to the window, which still handles its own closing.
        return false;
    }

private:
    SonarMapWindow& window_;
};

} // namespace

std::optional<QSize> remembered_map_size() {
    const QSize size = open_settings()->value(size_key).toSize();
    return size.isValid() && !size.isEmpty() ? std::optional(size) : std::nullopt;
}

void restore_bottom_choices(SonarMapWindow& window) {
    const std::unique_ptr<QSettings> settings = open_settings();
    // Set before the window is shown and the switch goes on: nothing is computed for them.
    QComboBox* interval = window.bottom_toolbar()->interval_box();
    // Only a whole number within the list is accepted: 2.5 is ignored, as is an index equal to the
    // count.
    if (const std::optional<double> index = stored_number(*settings, interval_key);
        index && *index >= 0 && *index < interval->count() && *index == std::floor(*index)) {
        const QSignalBlocker quiet(interval);
        interval->setCurrentIndex(int(*index));
    }
    QSpinBox* gap = window.bottom_toolbar()->gap_box();
    // Checked first because setValue would clamp a value out of range instead of ignoring it.
    if (const std::optional<double> metres = stored_number(*settings, gap_key);
        metres && *metres >= gap->minimum() && *metres <= gap->maximum()) {
        const QSignalBlocker quiet(gap);
        gap->setValue(int(*metres));
    }
    QDoubleSpinBox* offset = window.depth_corrections()->offset_box();
    if (const std::optional<double> metres = stored_number(*settings, offset_key);
        metres && *metres >= offset->minimum() && *metres <= offset->maximum()) {
        // Keeps the panel from emitting changed() for a restored value.
        const QSignalBlocker quiet(offset);
        offset->setValue(*metres);
    }
}

void remember_map_window_at_close(SonarMapWindow& window) {
    // Call once per window, as each call installs another watcher.
    window.installEventFilter(new CloseWatcher(window));
}

} // namespace orvenil
