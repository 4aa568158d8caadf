#pragma once

// The question of how to write the chart for the unit: a separate file or a merge into gmapsupp.img.

#include <QDialog>

class QRadioButton;

namespace orvenil {

// "Карта для прибора": the two ways of writing the isobaths for the unit, each with a line on what it is for.
class ChartDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChartDialog(QWidget* parent = nullptr);

    QRadioButton* separate_button() const { return separate_; }
    QRadioButton* merge_button() const { return merge_; }
    // Whether the chart is to be added to the unit's own map file.
    bool merge() const;

private:
    QRadioButton* separate_ = nullptr;
    QRadioButton* merge_ = nullptr;
};

} // namespace orvenil
