#pragma once

#include "gpx/point_record.h"

#include <QDialog>

#include <optional>

class QLineEdit;

namespace orvenil {

// "Добавить точку вручную": one route point typed in by hand. Opened with the route editor as parent, it
// stands centred over it; OK (or Return anywhere in the dialog) confirms, Cancel, Escape or the close box
// cancel.
class AddPointDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddPointDialog(QWidget* parent = nullptr);

    // The point the dialog gave: nothing until a confirm is accepted, and nothing after cancelling. (It hides
    // QDialog::result(), the accepted or rejected code, which Dialogs::exec gives.)
    std::optional<PointRecord> result;

    // Confirming: the checks, and when they pass the point is made and the dialog closes. After a refusal
    // the dialog stays open with the texts as typed, and the name entry has the focus.
    void accept() override;

protected:
    // Builds the labelled entries on `master`; gives the entry that gets the focus.
    QLineEdit* body(QWidget* master);
    // The name, the latitude, the longitude, in that order; the first failure is shown and ends the checks.
    bool validate();
    // Fills `result` from the entries.
    void apply();

    void showEvent(QShowEvent* event) override;

private:
    void centre_over(const QWidget& panel);

    QLineEdit* e_name = nullptr;
    QLineEdit* e_lat = nullptr;
    QLineEdit* e_lon = nullptr;
    QLineEdit* e_time = nullptr;
    QLineEdit* e_depth = nullptr;
    QLineEdit* initial_focus = nullptr;
};

} // namespace orvenil
