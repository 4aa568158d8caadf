#pragma once

// A shown route editor with scripted dialogs, GPX files written for it, and the checks its tests share.

#include "gpx/point_record.h"
#include "route/ui/route_editor_frame.h"
#include "route/ui/route_point_list.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvenil::testing {

inline QString qpath(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

// A GPX 1.1 file whose waypoints are given as their XML, one string each.
inline std::string gpx_of(const std::vector<std::string>& waypoints) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
    for (const std::string& waypoint : waypoints) {
        text += waypoint + "\n";
    }
    return text + "</gpx>\n";
}

// A waypoint named `name` (XML text, escaped by the caller) at lat, lon.
inline std::string wpt(std::string_view name, std::string_view lat = "55.5", std::string_view lon = "37.25",
                       std::string_view inner = "") {
    return "<wpt lat=\"" + std::string(lat) + "\" lon=\"" + std::string(lon) + "\"><name>" +
           std::string(name) + "</name>" + std::string(inner) + "</wpt>";
}

inline QString line_text(const QAbstractItemView& list, int row) {
    return list.model()->index(row, 0).data().toString();
}

inline QStringList lines_of(const QAbstractItemView& list) {
    QStringList lines;
    for (int row = 0; row < list.model()->rowCount(); ++row) {
        lines << line_text(list, row);
    }
    return lines;
}

inline std::vector<int> selected_rows(const QAbstractItemView& list) {
    std::vector<int> rows;
    for (const QModelIndex& index : list.selectionModel()->selectedIndexes()) {
        rows.push_back(index.row());
    }
    return rows;
}

inline QRect line_rect(const QAbstractItemView& list, int row) {
    return list.visualRect(list.model()->index(row, 0));
}

inline QPoint upper_half(const QAbstractItemView& list, int row) {
    const QRect line = line_rect(list, row);
    return {line.center().x(), line.top() + 1};
}

inline QPoint lower_half(const QAbstractItemView& list, int row) {
    const QRect line = line_rect(list, row);
    return {line.center().x(), line.bottom() - 1};
}

// Sends a drop of `data` from outside the program at the given point of the list's viewport; gives whether
// the list took it.
inline bool drop(QAbstractItemView& list, const QMimeData& data, QPoint position) {
    QDragEnterEvent enter(position, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent event(position, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &event);
    return event.isAccepted();
}

// The fields of one manual point as typed into the dialog; `time` null leaves the dialog's own time.
struct TypedPoint {
    QString name;
    QString lat;
    QString lon;
    QString depth;
    std::optional<QString> time = std::nullopt;
};

inline QLineEdit* entry(QDialog& dialog, const char* name) {
    auto* found = dialog.findChild<QLineEdit*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

inline QPushButton* dialog_button(QDialog& dialog, QDialogButtonBox::StandardButton which) {
    auto* box = dialog.findChild<QDialogButtonBox*>();
    EXPECT_NE(box, nullptr);
    return box != nullptr ? box->button(which) : nullptr;
}

// The object name of the widget that has the dialog's focus.
inline QString focused(QDialog& dialog) {
    return dialog.focusWidget() != nullptr ? dialog.focusWidget()->objectName() : QStringLiteral("(none)");
}

inline void type_point(QDialog& dialog, const TypedPoint& point) {
    entry(dialog, "e_name")->setText(point.name);
    entry(dialog, "e_lat")->setText(point.lat);
    entry(dialog, "e_lon")->setText(point.lon);
    entry(dialog, "e_depth")->setText(point.depth);
    if (point.time) {
        entry(dialog, "e_time")->setText(*point.time);
    }
}

// A shown route editor with scripted dialogs. Tests of several cases start each with fresh_frame().
class RouteEditorTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        fresh_frame();
    }

    void fresh_frame() {
        frame_ = std::make_unique<RouteEditorFrame>();
        frame_->resize(900, 600);
        frame_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
    }

    RouteEditorFrame& frame() { return *frame_; }
    RoutePointList& list() { return *frame_->findChild<RoutePointList*>(QStringLiteral("listbox")); }

    QPushButton& button(const char* operation) {
        auto* found = frame_->findChild<QPushButton*>(QLatin1String(operation));
        if (found == nullptr) {
            ADD_FAILURE() << "no button " << operation;
            throw std::runtime_error(operation);
        }
        return *found;
    }

    QString write_file(const std::string& name, const std::string& bytes) {
        const std::filesystem::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return qpath(path);
    }

    // Loads GPX files through "Загрузить GPX".
    void load(const QStringList& paths) {
        scripted.answer_open_many(paths);
        frame_->load_gpx();
    }

    // Read points with these names (XML text), loaded from one file.
    void load_named(const std::vector<std::string>& names) {
        std::vector<std::string> waypoints;
        for (const std::string& name : names) {
            waypoints.push_back(wpt(name));
        }
        load({write_file("named.gpx", gpx_of(waypoints))});
    }

    // Adds a manual point through "Добавить вручную", confirmed with OK.
    void add_manual(const TypedPoint& point) {
        scripted.answer_exec([point](QDialog& dialog) {
            type_point(dialog, point);
            dialog_button(dialog, QDialogButtonBox::Ok)->click();
        });
        frame_->add_point_manually();
    }

    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const PointRecord& point : frame_->all_points()) {
            result.push_back(point.name);
        }
        return result;
    }

    // Line k shows point k, for every k.
    void expect_in_step() {
        QStringList expected;
        for (const PointRecord& point : frame_->all_points()) {
            expected << QString::fromStdString(format_point_display(point));
        }
        EXPECT_EQ(lines_of(list()), expected);
    }

    void select(int row) {
        list().selectionModel()->setCurrentIndex(list().model()->index(row, 0),
                                                 QItemSelectionModel::ClearAndSelect);
    }

    ScriptedDialogs scripted;

private:
    std::unique_ptr<RouteEditorFrame> frame_;
};

} // namespace orvenil::testing
